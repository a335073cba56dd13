// Readers of a captured timesheet page. Each takes the page parsed as an HTML document and
// answers none, an empty list or an empty text for whatever is missing; none of them throws.
import { monthDayOfDate, yearMonthLabel } from "./dates";
import { trimText } from "./text";
import type { DailyRowLookup, MonthlySummary, PageOption } from "./types";
import {
  DAILY_TABLE_HEADERS,
  LOGIN_LINK_TEXT,
  MONTHLY_TOTAL_LABEL,
  REMAINING_TIME_LABEL,
  type DailyTableHeader,
} from "./vocabulary";

/**
 * Parses a page's HTML; scripts in it never run. Without scripts the content of `noscript`
 * would turn into ordinary elements, although a live page never shows it, and `template`
 * content is never shown either: both are left out, so no reading sees them.
 */
export function parseHtml(html: string): Document {
  const doc = new DOMParser().parseFromString(html, "text/html");
  for (const hidden of doc.querySelectorAll("noscript, template")) hidden.remove();
  return doc;
}

export function hasLoginLink(doc: Document): boolean {
  for (const link of doc.querySelectorAll("a")) {
    if ((link.textContent ?? "").includes(LOGIN_LINK_TEXT)) return true;
  }
  return false;
}

/** The page's select elements in document order; a timesheet page has at least two. */
export function selectElements(doc: Document): HTMLSelectElement[] {
  return Array.from(doc.querySelectorAll("select"));
}

function optionsOf(select: HTMLSelectElement | undefined): PageOption[] {
  if (!select) return [];
  return Array.from(select.options, (option) => ({
    value: option.value,
    text: trimText(option.text),
  }));
}

/** Options of the contract select (the page's first select). */
export function contractOptions(doc: Document): PageOption[] {
  return optionsOf(selectElements(doc)[0]);
}

/** Options of the year-month select (the page's second select). */
export function yearMonthOptions(doc: Document): PageOption[] {
  return optionsOf(selectElements(doc)[1]);
}

/** The option for the target month: by its value, or by a text such as "2024年4月". */
export function findMonthOption(
  options: readonly PageOption[],
  targetYearMonth: string,
): PageOption | undefined {
  const label = yearMonthLabel(targetYearMonth);
  return options.find((option) => option.value === targetYearMonth || option.text === label);
}

const HEADING_YEAR_MONTH = /([0-9]{4})年([0-9]{1,2})月/;

/** The year-month that the page's first h1 names, as "YYYYMM". */
export function headingYearMonth(doc: Document): string | undefined {
  const heading = doc.querySelector("h1");
  const match = HEADING_YEAR_MONTH.exec(heading?.textContent ?? "");
  if (!match) return undefined;
  const [, year = "", month = ""] = match;
  return year + month.padStart(2, "0");
}

/** Descendants of `root` with the tag name whose nearest `container` ancestor lies within `root`. */
function descendantsWithin(root: Element, tagName: string, container: string): Element[] {
  return Array.from(root.querySelectorAll(tagName)).filter((element) => {
    const holder = element.parentElement?.closest(container);
    return holder != null && root.contains(holder);
  });
}

/** Trimmed texts of the th elements inside a thead of the table, in document order. */
function headerTexts(table: Element): string[] {
  return descendantsWithin(table, "th", "thead").map((cell) => trimText(cell.textContent ?? ""));
}

/** The first table (nested ones included) whose headers include all daily-table headers. */
export function findDailyTable(doc: Document): HTMLTableElement | undefined {
  for (const table of doc.querySelectorAll("table")) {
    const headers = headerTexts(table);
    if (DAILY_TABLE_HEADERS.every((header) => headers.includes(header))) return table;
  }
  return undefined;
}

const SUMMARY_LABELS: readonly string[] = [MONTHLY_TOTAL_LABEL, REMAINING_TIME_LABEL];

/** Inline wrappers that may hold a label inside its own cell or term. */
const LABEL_WRAPPERS = new Set(["SPAN", "B", "STRONG", "EM", "I", "SMALL", "LABEL", "FONT"]);

/** The body's text nodes outside the daily table, in document order. */
function summaryTextNodes(doc: Document, dailyTable: Element | undefined): Text[] {
  const nodes: Text[] = [];
  const walker = doc.createTreeWalker(doc.body, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, {
    acceptNode: (node) =>
      node === dailyTable
        ? NodeFilter.FILTER_REJECT
        : node.nodeType === Node.TEXT_NODE
          ? NodeFilter.FILTER_ACCEPT
          : NodeFilter.FILTER_SKIP,
  });
  for (let node = walker.nextNode(); node; node = walker.nextNode()) nodes.push(node as Text);
  return nodes;
}

/** True when some text node inside the element is, trimmed, one of the summary labels. */
function holdsSummaryLabel(element: Element): boolean {
  const walker = element.ownerDocument.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (SUMMARY_LABELS.includes(trimText(node.nodeValue ?? ""))) return true;
  }
  return false;
}

/**
 * The value that belongs to a label: the trimmed text of the element that follows the label's
 * own element (the term of a pair, the header cell of a row), blank when that element is blank.
 * A label wrapped in an inline element counts as its enclosing element when nothing follows
 * the wrapper. No following element, or one that holds a label itself, gives none: the value
 * is missing, and a neighbouring text is never taken instead.
 */
function valueOfLabel(label: Text): string | undefined {
  let element = label.parentElement;
  while (
    element !== null &&
    element.nextElementSibling === null &&
    LABEL_WRAPPERS.has(element.tagName) &&
    element.parentElement !== null &&
    trimText(element.parentElement.textContent ?? "") === trimText(label.nodeValue ?? "")
  ) {
    element = element.parentElement;
  }
  const value = element?.nextElementSibling;
  if (!value || holdsSummaryLabel(value)) return undefined;
  return trimText(value.textContent ?? "");
}

/**
 * The month's totals, each read from the element that follows its label. A label is the first
 * text node outside the daily table (whose header repeats the total's label) that is, trimmed,
 * exactly the label's text.
 */
export function readMonthlySummary(doc: Document): MonthlySummary | undefined {
  const nodes = summaryTextNodes(doc, findDailyTable(doc));
  const valueOf = (labelText: string) => {
    const label = nodes.find((node) => trimText(node.nodeValue ?? "") === labelText);
    return label === undefined ? undefined : valueOfLabel(label);
  };
  const workTime = valueOf(MONTHLY_TOTAL_LABEL);
  const remainingTime = valueOf(REMAINING_TIME_LABEL);
  if (workTime === undefined || remainingTime === undefined) return undefined;
  return { workTime, remainingTime };
}

const DATE_CELL_DAY = /^([0-9]{1,2})\/([0-9]{1,2})/;

/** The day a date cell names, as written ("4/5(金)" gives "4/5", "04/05" stays "04/05"). */
function dayOfDateCell(cell: string): string | undefined {
  const match = DATE_CELL_DAY.exec(cell);
  return match ? `${match[1]}/${match[2]}` : undefined;
}

function rowCells(row: Element): string[] {
  return Array.from(row.children)
    .filter((cell) => cell.tagName === "TD")
    .map((cell) => trimText(cell.textContent ?? ""));
}

/** Looks up the target day's row of the daily table; values are taken by header position. */
export function findDailyRow(doc: Document, targetDate: string): DailyRowLookup {
  const table = findDailyTable(doc);
  if (!table) return { status: "table_not_found" };

  const headers = headerTexts(table);
  const column = (header: DailyTableHeader) => headers.indexOf(header);
  const cellAt = (cells: string[], header: DailyTableHeader) => cells[column(header)] ?? "";
  const target = monthDayOfDate(targetDate);

  const availableDates: string[] = [];
  for (const row of descendantsWithin(table, "tr", "tbody")) {
    const cells = rowCells(row);
    const day = dayOfDateCell(cellAt(cells, "日付"));
    if (day === undefined) continue;
    availableDates.push(day);
    if (day === target) {
      return {
        status: "found",
        row: {
          startTime: cellAt(cells, "開始時間"),
          endTime: cellAt(cells, "終了時間"),
          workTime: cellAt(cells, "作業時間合計"),
          workContent: cellAt(cells, "作業内容"),
        },
      };
    }
  }
  return { status: "row_not_found", availableDates };
}
