// Texts by which the parts of the service's timesheet page are found, and the names of the
// screenshot files that a fetch produces.

/** Label of the month's total work time in the page's summary (also a daily-table header). */
export const MONTHLY_TOTAL_LABEL = "作業時間合計";

/** Label of the month's remaining time in the page's summary. */
export const REMAINING_TIME_LABEL = "残り時間";

/** Header texts that identify the daily table; "日付" heads the date column. */
export const DAILY_TABLE_HEADERS = [
  "日付",
  "開始時間",
  "終了時間",
  "作業時間合計",
  "作業内容",
] as const;

export type DailyTableHeader = (typeof DAILY_TABLE_HEADERS)[number];

/** Text of the link that only the service's login page carries. */
export const LOGIN_LINK_TEXT = "アカウントでログイン";

/** Appended to the screenshot base name, per slot. */
export const SCREENSHOT_SUFFIXES = { monthly: "_月次", daily: "_当日" } as const;

/** Appended after the slot's suffix. */
export const SCREENSHOT_EXTENSION = ".png";
