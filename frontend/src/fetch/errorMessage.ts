import { PAGE_LOAD_FAILED_PREFIX } from "./constants";

/** The text of a thrown value: an error's message, anything else as text. */
export function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Whether a failed capture tells that the page failed to load: no later capture can succeed. */
export function isPageLoadFailure(error: unknown): boolean {
  return errorMessage(error).startsWith(PAGE_LOAD_FAILED_PREFIX);
}
