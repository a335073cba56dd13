// The page operations a fetch drives the service window with, and their binding to the
// native commands.
import {
  captureCrowdworksScreenshot,
  captureTimesheetHtml,
  clickCrowdworksLogin,
  closeCrowdworksBrowser,
  openCrowdworksTimesheets,
  scrollCrowdworksPage,
  selectTimesheetOption,
  showCrowdworksBrowser,
} from "../api/commands";
import type { ScrollTarget, TimesheetCapture } from "../api/types";

/** Asynchronous operations on the service window; a failing command rejects with its text. */
export interface PageOperations {
  /** Opens the service window at the timesheet page (or sends it there), visible or hidden. */
  navigate(visible: boolean): Promise<unknown>;
  /** The page's HTML and the current values of its select elements. */
  capture(): Promise<TimesheetCapture>;
  /** Sets the n-th select and fires its change event; resolves once dispatched. */
  selectOption(selectIndex: number, optionValue: string): Promise<unknown>;
  /** Clicks the page's login link; resolves once dispatched. */
  clickLogin(): Promise<unknown>;
  showBrowser(): Promise<unknown>;
  closeBrowser(): Promise<unknown>;
  /** Resolves after the given milliseconds; never fails. */
  wait(ms: number): Promise<void>;
  /** The service window's screenshot data URL. */
  captureScreenshot?(): Promise<string>;
  /** Scrolls the page; resolves with whether the target was found. */
  scrollPage?(target: ScrollTarget): Promise<boolean>;
}

export function waitMs(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

export const defaultPageOperations: PageOperations = {
  navigate: (visible) => openCrowdworksTimesheets(visible),
  capture: () => captureTimesheetHtml(),
  selectOption: (selectIndex, optionValue) => selectTimesheetOption(selectIndex, optionValue),
  clickLogin: () => clickCrowdworksLogin(),
  showBrowser: () => showCrowdworksBrowser(),
  closeBrowser: () => closeCrowdworksBrowser(),
  wait: waitMs,
  captureScreenshot: () => captureCrowdworksScreenshot(),
  scrollPage: (target) => scrollCrowdworksPage(target),
};
