import { monthDayOfDate, yearMonthLabel, yearMonthOfDate } from "./dates";

describe("date helpers", () => {
  it.each([
    ["2024-04-05", "202404", "4/5"],
    ["2026-12-31", "202612", "12/31"],
    ["2025-01-10", "202501", "1/10"],
  ])("%s", (date, yearMonth, monthDay) => {
    expect(yearMonthOfDate(date)).toBe(yearMonth);
    expect(monthDayOfDate(date)).toBe(monthDay);
  });

  it.each([
    ["202404", "2024年4月"],
    ["202610", "2026年10月"],
    ["202601", "2026年1月"],
  ])("yearMonthLabel(%s) is %s", (yearMonth, label) => {
    expect(yearMonthLabel(yearMonth)).toBe(label);
  });
});
