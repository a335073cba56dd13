// One thin function per native command: the named arguments go through unchanged and the
// bridge's promise comes back unchanged (it rejects with the command's error text).
import { invoke, listen, type UnlistenFn } from "../native";
import type {
  AppSettings,
  LoginState,
  SaveReportFileRequest,
  SaveResult,
  SaveScreenshotFileRequest,
  ScrollTarget,
  TimesheetCapture,
} from "./types";

export const LOGIN_STATE_EVENT = "crowdworks-login-state";

export const loadSettings = () => invoke<AppSettings>("load_settings");

export const saveSettings = (settings: AppSettings) => invoke<null>("save_settings", { settings });

export const saveReportFile = (request: SaveReportFileRequest) =>
  invoke<SaveResult>("save_report_file", { ...request });

export const saveScreenshotFile = (request: SaveScreenshotFileRequest) =>
  invoke<string>("save_screenshot_file", { ...request });

export const openCrowdworksLogin = () => invoke<null>("open_crowdworks_login");

export const openCrowdworksTimesheets = (visible: boolean) =>
  invoke<null>("open_crowdworks_timesheets", { visible });

export const showCrowdworksBrowser = () => invoke<null>("show_crowdworks_browser");

export const closeCrowdworksBrowser = () => invoke<null>("close_crowdworks_browser");

export const getLoginState = () => invoke<LoginState>("get_login_state");

export const captureTimesheetHtml = () => invoke<TimesheetCapture>("capture_timesheet_html");

export const selectTimesheetOption = (selectIndex: number, optionValue: string) =>
  invoke<null>("select_timesheet_option", { selectIndex, optionValue });

export const clickCrowdworksLogin = () => invoke<null>("click_crowdworks_login");

export const captureCrowdworksScreenshot = () => invoke<string>("capture_crowdworks_screenshot");

export const scrollCrowdworksPage = (target: ScrollTarget) =>
  invoke<boolean>("scroll_crowdworks_page", { target });

/** Calls the handler with the payload of every "crowdworks-login-state" event. */
export const onLoginStateChange = (handler: (state: LoginState) => void): Promise<UnlistenFn> =>
  listen<LoginState>(LOGIN_STATE_EVENT, (event) => handler(event.payload));
