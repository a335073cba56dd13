// Records that a fetch takes and gives, and the values read from the timesheet page.
import type { AppSettings } from "../api/types";

/** One option of a select element, as the parser sees it. */
export interface PageOption {
  value: string;
  text: string;
}

/** What a fetch is asked to read. */
export interface FetchRequest {
  /** A contract qualifies when its option text contains one of these. */
  projectKeywords: string[];
  /** Four-digit year followed by the two-digit month, e.g. "202404". */
  targetYearMonth: string;
  /** "YYYY-MM-DD": the day whose row is read. */
  targetDate: string;
  /** True runs the service window visible. */
  showWindow: boolean;
}

export type ScreenshotFailureReason = "capture_failed" | "row_not_found";

/** One screenshot of a successful fetch. */
export type ScreenshotResult =
  { status: "captured"; dataUrl: string } | { status: "failed"; reason: ScreenshotFailureReason };

export interface FetchSuccess {
  status: "success";
  projectLabel: string;
  yearMonth: string;
  date: string;
  dailyStartTime: string;
  dailyEndTime: string;
  dailyWorkTime: string;
  monthlyWorkTime: string;
  remainingTime: string;
  workContent: string;
  availableContracts: string[];
  availableMonths: string[];
  monthlyScreenshot?: ScreenshotResult;
  dailyScreenshot?: ScreenshotResult;
}

export type StructureChangedReason =
  "select_missing" | "monthly_summary_labels_missing" | "daily_table_headers_missing";

export type RenderStep = "contract" | "year_month";

/** The outcome of a fetch, tagged by `status`. */
export type FetchResult =
  | FetchSuccess
  | { status: "not_logged_in" }
  | { status: "project_not_found"; projectKeywords: string[]; availableContracts: string[] }
  | {
      status: "year_month_not_found";
      projectLabel: string;
      targetYearMonth: string;
      availableMonths: string[];
    }
  | {
      status: "daily_row_not_found";
      targetYearMonth: string;
      targetDate: string;
      availableDates: string[];
    }
  | { status: "structure_changed"; reason: StructureChangedReason }
  | { status: "render_timeout"; step: RenderStep }
  | { status: "network_error"; message: string };

export type FetchStatus = FetchResult["status"];

/** The input of the final page parse. */
export interface ParseRequest {
  html: string;
  /** Value of the contract option that the fetch put in force. */
  selectedContractValue: string;
  projectKeywords: string[];
  targetYearMonth: string;
  targetDate: string;
}

export interface MonthlySummary {
  workTime: string;
  remainingTime: string;
}

export interface DailyRowValues {
  startTime: string;
  endTime: string;
  workTime: string;
  workContent: string;
}

export type DailyRowLookup =
  | { status: "found"; row: DailyRowValues }
  | { status: "table_not_found" }
  | { status: "row_not_found"; availableDates: string[] };

export type ScreenshotSlot = "monthly" | "daily";

/** One screenshot file to write: the arguments of "save_screenshot_file" plus its slot. */
export interface ScreenshotSave {
  slot: ScreenshotSlot;
  folder: string;
  filename: string;
  dataUrl: string;
}

export interface ScreenshotPlanInput {
  settings: AppSettings;
  targetDate: string;
  monthly?: ScreenshotResult | undefined;
  daily?: ScreenshotResult | undefined;
}
