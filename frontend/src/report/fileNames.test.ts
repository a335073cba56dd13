import { ensureTextExtension, formatFileName, todayDateString } from "./fileNames";

describe("formatFileName", () => {
  it.each([
    ["YYYY-MM-DD_日報.txt", "2026-04-05", "2026-04-05_日報.txt"],
    ["DD-DD", "2026-04-05", "05-05"],
    ["yyyy-mm-dd", "2026-04-05", "yyyy-mm-dd"],
    ["YYYYYYYY", "2026-04-05", "20262026"],
    ["MMM", "2026-04-05", "04M"],
    ["YYYY-MM-DD", "", "YYYY-MM-DD"],
    ["YYYY-MM-DD", "2026-4-5", "YYYY-MM-DD"],
    ["YYYY-MM-DD", "2026-04-05 ", "YYYY-MM-DD"],
    ["固定名", "2026-04-05", "固定名"],
  ])("%s with %j gives %s", (format, date, expected) => {
    expect(formatFileName(format, date)).toBe(expected);
  });
});

describe("ensureTextExtension", () => {
  it.each([
    ["a.txt", "a.txt"],
    ["a.TXT", "a.TXT"],
    ["a.Md", "a.Md"],
    ["a", "a.txt"],
    ["a.doc", "a.doc.txt"],
    ["", ".txt"],
    ["a.txt.bak", "a.txt.bak.txt"],
    ["atxt", "atxt.txt"],
  ])("%j gives %j", (name, expected) => {
    expect(ensureTextExtension(name)).toBe(expected);
  });
});

describe("todayDateString", () => {
  afterEach(() => {
    vi.unstubAllEnvs();
  });

  // Each moment is fixed in UTC, so that the row's zone alone decides its date.
  it.each([
    ["UTC", new Date("2026-04-05T12:00:00Z"), "2026-04-05"],
    ["Asia/Tokyo", new Date("2026-04-04T15:30:00Z"), "2026-04-05"],
    ["Asia/Tokyo", new Date("2026-12-31T14:59:00Z"), "2026-12-31"],
    ["America/New_York", new Date("2026-01-01T03:00:00Z"), "2025-12-31"],
  ])("in %s, %s gives %s", (tz, moment, expected) => {
    vi.stubEnv("TZ", tz);
    expect(todayDateString(moment)).toBe(expected);
  });

  it("pads a small year to four digits", () => {
    const moment = new Date(2026, 0, 2);
    moment.setFullYear(33);
    expect(todayDateString(moment)).toBe("0033-01-02");
  });
});
