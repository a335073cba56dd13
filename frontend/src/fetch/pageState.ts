// Classification of one captured service page.
import { hasLoginLink, parseHtml, selectElements, yearMonthOptions } from "../timesheet";
import type { PageOperations } from "./pageOperations";

export interface TimesheetPageState {
  kind: "timesheet";
  doc: Document;
  html: string;
  selectedValues: string[];
}

export type PageState = { kind: "login" } | { kind: "structure_changed" } | TimesheetPageState;

/** Captures the page and classifies it; rejects when the capture fails. */
export async function classifyPage(operations: PageOperations): Promise<PageState> {
  const { html, selectedValues } = await operations.capture();
  return classifyCapture(html, selectedValues);
}

export function classifyCapture(html: string, selectedValues: string[]): PageState {
  const doc = parseHtml(html);
  // A login page that happens to carry selects is still a login page.
  if (hasLoginLink(doc)) return { kind: "login" };
  if (selectElements(doc).length < 2) return { kind: "structure_changed" };
  return { kind: "timesheet", doc, html, selectedValues };
}

export function isTimesheetPage(state: PageState): state is TimesheetPageState {
  return state.kind === "timesheet";
}

/** The values of the year-month options joined with ","; it changes when a contract switch renders. */
export function yearMonthSignature(doc: Document): string {
  return yearMonthOptions(doc)
    .map((option) => option.value)
    .join(",");
}
