import { useCallback, useContext, useEffect, useRef, useState } from "react";
import { loadSettings, saveSettings } from "../api/commands";
import type { AppSettings } from "../api/types";
import { createSettingsQueue, SettingsQueueContext } from "./settingsQueue";

export type LoadStatus = "loading" | "ready" | "error";
export type SaveStatus = "saved" | "saving" | "error";

export interface SavePatchOptions {
  /** A silent save leaves `saveStatus` alone; only `true` counts. */
  silent?: boolean;
}

/** Resolves to true when the patch was stored, false when reading or writing failed. */
export type SavePatch = (
  patch: Partial<AppSettings>,
  options?: SavePatchOptions,
) => Promise<boolean>;

export interface SettingsStore {
  /** This screen's own copy; null until the first load succeeds. */
  settings: AppSettings | null;
  status: LoadStatus;
  /** State of the latest non-silent save. */
  saveStatus: SaveStatus;
  /** Re-reads the stored settings, merges the patch in and writes the whole record. Never rejects. */
  savePatch: SavePatch;
}

/**
 * Loads the settings once when the calling screen mounts and saves partial changes. Loads and
 * saves go through the settings queue (the shared one when there is a provider), so that
 * saves never overlap, each one reads what the previous one wrote, and a screen's first load
 * sees what the screens before it saved.
 */
export function useSettings(): SettingsStore {
  const [settings, setSettings] = useState<AppSettings | null>(null);
  const [status, setStatus] = useState<LoadStatus>("loading");
  const [saveStatus, setSaveStatus] = useState<SaveStatus>("saved");
  const loadRef = useRef<Promise<AppSettings> | null>(null);
  const sharedQueue = useContext(SettingsQueueContext);
  const [ownQueue] = useState(createSettingsQueue);
  const queue = sharedQueue ?? ownQueue;

  useEffect(() => {
    // The load is started once per mounted screen, even when the effect runs twice.
    loadRef.current ??= queue.run(loadSettings);
    let active = true;
    loadRef.current.then(
      (loaded) => {
        if (!active) return;
        setSettings(loaded);
        setStatus("ready");
      },
      () => {
        if (active) setStatus("error");
      },
    );
    return () => {
      active = false;
    };
  }, [queue]);

  const savePatch = useCallback<SavePatch>(
    (patch, options) => {
      const silent = options?.silent === true;
      return queue.run(async () => {
        if (!silent) setSaveStatus("saving");
        try {
          const stored = await loadSettings();
          const merged: AppSettings = { ...stored, ...patch };
          await saveSettings(merged);
          setSettings(merged);
          if (!silent) setSaveStatus("saved");
          return true;
        } catch {
          // The failure is shown through saveStatus; the copy stays as it was.
          if (!silent) setSaveStatus("error");
          return false;
        }
      });
    },
    [queue],
  );

  return { settings, status, saveStatus, savePatch };
}
