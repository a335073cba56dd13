export * from "./vocabulary";
export * from "./types";
export { matchesKeyword, trimText } from "./text";
export { monthDayOfDate, yearMonthLabel, yearMonthOfDate } from "./dates";
export {
  contractOptions,
  findDailyRow,
  findDailyTable,
  findMonthOption,
  hasLoginLink,
  headingYearMonth,
  parseHtml,
  readMonthlySummary,
  selectElements,
  yearMonthOptions,
} from "./pageReading";
export { parseTimesheetDocument, parseTimesheetPage } from "./parseTimesheetPage";
export { planScreenshotSaves } from "./screenshotPlan";
