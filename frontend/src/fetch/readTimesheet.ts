// Everything of a fetch up to and including the parse: open the page, log in when asked, put
// a matching contract and the target month in force, wait until the page shows them, read it.
import {
  contractOptions,
  findDailyTable,
  findMonthOption,
  headingYearMonth,
  matchesKeyword,
  parseTimesheetDocument,
  yearMonthOptions,
  type FetchRequest,
  type FetchResult,
  type PageOption,
} from "../timesheet";
import { CONTRACT_SELECT_INDEX, SETTLE_DELAY_MS, YEAR_MONTH_SELECT_INDEX } from "./constants";
import { errorMessage } from "./errorMessage";
import type { PageOperations } from "./pageOperations";
import { isTimesheetPage, yearMonthSignature, type TimesheetPageState } from "./pageState";
import { retryAfterLogin, standardPoll, waitForRender } from "./polling";

/**
 * Never rejects: a failing page operation, or a capture that tells that the page failed to
 * load, ends the read with "network_error".
 */
export async function readTimesheet(
  request: FetchRequest,
  operations: PageOperations,
): Promise<FetchResult> {
  try {
    return await readGuarded(request, operations);
  } catch (error) {
    return { status: "network_error", message: errorMessage(error) };
  }
}

async function readGuarded(
  request: FetchRequest,
  operations: PageOperations,
): Promise<FetchResult> {
  await operations.navigate(request.showWindow);
  await operations.wait(SETTLE_DELAY_MS);

  let page = await standardPoll(operations, isTimesheetPage);
  // Only the page met first leads to a login click; a login page met while a selection is
  // awaited ends the fetch.
  if (page.kind === "login") {
    page = await retryAfterLogin(operations);
    if (page.kind === "login") return { status: "not_logged_in" };
  }
  if (!isTimesheetPage(page)) return { status: "structure_changed", reason: "select_missing" };

  const contracts = contractOptions(page.doc);
  const candidates = contracts.filter((option) =>
    matchesKeyword(option.text, request.projectKeywords),
  );
  if (candidates.length === 0) {
    return {
      status: "project_not_found",
      projectKeywords: request.projectKeywords,
      availableContracts: contracts.map((option) => option.text),
    };
  }

  let firstMonthMissing: FetchResult | undefined;
  let current = page;
  for (const candidate of candidates) {
    const outcome = await readCandidate(request, operations, current, candidate);
    if (outcome.kind === "done") return outcome.result;
    current = outcome.page;
    firstMonthMissing ??= outcome.result;
  }
  // Every candidate lacked the month: report the first of them.
  return firstMonthMissing ?? { status: "structure_changed", reason: "select_missing" };
}

type CandidateOutcome =
  | { kind: "done"; result: FetchResult }
  | { kind: "month_missing"; page: TimesheetPageState; result: FetchResult };

async function readCandidate(
  request: FetchRequest,
  operations: PageOperations,
  start: TimesheetPageState,
  candidate: PageOption,
): Promise<CandidateOutcome> {
  let page = start;

  if (page.selectedValues[CONTRACT_SELECT_INDEX] !== candidate.value) {
    const before = yearMonthSignature(page.doc);
    await operations.selectOption(CONTRACT_SELECT_INDEX, candidate.value);
    const wait = await waitForRender(
      operations,
      (next) =>
        next.selectedValues[CONTRACT_SELECT_INDEX] === candidate.value &&
        yearMonthSignature(next.doc) !== before,
      "contract",
    );
    if (wait.kind === "failed") return { kind: "done", result: wait.result };
    page = wait.page;
  }

  const month = findMonthOption(yearMonthOptions(page.doc), request.targetYearMonth);
  if (!month) {
    return {
      kind: "month_missing",
      page,
      result: {
        status: "year_month_not_found",
        projectLabel: candidate.text,
        targetYearMonth: request.targetYearMonth,
        availableMonths: yearMonthOptions(page.doc).map((option) => option.text),
      },
    };
  }

  const showsMonth = (next: TimesheetPageState) =>
    next.selectedValues[YEAR_MONTH_SELECT_INDEX] === month.value &&
    headingYearMonth(next.doc) === request.targetYearMonth &&
    findDailyTable(next.doc) !== undefined;
  if (!showsMonth(page)) {
    await operations.selectOption(YEAR_MONTH_SELECT_INDEX, month.value);
    const wait = await waitForRender(operations, showsMonth, "year_month");
    if (wait.kind === "failed") return { kind: "done", result: wait.result };
    page = wait.page;
  }

  // The document of the last capture is the page to read; no need to parse its HTML again.
  return {
    kind: "done",
    result: parseTimesheetDocument(page.doc, {
      selectedContractValue: candidate.value,
      projectKeywords: request.projectKeywords,
      targetYearMonth: request.targetYearMonth,
      targetDate: request.targetDate,
    }),
  };
}
