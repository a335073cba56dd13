// The two screenshots of a successful fetch.
import { monthDayOfDate, type ScreenshotResult } from "../timesheet";
import type { PageOperations } from "./pageOperations";

type ShotOperations = Pick<PageOperations, "captureScreenshot" | "scrollPage">;

export async function captureShot(operations: ShotOperations): Promise<ScreenshotResult> {
  try {
    if (!operations.captureScreenshot) throw new Error("screenshots are not available");
    const dataUrl = await operations.captureScreenshot();
    return { status: "captured", dataUrl };
  } catch {
    return { status: "failed", reason: "capture_failed" };
  }
}

/** Scrolls the target day's row into view, then captures. */
export async function captureDailyRowShot(
  operations: ShotOperations,
  targetDate: string,
): Promise<ScreenshotResult> {
  let found: boolean;
  try {
    if (!operations.scrollPage) throw new Error("scrolling is not available");
    found = await operations.scrollPage({ kind: "dailyRow", monthDay: monthDayOfDate(targetDate) });
  } catch {
    return { status: "failed", reason: "capture_failed" };
  }
  if (!found) return { status: "failed", reason: "row_not_found" };
  return captureShot(operations);
}
