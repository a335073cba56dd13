import type { AppSettings } from "../api/types";

/** The settings screen's autosaved text fields. */
export interface OutputDraft {
  outputFolder: string;
  filenameFormat: string;
  screenshotFolder: string;
  screenshotFilenameFormat: string;
}

export type OutputField = keyof OutputDraft;

export type OutputValidation = Partial<Record<OutputField, string>>;

export const DATE_TOKENS = ["YYYY", "MM", "DD"] as const;

export const FORBIDDEN_FILENAME_CHARS = ["\\", "/", ":", "*", "?", '"', "<", ">", "|"] as const;

const OUTPUT_FIELDS: readonly OutputField[] = [
  "outputFolder",
  "filenameFormat",
  "screenshotFolder",
  "screenshotFilenameFormat",
];

export function pickOutputDraft(settings: AppSettings): OutputDraft {
  return {
    outputFolder: settings.outputFolder,
    filenameFormat: settings.filenameFormat,
    screenshotFolder: settings.screenshotFolder,
    screenshotFilenameFormat: settings.screenshotFilenameFormat,
  };
}

export function outputDraftDiffers(settings: AppSettings, draft: OutputDraft): boolean {
  return OUTPUT_FIELDS.some((field) => draft[field] !== settings[field]);
}

const FORBIDDEN_MESSAGE = `ファイル名に使えない文字が含まれています: ${FORBIDDEN_FILENAME_CHARS.join(" ")}`;

function filenameFormatProblem(format: string): string | undefined {
  if (format.trim() === "") return "ファイル名形式を入力してください。";
  if (FORBIDDEN_FILENAME_CHARS.some((char) => format.includes(char))) return FORBIDDEN_MESSAGE;
  return undefined;
}

/** The fields that fail their check, each with its message. The screenshot folder is free. */
export function validateOutputSettings(draft: OutputDraft): OutputValidation {
  const problems: OutputValidation = {};
  if (draft.outputFolder.trim() === "") problems.outputFolder = "出力フォルダを入力してください。";
  const filename = filenameFormatProblem(draft.filenameFormat);
  if (filename !== undefined) problems.filenameFormat = filename;
  const screenshotFilename = filenameFormatProblem(draft.screenshotFilenameFormat);
  if (screenshotFilename !== undefined) problems.screenshotFilenameFormat = screenshotFilename;
  return problems;
}

/** The changed fields that pass their checks; an invalid value is never stored. */
export function buildOutputPatch(settings: AppSettings, draft: OutputDraft): Partial<OutputDraft> {
  const problems = validateOutputSettings(draft);
  const patch: Partial<OutputDraft> = {};
  for (const field of OUTPUT_FIELDS) {
    if (draft[field] !== settings[field] && problems[field] === undefined) {
      patch[field] = draft[field];
    }
  }
  return patch;
}
