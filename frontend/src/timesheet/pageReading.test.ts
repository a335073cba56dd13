import { dailyTableHtml, pageHtml, selectHtml, summaryHtml } from "../test/timesheetPages";
import {
  contractOptions,
  findDailyRow,
  findDailyTable,
  findMonthOption,
  hasLoginLink,
  headingYearMonth,
  parseHtml,
  readMonthlySummary,
  yearMonthOptions,
} from "./pageReading";

const doc = (...parts: string[]) => parseHtml(pageHtml(...parts));

describe("hasLoginLink", () => {
  it.each([
    [
      "the link text inside a longer text",
      '<a href="/x">CrowdWorks アカウントでログイン する</a>',
      true,
    ],
    ["any link counts, whatever its href", '<a href="/login">アカウントでログイン</a>', true],
    ["the text split over inner elements", "<a><span>アカウントで</span>ログイン</a>", true],
    ["the text outside a link", "<p>アカウントでログイン</p>", false],
    ["another link text", '<a href="#!">ログイン</a>', false],
    // A live page runs scripts, so it never shows either of these.
    [
      "a link inside noscript",
      '<noscript><a href="/login/">アカウントでログイン</a></noscript>',
      false,
    ],
    ["a link inside a template", "<template><a>アカウントでログイン</a></template>", false],
  ])("%s", (_, body, expected) => {
    expect(hasLoginLink(doc(body))).toBe(expected);
  });
});

describe("select options", () => {
  it("reads the first select as contracts and the second as months, texts trimmed", () => {
    const page = doc(
      selectHtml([
        { value: "c1", text: "  ABC案件 \u3000" },
        { value: "c2", text: "XYZ\n   保守" },
      ]),
      selectHtml([{ value: "202404", text: "2024年4月" }]),
    );
    expect(contractOptions(page)).toEqual([
      { value: "c1", text: "ABC案件" },
      { value: "c2", text: "XYZ 保守" },
    ]);
    expect(yearMonthOptions(page)).toEqual([{ value: "202404", text: "2024年4月" }]);
  });

  it("gives empty lists when the selects are missing", () => {
    const page = doc(selectHtml([{ value: "c1", text: "ABC" }]));
    expect(contractOptions(page)).toHaveLength(1);
    expect(yearMonthOptions(page)).toEqual([]);
    expect(contractOptions(doc("<p>none</p>"))).toEqual([]);
  });
});

describe("findMonthOption", () => {
  it.each([
    ["matching value", [{ value: "202404", text: "April" }], "202404"],
    ["matching text", [{ value: "x", text: "2024年4月" }], "x"],
    ["text with a leading zero does not match", [{ value: "x", text: "2024年04月" }], undefined],
    [
      "the first match wins",
      [
        { value: "a", text: "2024年4月" },
        { value: "202404", text: "other" },
      ],
      "a",
    ],
    ["no option", [], undefined],
  ])("%s", (_, options, expectedValue) => {
    expect(findMonthOption(options, "202404")?.value).toBe(expectedValue);
  });
});

describe("headingYearMonth", () => {
  it.each([
    ["<h1>2024年4月の勤怠</h1>", "202404"],
    ["<h1>勤怠 2024年04月</h1>", "202404"],
    ["<h1>12024年12月</h1>", "202412"],
    ["<h1>2024年 4月</h1>", undefined],
    ["<h1>2024/04</h1>", undefined],
    ["<h2>2024年4月</h2>", undefined],
    ["<h1>タイムシート</h1><h1>2024年4月</h1>", undefined],
  ])("%s gives %s", (body, expected) => {
    expect(headingYearMonth(doc(body))).toBe(expected);
  });
});

describe("findDailyTable", () => {
  const reordered = ["作業内容", "日付", "備考", "終了時間", "開始時間", "作業時間合計"];

  it.each([
    ["the standard headers", dailyTableHtml([]), true],
    ["headers in another order, with more", dailyTableHtml([], reordered), true],
    ["a header missing", dailyTableHtml([], ["日付", "開始時間", "終了時間", "作業内容"]), false],
    [
      "headers outside a thead",
      "<table><tr><th>日付</th><th>開始時間</th><th>終了時間</th><th>作業時間合計</th><th>作業内容</th></tr></table>",
      false,
    ],
    [
      "headers with surrounding white space",
      dailyTableHtml([], [" 日付\u3000", "開始時間", "終了時間", "作業時間合計", "作業内容"]),
      true,
    ],
  ])("%s", (_, table, found) => {
    expect(findDailyTable(doc(table)) !== undefined).toBe(found);
  });

  it("finds a daily table nested in a layout table, and its rows are read", () => {
    const page = doc(
      "<table id='layout'><tbody><tr><td>",
      dailyTableHtml([["4/5", "10:00", "19:00", "8時間", "実装"]]),
      "</td></tr></tbody></table>",
    );
    // The layout table holds the daily table's thead, so it is the first table that qualifies.
    expect(findDailyTable(page)?.id).toBe("layout");
    expect(findDailyRow(page, "2024-04-05")).toEqual({
      status: "found",
      row: { startTime: "10:00", endTime: "19:00", workTime: "8時間", workContent: "実装" },
    });
  });

  it("takes the first qualifying table in document order", () => {
    const first = dailyTableHtml([]).replace("<table>", "<table id='first'>");
    expect(
      findDailyTable(doc("<table><tr><td>x</td></tr></table>", first, dailyTableHtml([])))?.id,
    ).toBe("first");
  });
});

describe("readMonthlySummary", () => {
  it.each([
    [
      "labels as whole text nodes",
      summaryHtml("120時間", "40時間"),
      { workTime: "120時間", remainingTime: "40時間" },
    ],
    [
      "values trimmed",
      "<p>作業時間合計</p><p>\u3000 5時間 </p><p>残り時間</p><b>1時間</b>",
      { workTime: "5時間", remainingTime: "1時間" },
    ],
    [
      "a value split over inner elements is read whole",
      "<dl><dt>作業時間合計</dt><dd><b>120</b>時間</dd><dt>残り時間</dt><dd>40時間</dd></dl>",
      { workTime: "120時間", remainingTime: "40時間" },
    ],
    [
      "a blank value reads as blank, never as the next label",
      summaryHtml("", "40時間"),
      { workTime: "", remainingTime: "40時間" },
    ],
    [
      "a value of no-break spaces reads as blank, never as the footer",
      summaryHtml("120時間", "&nbsp;") + "<footer><a>利用規約</a></footer>",
      { workTime: "120時間", remainingTime: "" },
    ],
    [
      "a label followed by the other label has no value",
      "<dl><dt>作業時間合計</dt><dt>残り時間</dt><dd>40時間</dd></dl>",
      undefined,
    ],
    [
      "a label whose value element is missing has none",
      "<dl><div><dt>作業時間合計</dt><dd>1</dd></div><div><dt>残り時間</dt></div></dl>" +
        "<footer>利用規約</footer>",
      undefined,
    ],
    [
      "a value that holds a label is none",
      "<p>作業時間合計</p><div><span>残り時間</span><span>40時間</span></div>",
      undefined,
    ],
    [
      "pairs in table rows",
      "<table><tr><th>作業時間合計</th><td>120時間</td></tr>" +
        "<tr><th>残り時間</th><td> 40時間 </td></tr></table>",
      { workTime: "120時間", remainingTime: "40時間" },
    ],
    [
      "a label wrapped inside its term",
      "<dl><dt><strong>作業時間合計</strong></dt><dd>120時間</dd>" +
        "<dt><span> 残り時間 </span></dt><dd>40時間</dd></dl>",
      { workTime: "120時間", remainingTime: "40時間" },
    ],
    [
      "a value inside noscript is not read",
      "<p>作業時間合計</p><noscript><p>9時間</p></noscript><p>1時間</p><p>残り時間</p><p>2</p>",
      { workTime: "1時間", remainingTime: "2" },
    ],
    [
      "the first label wins",
      summaryHtml("1", "2") + summaryHtml("3", "4"),
      { workTime: "1", remainingTime: "2" },
    ],
    [
      "a label inside a longer text does not count",
      "<p>今月の作業時間合計</p><p>1</p><p>残り時間</p><p>2</p>",
      undefined,
    ],
    ["the remaining label missing", "<p>作業時間合計</p><p>1</p>", undefined],
    ["a label as the last text", "<p>作業時間合計</p><p>1</p><p>残り時間</p>", undefined],
    [
      "the total only in the daily table's header",
      "<p>残り時間</p><p>40時間</p>" + dailyTableHtml([["4/5", "1", "2", "3", "4"]]),
      undefined,
    ],
    [
      "the daily table's header is passed over when looking for the label",
      dailyTableHtml([["4/5", "1", "2", "3", "4"]]) + summaryHtml("120時間", "40時間"),
      { workTime: "120時間", remainingTime: "40時間" },
    ],
    [
      "a label followed by the daily table has no value",
      "<p>作業時間合計</p>" +
        dailyTableHtml([["4/5", "1", "2", "3", "4"]]) +
        "<p>120時間</p><p>残り時間</p><p>40時間</p>",
      undefined,
    ],
    ["neither summary nor table", "<p>nothing</p>", undefined],
  ])("%s", (_, body, expected) => {
    expect(readMonthlySummary(doc(body))).toEqual(expected);
  });
});

describe("findDailyRow", () => {
  const rows = [
    ["4/4(木)", "09:00", "18:00", "8時間", "設計"],
    [" 4/5(金) ", " 10:00 ", "19:30", "8時間30分", " 実装 "],
    ["4/5", "x", "x", "x", "second row of the same day"],
  ];

  it("reads the first row of the target day by header position", () => {
    expect(findDailyRow(doc(dailyTableHtml(rows)), "2024-04-05")).toEqual({
      status: "found",
      row: { startTime: "10:00", endTime: "19:30", workTime: "8時間30分", workContent: "実装" },
    });
  });

  it("takes the values by header position when the headers come in another order", () => {
    const headers = ["作業内容", "作業時間合計", "日付", "終了時間", "開始時間"];
    const table = dailyTableHtml([["実装", "8時間", "4/5", "19:00", "10:00"]], headers);
    expect(findDailyRow(doc(table), "2024-04-05")).toEqual({
      status: "found",
      row: { startTime: "10:00", endTime: "19:00", workTime: "8時間", workContent: "実装" },
    });
  });

  it("gives empty texts for cells the row lacks", () => {
    const table = dailyTableHtml([["4/5", "10:00"]]);
    expect(findDailyRow(doc(table), "2024-04-05")).toEqual({
      status: "found",
      row: { startTime: "10:00", endTime: "", workTime: "", workContent: "" },
    });
  });

  it.each([
    ["leading zeros are listed as written and never match", [["04/05"], ["4/6"]], ["04/05", "4/6"]],
    [
      "cells that do not begin with a day are passed over",
      [["合計"], ["(金) 4/5"], ["4/7"]],
      ["4/7"],
    ],
    ["repeats are kept in row order", [["4/6"], ["4/6"], ["4/1"]], ["4/6", "4/6", "4/1"]],
    ["a table without dated rows", [], []],
  ])("%s", (_, dateCells, availableDates) => {
    const table = dailyTableHtml(dateCells.map((cells) => [...cells, "", "", "", ""]));
    expect(findDailyRow(doc(table), "2024-04-05")).toEqual({
      status: "row_not_found",
      availableDates,
    });
  });

  it("does not count a th in a body row as a cell", () => {
    const table = dailyTableHtml([]).replace(
      "<tbody></tbody>",
      "<tbody><tr><th>4/5</th><td>4/6</td><td>a</td></tr></tbody>",
    );
    expect(findDailyRow(doc(table), "2024-04-05")).toEqual({
      status: "row_not_found",
      availableDates: ["4/6"],
    });
  });

  it("answers table_not_found without a daily table", () => {
    expect(findDailyRow(doc("<table><tr><td>4/5</td></tr></table>"), "2024-04-05")).toEqual({
      status: "table_not_found",
    });
  });
});
