// The measured work, shared by the Vitest benchmarks (jsdom) and the WebKit runner.
import { fetchTimesheet } from "../src/fetch/fetchTimesheet";
import { classifyCapture } from "../src/fetch/pageState";
import { FakeServicePage } from "../src/test/fakeServicePage";
import {
  findDailyTable,
  findMonthOption,
  headingYearMonth,
  parseTimesheetDocument,
  parseTimesheetPage,
  yearMonthOptions,
} from "../src/timesheet";
import {
  dailyTableHtml,
  pageHtml,
  selectHtml,
  STANDARD_HEADERS,
  summaryHtml,
} from "../src/test/timesheetPages";
import { CONTRACTS, MONTHS, servicePageHtml } from "./servicePage";

const SELECTED = ["1002", "202404"];

/** The front end's work on one capture: parse the HTML and classify the page. */
export function captureOnce(html: string): void {
  const state = classifyCapture(html, SELECTED);
  if (state.kind !== "timesheet") throw new Error(`classified as ${state.kind}`);
}

/** One capture of a page that already shows the target, through to the final read. */
export function captureAndRead(html: string): void {
  const state = classifyCapture(html, SELECTED);
  if (state.kind !== "timesheet") throw new Error(`classified as ${state.kind}`);
  const month = findMonthOption(yearMonthOptions(state.doc), "202404");
  const shows =
    state.selectedValues[1] === month?.value &&
    headingYearMonth(state.doc) === "202404" &&
    findDailyTable(state.doc) !== undefined;
  const result = parseTimesheetDocument(state.doc, {
    selectedContractValue: "1002",
    projectKeywords: ["ABC"],
    targetYearMonth: "202404",
    targetDate: "2024-04-05",
  });
  if (!shows || result.status !== "success") throw new Error(`read ${result.status}`);
}

/** Spaces in the one long text of `spacedPageHtml`. */
export const SPACE_RUN = 100_000;

/**
 * A small timesheet page whose summary value is one text holding `SPACE_RUN` spaces on either
 * side of the value: the kind of text that trimming has to pass in linear time.
 */
export function spacedPageHtml(): string {
  const spaces = " ".repeat(SPACE_RUN / 2);
  return pageHtml(
    "<h1>2024年4月の勤怠</h1>",
    selectHtml(CONTRACTS, "1002"),
    selectHtml(MONTHS, "202404"),
    summaryHtml(`${spaces}120時間0分${spaces}`, "40時間0分"),
    dailyTableHtml([["4/5(金)", "10:00", "19:00", "8時間0分", "設計"]], STANDARD_HEADERS),
  );
}

/** The final parse of `spacedPageHtml`. */
export function parseSpacedPage(html: string): void {
  const result = parseTimesheetPage({
    html,
    selectedContractValue: "1002",
    projectKeywords: ["ABC"],
    targetYearMonth: "202404",
    targetDate: "2024-04-05",
  });
  if (result.status !== "success" || result.monthlyWorkTime !== "120時間0分") {
    throw new Error(`read ${result.status}`);
  }
}

const FRAME_MS = 1000 / 60;

/**
 * Latencies of the imitated service window. The open command answers once the load has
 * started; a capture is the capture script, the page's serialisation and the report
 * command's round trip; a scroll answers after two animation frames (real frames where the
 * engine has them); a screenshot is a snapshot of a 1440 x 720 view, PNG-encoded and Base64'd.
 */
export const LATENCY = { navigate: 5, capture: 15, select: 0, scroll: 0, screenshot: 40 };
export const SETTLE_MS = 500;

/** The floor of an in-place fetch: the settle pause plus what its page operations take. */
export const FETCH_FLOOR_MS =
  LATENCY.navigate + SETTLE_MS + LATENCY.capture + 2 * (2 * FRAME_MS) + 2 * LATENCY.screenshot;

function nextFrame(): Promise<void> {
  if (typeof requestAnimationFrame === "function") {
    return new Promise((resolve) => requestAnimationFrame(() => resolve()));
  }
  return new Promise((resolve) => setTimeout(resolve, FRAME_MS));
}

export const FETCH_PAGE_BYTES = 300 * 1024;
const fetchPageHtml = servicePageHtml(FETCH_PAGE_BYTES);

/** A fetch whose page already shows the contract and month; resolves with its duration in ms. */
export async function inPlaceFetch(): Promise<number> {
  const page = new FakeServicePage({
    contracts: CONTRACTS.map((contract) => ({ ...contract, months: MONTHS })),
    contract: "1002",
    month: "202404",
    latency: LATENCY,
    render: () => ({ html: fetchPageHtml, selectedValues: SELECTED }),
  });
  const operations = page.build();
  const scroll = operations.scrollPage;
  operations.scrollPage = async (target) => {
    await nextFrame();
    await nextFrame();
    return scroll ? scroll(target) : true;
  };

  const start = performance.now();
  const result = await fetchTimesheet(
    {
      projectKeywords: ["ABC"],
      targetYearMonth: "202404",
      targetDate: "2024-04-05",
      showWindow: false,
    },
    operations,
  );
  const elapsed = performance.now() - start;
  if (result.status !== "success" || page.window !== "closed") {
    throw new Error(`fetch ended with ${result.status}, window ${page.window}`);
  }
  return elapsed;
}

export function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1
    ? (sorted[middle] ?? 0)
    : ((sorted[middle - 1] ?? 0) + (sorted[middle] ?? 0)) / 2;
}
