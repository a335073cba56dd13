// Records exchanged with the native side.

export interface AppSettings {
  projectKeywords: string[];
  selectedProjectKeyword: string;
  commonTemplate: string;
  outputFolder: string;
  filenameFormat: string;
  detailsDraft: string;
  showFetchWindow: boolean;
  saveScreenshots: boolean;
  screenshotFolder: string;
  screenshotFilenameFormat: string;
}

export type LoginState = "logged_in" | "logged_out" | "unknown";

export interface TimesheetCapture {
  html: string;
  selectedValues: string[];
}

export type ScrollTarget = { kind: "top" } | { kind: "dailyRow"; monthDay: string };

export interface SaveResult {
  status: "saved" | "exists";
  path: string;
}

export interface SaveReportFileRequest {
  folder: string;
  filename: string;
  contents: string;
  overwrite: boolean;
}

export interface SaveScreenshotFileRequest {
  folder: string;
  filename: string;
  dataUrl: string;
}
