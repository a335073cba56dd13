export * from "./constants";
export { defaultPageOperations, waitMs, type PageOperations } from "./pageOperations";
export {
  classifyCapture,
  classifyPage,
  isTimesheetPage,
  yearMonthSignature,
  type PageState,
  type TimesheetPageState,
} from "./pageState";
export {
  pollPage,
  retryAfterLogin,
  standardPoll,
  waitForRender,
  type PollOptions,
  type RenderWaitResult,
} from "./polling";
export { readTimesheet } from "./readTimesheet";
export { captureDailyRowShot, captureShot } from "./screenshots";
export { fetchTimesheet } from "./fetchTimesheet";
