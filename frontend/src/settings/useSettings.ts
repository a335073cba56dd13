import { useCallback, useEffect, useRef, useState } from "react";
import { loadSettings, saveSettings } from "../api/commands";
import type { AppSettings } from "../api/types";

export type LoadStatus = "loading" | "ready" | "error";
export type SaveStatus = "saved" | "saving" | "error";

export interface SavePatchOptions {
  /** A silent save leaves `saveStatus` alone; only `true` counts. */
  silent?: boolean;
}

export type SavePatch = (patch: Partial<AppSettings>, options?: SavePatchOptions) => Promise<void>;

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
 * Loads the settings once when the calling screen mounts and saves partial changes through a
 * chain of its own, so that saves of one screen never overlap and each one reads what the
 * previous one wrote.
 */
export function useSettings(): SettingsStore {
  const [settings, setSettings] = useState<AppSettings | null>(null);
  const [status, setStatus] = useState<LoadStatus>("loading");
  const [saveStatus, setSaveStatus] = useState<SaveStatus>("saved");
  const loadRef = useRef<Promise<AppSettings> | null>(null);
  const chainRef = useRef<Promise<void>>(Promise.resolve());

  useEffect(() => {
    // The load is started once per mounted screen, even when the effect runs twice.
    loadRef.current ??= loadSettings();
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
  }, []);

  const savePatch = useCallback<SavePatch>((patch, options) => {
    const silent = options?.silent === true;
    const step = chainRef.current.then(async () => {
      if (!silent) setSaveStatus("saving");
      try {
        const stored = await loadSettings();
        const merged: AppSettings = { ...stored, ...patch };
        await saveSettings(merged);
        setSettings(merged);
        if (!silent) setSaveStatus("saved");
      } catch {
        // The failure is shown through saveStatus; the copy stays as it was.
        if (!silent) setSaveStatus("error");
      }
    });
    chainRef.current = step;
    return step;
  }, []);

  return { settings, status, saveStatus, savePatch };
}
