// The target date is always "YYYY-MM-DD" from a date field; these helpers derive the forms
// that the service page and the messages use.

function dateFields(date: string): [string, string, string] {
  const [year = "", month = "", day = ""] = date.split("-");
  return [year, month, day];
}

/** "2024-04-05" gives "202404". */
export function yearMonthOfDate(date: string): string {
  const [year, month] = dateFields(date);
  return year + month;
}

/** "2024-04-05" gives "4/5": month and day as numbers, without leading zeros. */
export function monthDayOfDate(date: string): string {
  const [, month, day] = dateFields(date);
  return `${Number(month)}/${Number(day)}`;
}

/** "202404" gives "2024年4月". */
export function yearMonthLabel(targetYearMonth: string): string {
  const year = targetYearMonth.slice(0, 4);
  const month = targetYearMonth.slice(4, 6).replace(/^0(?=[0-9])/, "");
  return `${year}年${month}月`;
}
