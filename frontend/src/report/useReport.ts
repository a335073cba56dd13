// State of one mounted report screen beyond the settings: the fetch run, its result, the
// report body and the outcomes of copying and saving.
import { useCallback, useRef, useState } from "react";
import { saveReportFile, saveScreenshotFile } from "../api/commands";
import type { AppSettings } from "../api/types";
import { fetchTimesheet } from "../fetch";
import { writeClipboardText } from "../native";
import {
  planScreenshotSaves,
  yearMonthOfDate,
  type FetchResult,
  type FetchSuccess,
  type ScreenshotSave,
  type ScreenshotSlot,
} from "../timesheet";
import { ensureTextExtension, formatFileName } from "./fileNames";
import { fillTemplate } from "./template";

export type CopyStatus = "idle" | "copied" | "failed";
export type FileStatus = "idle" | "saved" | "failed";

/** What a fetch works with: the screen as it stood when the fetch was started. */
export interface FetchStart {
  settings: AppSettings;
  keyword: string;
  targetDate: string;
  details: string;
}

/** Saves the planned files one after the other; answers the slots whose save failed. */
async function saveScreenshots(plan: readonly ScreenshotSave[]): Promise<ScreenshotSlot[]> {
  const failed: ScreenshotSlot[] = [];
  for (const { slot, folder, filename, dataUrl } of plan) {
    try {
      await saveScreenshotFile({ folder, filename, dataUrl });
    } catch {
      failed.push(slot);
    }
  }
  return failed;
}

export function useReport() {
  const [fetching, setFetching] = useState(false);
  const [result, setResult] = useState<FetchResult | null>(null);
  const [body, setBody] = useState("");
  const [copyStatus, setCopyStatus] = useState<CopyStatus>("idle");
  const [fileStatus, setFileStatus] = useState<FileStatus>("idle");
  const [savedPath, setSavedPath] = useState("");
  const [saveFailures, setSaveFailures] = useState<ScreenshotSlot[]>([]);
  // Bumped by every fetch start and every reset: a fetch whose number is no longer current
  // finishes its work but no longer changes what the screen shows.
  const generation = useRef(0);

  const buildBody = useCallback(
    (settings: AppSettings, targetDate: string, success: FetchSuccess, details: string) => {
      setBody(
        fillTemplate({
          template: settings.commonTemplate,
          date: targetDate,
          todayWorkTime: success.dailyWorkTime,
          monthlyWorkTime: success.monthlyWorkTime,
          remainingTime: success.remainingTime,
          details,
        }),
      );
      setCopyStatus("idle");
      setFileStatus("idle");
    },
    [],
  );

  /** A new keyword or date: nothing shown belongs to it yet. */
  const reset = useCallback(() => {
    generation.current += 1;
    setResult(null);
    setBody("");
    setCopyStatus("idle");
    setFileStatus("idle");
    setSaveFailures([]);
  }, []);

  const runFetch = useCallback(
    async (start: FetchStart) => {
      const run = (generation.current += 1);
      const isCurrent = () => generation.current === run;
      setFetching(true);
      setSaveFailures([]);
      const outcome = await fetchTimesheet({
        projectKeywords: [start.keyword],
        targetYearMonth: yearMonthOfDate(start.targetDate),
        targetDate: start.targetDate,
        showWindow: start.settings.showFetchWindow,
      });
      setFetching(false);
      if (isCurrent()) setResult(outcome);
      if (outcome.status !== "success") return;
      if (isCurrent()) buildBody(start.settings, start.targetDate, outcome, start.details);
      // The shots are saved as asked at the start, even when the screen has moved on.
      const failures = await saveScreenshots(
        planScreenshotSaves({
          settings: start.settings,
          targetDate: start.targetDate,
          monthly: outcome.monthlyScreenshot,
          daily: outcome.dailyScreenshot,
        }),
      );
      if (isCurrent()) setSaveFailures(failures);
    },
    [buildBody],
  );

  const copy = useCallback(async () => {
    try {
      await writeClipboardText(body);
      setCopyStatus("copied");
    } catch {
      setCopyStatus("failed");
    }
  }, [body]);

  const saveToFile = useCallback(
    async (settings: AppSettings, targetDate: string) => {
      const filename = ensureTextExtension(formatFileName(settings.filenameFormat, targetDate));
      const request = { folder: settings.outputFolder, filename, contents: body };
      try {
        let answer = await saveReportFile({ ...request, overwrite: false });
        if (answer.status === "exists") {
          if (!window.confirm(`${answer.path} は既に存在します。上書きしますか？`)) return;
          answer = await saveReportFile({ ...request, overwrite: true });
        }
        if (answer.status !== "saved") return;
        setSavedPath(answer.path);
        setFileStatus("saved");
      } catch {
        setFileStatus("failed");
      }
    },
    [body],
  );

  return {
    fetching,
    result,
    body,
    setBody,
    copyStatus,
    fileStatus,
    savedPath,
    saveFailures,
    buildBody,
    reset,
    runFetch,
    copy,
    saveToFile,
  };
}
