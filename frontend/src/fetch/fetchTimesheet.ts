// A whole fetch: read the page, take the two screenshots after a success, and leave the
// service window closed (success with both shots) or in view (anything else).
import type { FetchRequest, FetchResult } from "../timesheet";
import { defaultPageOperations, type PageOperations } from "./pageOperations";
import { readTimesheet } from "./readTimesheet";
import { captureDailyRowShot, captureShot } from "./screenshots";

// Two fetches on one service window would set each other's selects and displace each other's
// pending captures, so fetches on the same operations run one after the other. A fetch may
// outlive the screen that started it, and a screen opened again may start the next one.
const lastFetchOf = new WeakMap<PageOperations, Promise<unknown>>();

/** Never rejects: every failure is a result or a failed screenshot. */
export function fetchTimesheet(
  request: FetchRequest,
  operations: PageOperations = defaultPageOperations,
): Promise<FetchResult> {
  const previous = lastFetchOf.get(operations) ?? Promise.resolve();
  const start = () => runFetch(request, operations);
  const run = previous.then(start, start);
  lastFetchOf.set(operations, run);
  return run;
}

const ignoreFailure = async (operation: () => Promise<unknown>) => {
  try {
    await operation();
  } catch {
    // Showing or closing a window that is gone changes nothing worth reporting.
  }
};

async function runFetch(request: FetchRequest, operations: PageOperations): Promise<FetchResult> {
  const result = await readTimesheet(request, operations);
  const revealIfHidden = async () => {
    if (!request.showWindow) await ignoreFailure(() => operations.showBrowser());
  };

  if (result.status !== "success") {
    await revealIfHidden();
    return result;
  }
  if (!operations.captureScreenshot) {
    await ignoreFailure(() => operations.closeBrowser());
    return result;
  }

  const canScroll = operations.scrollPage !== undefined;
  // Where the top scroll lands does not matter: the monthly shot is taken either way.
  if (canScroll) await ignoreFailure(async () => operations.scrollPage?.({ kind: "top" }));
  const monthly = await captureShot(operations);
  const daily = canScroll ? await captureDailyRowShot(operations, request.targetDate) : undefined;

  if (monthly.status === "captured" && daily?.status !== "failed") {
    await ignoreFailure(() => operations.closeBrowser());
  } else {
    await revealIfHidden();
  }
  return daily
    ? { ...result, monthlyScreenshot: monthly, dailyScreenshot: daily }
    : { ...result, monthlyScreenshot: monthly };
}
