import { invoke } from "./bridge";

// Page interfaces of the framework's own services and of the plugin services.

/** The application's package version. */
export function getVersion(): Promise<string> {
  return invoke<string>("plugin:app|version");
}

/** Writes a text to the desktop clipboard. */
export function writeClipboardText(text: string): Promise<void> {
  return invoke<null>("plugin:clipboard|write_text", { text }).then(() => undefined);
}

export interface FolderDialogOptions {
  title: string;
  defaultPath?: string;
}

/** Opens the folder picker; resolves with the chosen folder, or null when cancelled. */
export function openFolderDialog(options: FolderDialogOptions): Promise<string | null> {
  return invoke<string | null>("plugin:dialog|open", {
    title: options.title,
    directory: true,
    multiple: false,
    ...(options.defaultPath ? { defaultPath: options.defaultPath } : {}),
  });
}

/** Opens a URL with the system's handler (the opener's scope decides what is allowed). */
export function openUrl(url: string): Promise<void> {
  return invoke<null>("plugin:opener|open_url", { url }).then(() => undefined);
}

/** Ends the application and starts it again. */
export function relaunch(): Promise<void> {
  return invoke<null>("plugin:process|restart").then(() => undefined);
}

export interface UpdateMetadata {
  rid: number;
  version: string;
  currentVersion: string;
  notes: string | null;
  date: string | null;
}

/** Checks the update endpoint; null when no newer version is offered. */
export function checkUpdate(): Promise<UpdateMetadata | null> {
  return invoke<UpdateMetadata | null>("plugin:updater|check");
}

/** Downloads, verifies and installs the update found by a check. */
export function downloadAndInstallUpdate(rid: number): Promise<void> {
  return invoke<null>("plugin:updater|download_and_install", { rid }).then(() => undefined);
}
