import { checkUpdate, downloadAndInstallUpdate, relaunch } from "../native";

/** An update that a check found. */
export interface AvailableUpdate {
  version: string;
  /** Release notes, or null when the update carries none. */
  notes: string | null;
  downloadAndInstall: () => Promise<void>;
}

/** Asks the updater for a newer version; null when there is none. Rejections pass through. */
export async function checkForUpdate(): Promise<AvailableUpdate | null> {
  const update = await checkUpdate();
  if (update === null) return null;
  return {
    version: update.version,
    notes: update.notes ?? null,
    downloadAndInstall: () => downloadAndInstallUpdate(update.rid),
  };
}

/** Downloads and installs the update, then restarts the application. */
export async function installUpdate(update: AvailableUpdate): Promise<void> {
  await update.downloadAndInstall();
  await relaunch();
}

/** The message of an error object; anything else (a plugin's error text) as text. */
export function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
