// File names and dates of the report and screenshot files.

const TARGET_DATE = /^([0-9]{4})-([0-9]{2})-([0-9]{2})$/;

/**
 * Puts the date into a file-name pattern: every "YYYY", then "MM", then "DD" (case-sensitive)
 * becomes the date's digits as written. A date not of the form "YYYY-MM-DD" leaves the pattern
 * as it is.
 */
export function formatFileName(format: string, date: string): string {
  const match = TARGET_DATE.exec(date);
  if (!match) return format;
  const [, year = "", month = "", day = ""] = match;
  return format.replaceAll("YYYY", year).replaceAll("MM", month).replaceAll("DD", day);
}

const TEXT_EXTENSION = /\.(txt|md)$/i;

/** The report file's name: kept when it ends in .txt or .md (any case), else ".txt" appended. */
export function ensureTextExtension(name: string): string {
  return TEXT_EXTENSION.test(name) ? name : `${name}.txt`;
}

/** The moment's local calendar date as "YYYY-MM-DD". */
export function todayDateString(moment: Date = new Date()): string {
  const year = String(moment.getFullYear()).padStart(4, "0");
  const month = String(moment.getMonth() + 1).padStart(2, "0");
  const day = String(moment.getDate()).padStart(2, "0");
  return `${year}-${month}-${day}`;
}
