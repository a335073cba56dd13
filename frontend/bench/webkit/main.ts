// Runs the benchmark scenarios in the page's own engine and posts the figures to the runner.
import { captureAndRead, captureOnce, FETCH_FLOOR_MS, inPlaceFetch, median } from "../scenarios";
import { servicePageHtml } from "../servicePage";
import { hasLoginLink, readMonthlySummary } from "../../src/timesheet";

declare global {
  interface Window {
    webkit?: { messageHandlers: Record<string, { postMessage(message: unknown): void }> };
  }
}

function timeRuns(runs: number, work: () => void): number[] {
  const times: number[] = [];
  for (let run = 0; run < runs; run += 1) {
    const start = performance.now();
    work();
    times.push(performance.now() - start);
  }
  return times;
}

async function main() {
  const html = servicePageHtml(2 * 1024 * 1024);
  timeRuns(3, () => captureAndRead(html)); // warm-up
  const parseOnly = timeRuns(30, () => new DOMParser().parseFromString(html, "text/html"));
  const doc = new DOMParser().parseFromString(html, "text/html");
  const loginCheck = timeRuns(30, () => hasLoginLink(doc));
  const summary = timeRuns(30, () => readMonthlySummary(doc));
  const classify = timeRuns(30, () => captureOnce(html));
  const read = timeRuns(30, () => captureAndRead(html));

  await inPlaceFetch(); // warm-up
  const fetches: number[] = [];
  for (let run = 0; run < 15; run += 1) fetches.push(await inPlaceFetch());

  return {
    engine: navigator.userAgent,
    pageCharacters: html.length,
    parseOnlyMedianMs: median(parseOnly),
    loginCheckMedianMs: median(loginCheck),
    summaryMedianMs: median(summary),
    classifyMedianMs: median(classify),
    classifyMaxMs: Math.max(...classify),
    classifyAndReadMedianMs: median(read),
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
