// A service timesheet page of realistic shape and a chosen size: the month's 31-row daily
// table, the two selects and the summary, inside a page padded with the kind of markup a web
// application carries (navigation, nested layout blocks, an inline state script).
import {
  dailyTableHtml,
  pageHtml,
  selectHtml,
  summaryHtml,
  type OptionSpec,
} from "../src/test/timesheetPages";

export const CONTRACTS: OptionSpec[] = [
  { value: "1001", text: "XYZ保守（固定報酬）" },
  { value: "1002", text: "ABC案件（時間単価）" },
  { value: "1003", text: "DEF開発支援" },
];

export const MONTHS: OptionSpec[] = Array.from({ length: 24 }, (_, index) => {
  const year = 2023 + Math.floor(index / 12);
  const month = (index % 12) + 1;
  return { value: `${year}${String(month).padStart(2, "0")}`, text: `${year}年${month}月` };
});

const WEEKDAYS = ["日", "月", "火", "水", "木", "金", "土"];

export function monthRows(): string[][] {
  return Array.from({ length: 30 }, (_, index) => {
    const day = index + 1;
    return [
      `4/${day}(${WEEKDAYS[(day + 0) % 7]})`,
      "09:00",
      "18:00",
      "8時間0分",
      `作業 ${day}: 設計・実装・レビュー対応`,
    ];
  });
}

function filler(bytes: number): string {
  const block =
    '<div class="layout__row"><div class="layout__cell"><span class="badge">通知</span>' +
    '<a href="/messages/123">新しいメッセージがあります</a><p class="note">' +
    "お仕事の進捗を確認してください。</p></div></div>\n";
  const script = `<script>window.__STATE__=${JSON.stringify({ items: "x".repeat(bytes / 2) })}</script>`;
  return block.repeat(Math.ceil(bytes / 2 / block.length)) + script;
}

/** A timesheet page of about `bytes` characters showing contract 1002 and April 2024. */
export function servicePageHtml(bytes: number): string {
  const core = [
    "<h1>2024年4月のタイムシート</h1>",
    selectHtml(CONTRACTS, "1002"),
    selectHtml(MONTHS, "202404"),
    summaryHtml("168時間0分", "12時間0分"),
    dailyTableHtml(monthRows()),
  ].join("");
  return pageHtml(`<nav>${filler(Math.max(0, bytes - core.length))}</nav>`, core);
}
