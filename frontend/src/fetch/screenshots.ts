// The two screenshots of a successful fetch.
import { monthDayOfDate, type ScreenshotResult } from "../timesheet";
import type { PageOperations } from "./pageOperations";

type ShotOperations = Pick<PageOperations, "captureScreenshot" | "scrollPage">;

const CAPTURE_FAILED: ScreenshotResult = { status: "failed", reason: "capture_failed" };

export async function captureShot(operations: ShotOperations): Promise<ScreenshotResult> {
  try {
    if (operations.captureScreenshot) {
      return { status: "captured", dataUrl: await operations.captureScreenshot() };
    }
  } catch {
    // A failed capture is a result like any other.
  }
  return CAPTURE_FAILED;
}

/** Scrolls the target day's row into view, then captures. */
export async function captureDailyRowShot(
  operations: ShotOperations,
  targetDate: string,
): Promise<ScreenshotResult> {
  let found: boolean | undefined;
  try {
    found = await operations.scrollPage?.({
      kind: "dailyRow",
      monthDay: monthDayOfDate(targetDate),
    });
  } catch {
    return CAPTURE_FAILED;
  }
  if (found === undefined) return CAPTURE_FAILED;
  if (!found) return { status: "failed", reason: "row_not_found" };
  return captureShot(operations);
}
