import { vi } from "vitest";
import type { AppSettings } from "../api/types";

export function makeSettings(overrides: Partial<AppSettings> = {}): AppSettings {
  return {
    projectKeywords: [],
    selectedProjectKeyword: "",
    commonTemplate: "",
    outputFolder: "/home/user/Documents",
    filenameFormat: "YYYY-MM-DD_日報.txt",
    detailsDraft: "",
    showFetchWindow: true,
    saveScreenshots: false,
    screenshotFolder: "",
    screenshotFilenameFormat: "YYYY-MM-DD",
    ...overrides,
  };
}

interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (error: unknown) => void;
}

export function deferred<T = void>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/**
 * An in-memory settings file behind fakes of "load_settings" and "save_settings". Writes can be
 * held back (`holdSaves`) and released one by one, and either command can be made to fail.
 */
export function createSettingsBackend(initial: AppSettings = makeSettings()) {
  const backend = {
    stored: initial,
    failLoad: false,
    failSave: false,
    holdSaves: false,
    heldSaves: [] as Deferred<void>[],
    loadSettings: vi.fn(async (): Promise<AppSettings> => {
      if (backend.failLoad) throw "unknown path";
      return { ...backend.stored, projectKeywords: [...backend.stored.projectKeywords] };
    }),
    saveSettings: vi.fn(async (settings: AppSettings): Promise<null> => {
      if (backend.holdSaves) {
        const held = deferred();
        backend.heldSaves.push(held);
        await held.promise;
      }
      if (backend.failSave) throw "write failed";
      backend.stored = settings;
      return null;
    }),
    /** Lets the oldest held write go on. */
    releaseSave() {
      const held = backend.heldSaves.shift();
      if (!held) throw new Error("no save is held");
      held.resolve();
    },
  };
  return backend;
}

export type SettingsBackend = ReturnType<typeof createSettingsBackend>;
