// Waiting for the service page: repeated captures until the page is what the fetch needs.
import type { FetchResult, RenderStep } from "../timesheet";
import {
  LOGIN_POLL_ATTEMPTS,
  LOGIN_POLL_INTERVAL_MS,
  POLL_ATTEMPTS,
  POLL_INTERVAL_MS,
} from "./constants";
import { isPageLoadFailure } from "./errorMessage";
import type { PageOperations } from "./pageOperations";
import {
  classifyPage,
  isTimesheetPage,
  type PageState,
  type TimesheetPageState,
} from "./pageState";

export interface PollOptions {
  intervalMs: number;
  attempts: number;
  stopOnLogin: boolean;
}

export type PagePredicate = (state: PageState) => boolean;

export type RenderWaitResult =
  { kind: "rendered"; page: TimesheetPageState } | { kind: "failed"; result: FetchResult };

/**
 * Captures up to `attempts` times, pausing between attempts, until the predicate holds (or a
 * login page shows, when asked to stop there). A failed capture counts as an attempt and
 * leaves the state as it was. Ends with the last successful classification, or
 * "structure_changed" when none succeeded. A capture that tells that the page failed to load
 * rejects the poll with its error: the page cannot answer however long the poll goes on.
 */
export async function pollPage(
  operations: PageOperations,
  predicate: PagePredicate,
  options: PollOptions,
): Promise<PageState> {
  let current: PageState = { kind: "structure_changed" };
  for (let attempt = 0; attempt < options.attempts; attempt += 1) {
    if (attempt > 0) await operations.wait(options.intervalMs);
    try {
      current = await classifyPage(operations);
    } catch (error) {
      if (isPageLoadFailure(error)) throw error;
      continue;
    }
    if (options.stopOnLogin && current.kind === "login") return current;
    if (predicate(current)) return current;
  }
  return current;
}

export function standardPoll(
  operations: PageOperations,
  predicate: PagePredicate,
): Promise<PageState> {
  return pollPage(operations, predicate, {
    intervalMs: POLL_INTERVAL_MS,
    attempts: POLL_ATTEMPTS,
    stopOnLogin: true,
  });
}

/** Waits until the page shows a selection; every other ending is a fetch result. */
export async function waitForRender(
  operations: PageOperations,
  predicate: (page: TimesheetPageState) => boolean,
  step: RenderStep,
): Promise<RenderWaitResult> {
  const matches: PagePredicate = (state) => isTimesheetPage(state) && predicate(state);
  const state = await standardPoll(operations, matches);
  if (state.kind === "login") return { kind: "failed", result: { status: "not_logged_in" } };
  if (state.kind === "structure_changed") {
    return { kind: "failed", result: { status: "structure_changed", reason: "select_missing" } };
  }
  if (predicate(state)) return { kind: "rendered", page: state };
  return { kind: "failed", result: { status: "render_timeout", step } };
}

/** Clicks the login link and waits for a timesheet page; anything else counts as the login page. */
export async function retryAfterLogin(operations: PageOperations): Promise<PageState> {
  await operations.clickLogin();
  const state = await pollPage(operations, isTimesheetPage, {
    intervalMs: LOGIN_POLL_INTERVAL_MS,
    attempts: LOGIN_POLL_ATTEMPTS,
    stopOnLogin: false,
  });
  return isTimesheetPage(state) ? state : { kind: "login" };
}
