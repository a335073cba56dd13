import type { AppSettings } from "../api/types";

/**
 * The keyword the report screen starts with: the only keyword when there is exactly one, else
 * the saved selection when it is still listed, else none (the empty text).
 */
export function pickInitialKeyword(
  settings: Pick<AppSettings, "projectKeywords" | "selectedProjectKeyword">,
): string {
  const { projectKeywords, selectedProjectKeyword } = settings;
  if (projectKeywords.length === 1) return projectKeywords[0] ?? "";
  return projectKeywords.includes(selectedProjectKeyword) ? selectedProjectKeyword : "";
}
