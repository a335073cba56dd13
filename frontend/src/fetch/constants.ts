/** `selectIndex` of the contract select, and its index in `selectedValues`. */
export const CONTRACT_SELECT_INDEX = 0;
/** `selectIndex` of the year-month select, and its index in `selectedValues`. */
export const YEAR_MONTH_SELECT_INDEX = 1;
/** Pause after opening the timesheet page, before the first capture. */
export const SETTLE_DELAY_MS = 500;
/** Pause between two captures of the standard poll. */
export const POLL_INTERVAL_MS = 300;
/** Captures of the standard poll. */
export const POLL_ATTEMPTS = 50;
/** Pause between two captures after the login click. */
export const LOGIN_POLL_INTERVAL_MS = 500;
/** Captures after the login click. */
export const LOGIN_POLL_ATTEMPTS = 20;
/** Begins the error of a capture whose page failed to load (no connection, for one). */
export const PAGE_LOAD_FAILED_PREFIX = "the CrowdWorks page failed to load: ";
