// Which screenshot files a successful fetch writes, and where.
import { formatFileName } from "../report/fileNames";
import type {
  ScreenshotPlanInput,
  ScreenshotResult,
  ScreenshotSave,
  ScreenshotSlot,
} from "./types";
import { SCREENSHOT_EXTENSION, SCREENSHOT_SUFFIXES } from "./vocabulary";

export function planScreenshotSaves({
  settings,
  targetDate,
  monthly,
  daily,
}: ScreenshotPlanInput): ScreenshotSave[] {
  if (!settings.saveScreenshots) return [];
  const folder =
    settings.screenshotFolder !== "" ? settings.screenshotFolder : settings.outputFolder;
  const baseName = formatFileName(settings.screenshotFilenameFormat, targetDate);

  const slots: [ScreenshotSlot, ScreenshotResult | undefined][] = [
    ["monthly", monthly],
    ["daily", daily],
  ];
  const plan: ScreenshotSave[] = [];
  for (const [slot, shot] of slots) {
    if (shot?.status !== "captured") continue;
    plan.push({
      slot,
      folder,
      filename: baseName + SCREENSHOT_SUFFIXES[slot] + SCREENSHOT_EXTENSION,
      dataUrl: shot.dataUrl,
    });
  }
  return plan;
}
