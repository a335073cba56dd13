// Runs the benchmark scenarios in the page's own engine and posts the figures to the runner.
// Each timed run follows a short idle pause, as captures do in a fetch (command round trips
// and poll pauses lie between them), so that the collection of the previous run's document
// is not charged to the next one; the three kinds of run take turns for the same reason.
import { hasLoginLink, readMonthlySummary } from "../../src/timesheet";
import {
  captureAndRead,
  captureOnce,
  FETCH_FLOOR_MS,
  inPlaceFetch,
  median,
  parseSpacedPage,
  spacedPageHtml,
} from "../scenarios";
import { servicePageHtml } from "../servicePage";

declare global {
  interface Window {
    webkit?: { messageHandlers: Record<string, { postMessage(message: unknown): void }> };
  }
}

const idle = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function timed(work: () => void): number {
  const start = performance.now();
  work();
  return performance.now() - start;
}

async function main() {
  const html = servicePageHtml(2 * 1024 * 1024);
  const runs = { parse: [] as number[], classify: [] as number[], read: [] as number[] };
  for (let run = -3; run < 30; run += 1) {
    const parse = timed(() => new DOMParser().parseFromString(html, "text/html"));
    await idle(100);
    const classify = timed(() => captureOnce(html));
    await idle(100);
    const read = timed(() => captureAndRead(html));
    await idle(100);
    if (run < 0) continue; // warm-up
    runs.parse.push(parse);
    runs.classify.push(classify);
    runs.read.push(read);
  }
  const doc = new DOMParser().parseFromString(html, "text/html");
  const loginCheck: number[] = [];
  const summary: number[] = [];
  for (let run = 0; run < 30; run += 1) {
    loginCheck.push(timed(() => hasLoginLink(doc)));
    summary.push(timed(() => readMonthlySummary(doc)));
  }

  const spaced = spacedPageHtml();
  const spacedParse: number[] = [];
  const spacedParseOnly: number[] = [];
  for (let run = -3; run < 30; run += 1) {
    const parseOnly = timed(() => new DOMParser().parseFromString(spaced, "text/html"));
    const parse = timed(() => parseSpacedPage(spaced));
    if (run < 0) continue; // warm-up
    spacedParseOnly.push(parseOnly);
    spacedParse.push(parse);
  }

  await inPlaceFetch(); // warm-up
  const fetches: number[] = [];
  for (let run = 0; run < 15; run += 1) fetches.push(await inPlaceFetch());

  return {
    engine: navigator.userAgent,
    pageCharacters: html.length,
    parseOnlyMedianMs: median(runs.parse),
    classifyMedianMs: median(runs.classify),
    classifyMaxMs: Math.max(...runs.classify),
    classifyAndReadMedianMs: median(runs.read),
    loginCheckMedianMs: median(loginCheck),
    summaryMedianMs: median(summary),
    spacedParseOnlyMedianMs: median(spacedParseOnly),
    spacedParseMedianMs: median(spacedParse),
    spacedParseMaxMs: Math.max(...spacedParse),
    fetchFloorMs: FETCH_FLOOR_MS,
    fetchMedianMs: median(fetches),
    fetchMaxMs: Math.max(...fetches),
    fetchRatio: median(fetches) / FETCH_FLOOR_MS,
  };
}

main().then(
  (figures) => window.webkit?.messageHandlers.bench?.postMessage(JSON.stringify(figures)),
  (error: unknown) =>
    window.webkit?.messageHandlers.bench?.postMessage(JSON.stringify({ error: String(error) })),
);
