// Small imitations of the service's timesheet and login pages for tests and benchmarks.

export interface OptionSpec {
  value: string;
  text: string;
}

export function selectHtml(options: readonly OptionSpec[], selectedValue?: string): string {
  const items = options
    .map(
      ({ value, text }) =>
        `<option value="${value}"${value === selectedValue ? " selected" : ""}>${text}</option>`,
    )
    .join("");
  return `<select>${items}</select>`;
}

export function summaryHtml(workTime: string, remainingTime: string): string {
  return (
    `<dl class="summary"><dt>作業時間合計</dt><dd>${workTime}</dd>` +
    `<dt>残り時間</dt><dd>${remainingTime}</dd></dl>`
  );
}

export const STANDARD_HEADERS = ["日付", "開始時間", "終了時間", "作業時間合計", "作業内容"];

export function dailyTableHtml(rows: readonly (readonly string[])[], headers = STANDARD_HEADERS) {
  const head = headers.map((header) => `<th>${header}</th>`).join("");
  const body = rows
    .map((cells) => `<tr>${cells.map((cell) => `<td>${cell}</td>`).join("")}</tr>`)
    .join("");
  return `<table><thead><tr>${head}</tr></thead><tbody>${body}</tbody></table>`;
}

export function pageHtml(...parts: string[]): string {
  return `<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>${parts.join("")}</body></html>`;
}

export const LOGIN_PAGE = pageHtml(
  '<h1>ログイン</h1><form><input name="email"></form><a href="#!">CrowdWorks アカウントでログイン</a>',
);

export interface TimesheetSpec {
  contracts: readonly OptionSpec[];
  contract: string;
  months: readonly OptionSpec[];
  month: string;
  /** Defaults to the heading of the selected month ("2024年4月" for "202404"). */
  heading?: string;
  rows?: readonly (readonly string[])[];
  summary?: boolean;
}

export const DEFAULT_ROWS: readonly (readonly string[])[] = [
  ["4/4(木)", "09:00", "18:00", "8時間0分", "設計"],
  ["4/5(金)", "10:00", "19:30", "8時間30分", "実装とレビュー"],
];

function headingOf(yearMonth: string): string {
  return `${yearMonth.slice(0, 4)}年${Number(yearMonth.slice(4, 6))}月の勤怠`;
}

/** A timesheet page with both selects, the month heading, the summary and the daily table. */
export function timesheetPage(spec: TimesheetSpec): { html: string; selectedValues: string[] } {
  const html = pageHtml(
    `<h1>${spec.heading ?? headingOf(spec.month)}</h1>`,
    selectHtml(spec.contracts, spec.contract),
    selectHtml(spec.months, spec.month),
    spec.summary === false ? "" : summaryHtml("120時間0分", "40時間0分"),
    dailyTableHtml(spec.rows ?? DEFAULT_ROWS),
  );
  return { html, selectedValues: [spec.contract, spec.month] };
}
