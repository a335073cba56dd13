// The final read of a timesheet page once the fetch has put the contract and month in force.
import {
  contractOptions,
  findDailyRow,
  findMonthOption,
  parseHtml,
  readMonthlySummary,
  selectElements,
  yearMonthOptions,
} from "./pageReading";
import { matchesKeyword } from "./text";
import type { FetchResult, ParseRequest } from "./types";

export type DocumentParseRequest = Omit<ParseRequest, "html">;

/**
 * Parses the page for the request. The checks run in a fixed order and the first that fails
 * gives the result; the page heading and the selected month are not looked at here.
 */
export function parseTimesheetPage(request: ParseRequest): FetchResult {
  return parseTimesheetDocument(parseHtml(request.html), request);
}

/** The same parse over a document that is already parsed. */
export function parseTimesheetDocument(doc: Document, request: DocumentParseRequest): FetchResult {
  if (selectElements(doc).length < 2) {
    return { status: "structure_changed", reason: "select_missing" };
  }

  const contracts = contractOptions(doc);
  const contract = contracts.find((option) => option.value === request.selectedContractValue);
  if (!contract || !matchesKeyword(contract.text, request.projectKeywords)) {
    return {
      status: "project_not_found",
      projectKeywords: request.projectKeywords,
      availableContracts: contracts.map((option) => option.text),
    };
  }

  const months = yearMonthOptions(doc);
  if (!findMonthOption(months, request.targetYearMonth)) {
    return {
      status: "year_month_not_found",
      projectLabel: contract.text,
      targetYearMonth: request.targetYearMonth,
      availableMonths: months.map((option) => option.text),
    };
  }

  const summary = readMonthlySummary(doc);
  if (!summary) {
    return { status: "structure_changed", reason: "monthly_summary_labels_missing" };
  }

  const lookup = findDailyRow(doc, request.targetDate);
  if (lookup.status === "table_not_found") {
    return { status: "structure_changed", reason: "daily_table_headers_missing" };
  }
  if (lookup.status === "row_not_found") {
    return {
      status: "daily_row_not_found",
      targetYearMonth: request.targetYearMonth,
      targetDate: request.targetDate,
      availableDates: lookup.availableDates,
    };
  }

  return {
    status: "success",
    projectLabel: contract.text,
    yearMonth: request.targetYearMonth,
    date: request.targetDate,
    dailyStartTime: lookup.row.startTime,
    dailyEndTime: lookup.row.endTime,
    dailyWorkTime: lookup.row.workTime,
    monthlyWorkTime: summary.workTime,
    remainingTime: summary.remainingTime,
    workContent: lookup.row.workContent,
    availableContracts: contracts.map((option) => option.text),
    availableMonths: months.map((option) => option.text),
  };
}
