import { dailyTableHtml, pageHtml, selectHtml, summaryHtml } from "../test/timesheetPages";
import { parseTimesheetPage } from "./parseTimesheetPage";
import type { ParseRequest } from "./types";

const CONTRACTS = [
  { value: "c1", text: "XYZ保守" },
  { value: "c2", text: " ABC案件（時間単価） " },
];
const MONTHS = [
  { value: "202403", text: "2024年3月" },
  { value: "202404", text: "2024年4月" },
];
const ROWS = [
  ["4/4(木)", "09:00", "18:00", "8時間0分", "設計"],
  ["4/5(金)", "10:00", "19:30", "8時間30分", "実装とレビュー"],
];

interface PageParts {
  contracts?: string;
  months?: string;
  summary?: string;
  table?: string;
}

function page(parts: PageParts = {}): string {
  return pageHtml(
    "<h1>2024年4月</h1>",
    parts.contracts ?? selectHtml(CONTRACTS, "c2"),
    parts.months ?? selectHtml(MONTHS, "202404"),
    parts.summary ?? summaryHtml("120時間0分", "40時間0分"),
    parts.table ?? dailyTableHtml(ROWS),
  );
}

function request(overrides: Partial<ParseRequest> = {}): ParseRequest {
  return {
    html: page(),
    selectedContractValue: "c2",
    projectKeywords: ["ABC"],
    targetYearMonth: "202404",
    targetDate: "2024-04-05",
    ...overrides,
  };
}

describe("parseTimesheetPage", () => {
  it("reads the day's row and the month's summary, keys in order", () => {
    const result = parseTimesheetPage(request());
    expect(result).toEqual({
      status: "success",
      projectLabel: "ABC案件（時間単価）",
      yearMonth: "202404",
      date: "2024-04-05",
      dailyStartTime: "10:00",
      dailyEndTime: "19:30",
      dailyWorkTime: "8時間30分",
      monthlyWorkTime: "120時間0分",
      remainingTime: "40時間0分",
      workContent: "実装とレビュー",
      availableContracts: ["XYZ保守", "ABC案件（時間単価）"],
      availableMonths: ["2024年3月", "2024年4月"],
    });
    expect(Object.keys(result)).toEqual([
      "status",
      "projectLabel",
      "yearMonth",
      "date",
      "dailyStartTime",
      "dailyEndTime",
      "dailyWorkTime",
      "monthlyWorkTime",
      "remainingTime",
      "workContent",
      "availableContracts",
      "availableMonths",
    ]);
  });

  it.each<[string, Partial<ParseRequest>, object]>([
    [
      "one select only",
      { html: pageHtml(selectHtml(CONTRACTS), summaryHtml("1", "2"), dailyTableHtml(ROWS)) },
      { status: "structure_changed", reason: "select_missing" },
    ],
    [
      "the contract in force is not on the page",
      { selectedContractValue: "c9" },
      {
        status: "project_not_found",
        projectKeywords: ["ABC"],
        availableContracts: ["XYZ保守", "ABC案件（時間単価）"],
      },
    ],
    [
      "the contract in force no longer matches a keyword",
      { selectedContractValue: "c1" },
      {
        status: "project_not_found",
        projectKeywords: ["ABC"],
        availableContracts: ["XYZ保守", "ABC案件（時間単価）"],
      },
    ],
    [
      "only blank keywords",
      { projectKeywords: [" ", ""] },
      {
        status: "project_not_found",
        projectKeywords: [" ", ""],
        availableContracts: ["XYZ保守", "ABC案件（時間単価）"],
      },
    ],
    [
      "a month option with a leading zero in its text only",
      { html: page({ months: selectHtml([{ value: "x", text: "2024年04月" }]) }) },
      {
        status: "year_month_not_found",
        projectLabel: "ABC案件（時間単価）",
        targetYearMonth: "202404",
        availableMonths: ["2024年04月"],
      },
    ],
    [
      "the total label only in the table header",
      { html: page({ summary: "<p>残り時間</p><p>40時間</p>" }) },
      { status: "structure_changed", reason: "monthly_summary_labels_missing" },
    ],
    [
      "neither summary nor table: the summary is checked first",
      { html: page({ summary: "<p>no summary</p>", table: "<p>no table</p>" }) },
      { status: "structure_changed", reason: "monthly_summary_labels_missing" },
    ],
    [
      "the daily table is missing",
      { html: page({ table: "<table><tbody><tr><td>4/5</td></tr></tbody></table>" }) },
      { status: "structure_changed", reason: "daily_table_headers_missing" },
    ],
    [
      "no row for the day",
      { targetDate: "2024-04-06" },
      {
        status: "daily_row_not_found",
        targetYearMonth: "202404",
        targetDate: "2024-04-06",
        availableDates: ["4/4", "4/5"],
      },
    ],
    [
      "zero-padded dates never match",
      { html: page({ table: dailyTableHtml([["04/05", "a", "b", "c", "d"]]) }) },
      {
        status: "daily_row_not_found",
        targetYearMonth: "202404",
        targetDate: "2024-04-05",
        availableDates: ["04/05"],
      },
    ],
  ])("%s", (_, overrides, expected) => {
    expect(parseTimesheetPage(request(overrides))).toEqual(expected);
  });

  // Whatever the page, a success carries the page's own value for each label.
  it.each<[string, string, object]>([
    [
      "a blank total",
      summaryHtml("", "40時間0分") + "<footer><a>利用規約</a></footer>",
      { status: "success", monthlyWorkTime: "", remainingTime: "40時間0分" },
    ],
    [
      "a remaining time of a no-break space",
      summaryHtml("120時間0分", "&nbsp;") + "<footer><a>利用規約</a></footer>",
      { status: "success", monthlyWorkTime: "120時間0分", remainingTime: "" },
    ],
    [
      "a label followed by a label",
      "<dl><dt>作業時間合計</dt><dt>残り時間</dt><dd>40時間0分</dd></dl>",
      { status: "structure_changed", reason: "monthly_summary_labels_missing" },
    ],
    [
      "a remaining time without its value",
      "<dl><dt>作業時間合計</dt><dd>120時間0分</dd><dt>残り時間</dt></dl><footer>利用規約</footer>",
      { status: "structure_changed", reason: "monthly_summary_labels_missing" },
    ],
  ])("summary with %s", (_, summary, expected) => {
    expect(parseTimesheetPage(request({ html: page({ summary }) }))).toMatchObject(expected);
  });

  it("reads past a text of 100,000 spaces", () => {
    const spaces = " ".repeat(100_000);
    const summary = summaryHtml(`${spaces}120時間0分${spaces}`, "40時間0分");
    const table = dailyTableHtml([
      ["4/5", `${spaces}10:00`, "19:30", "8時間30分", `作${spaces}業`],
    ]);
    expect(parseTimesheetPage(request({ html: page({ summary, table }) }))).toMatchObject({
      status: "success",
      monthlyWorkTime: "120時間0分",
      dailyStartTime: "10:00",
      workContent: `作${spaces}業`,
    });
  });

  it("matches the month by the text 2024年4月 when the values differ", () => {
    const html = page({ months: selectHtml([{ value: "m-4", text: "2024年4月" }]) });
    expect(parseTimesheetPage(request({ html })).status).toBe("success");
  });

  it("does not look at the heading or at the selected month", () => {
    const html = page({ months: selectHtml(MONTHS, "202403") }).replace(
      "2024年4月</h1>",
      "2023年1月</h1>",
    );
    expect(parseTimesheetPage(request({ html })).status).toBe("success");
  });

  it.each([
    ["empty text", ""],
    ["plain text", "not html at all <<<>>>"],
    ["broken markup", "<html><body><select><option>a<select></table></tr><td>"],
    ["a login page", pageHtml('<a href="#!">アカウントでログイン</a>')],
  ])("does not throw on %s", (_, html) => {
    expect(() => parseTimesheetPage(request({ html }))).not.toThrow();
  });
});
