import { useCallback, useEffect, useLayoutEffect, useMemo, useRef } from "react";
import type { SaveStatus } from "../settings/useSettings";
import { installCloseGuard, type CloseOutcome } from "./closeGuard";

/** Pause after the last change before a dirty draft is saved. */
export const AUTOSAVE_DELAY_MS = 800;

export type AutosaveStatus = "saving" | "error" | "dirty" | "saved";

export interface AutosaveOptions<T> {
  /** The current draft; only its changes matter. */
  draft: T;
  /** The draft differs from what the store holds. */
  dirty: boolean;
  /** Saves the draft; resolves to false when the save failed. */
  save: () => Promise<boolean>;
  delayMs?: number;
}

export interface AutosaveFieldOptions<T> extends AutosaveOptions<T> {
  saveStatus: SaveStatus;
}

/** Spread onto every autosaved input or text area. */
export interface AutosaveFieldProps {
  onBlur: () => void;
  onCompositionStart: () => void;
  onCompositionEnd: () => void;
}

export interface Autosave {
  fieldProps: AutosaveFieldProps;
  /** Saves at once when dirty and no composition is open; resolves when that save is done. */
  flush: () => Promise<void>;
}

export interface AutosaveStatusLineState {
  status: AutosaveStatus;
  onRetry: () => void;
}

export interface AutosaveField {
  fieldProps: AutosaveFieldProps;
  statusLine: AutosaveStatusLineState;
}

export function deriveAutosaveStatus(saveStatus: SaveStatus, dirty: boolean): AutosaveStatus {
  if (saveStatus === "saving") return "saving";
  if (saveStatus === "error") return "error";
  return dirty ? "dirty" : "saved";
}

interface PendingSave {
  dirty: boolean;
  save: () => Promise<boolean>;
}

/**
 * Saves a draft a short pause after it last changed, at once on blur and on unmount; never
 * while an input-method composition is open. A close of the window waits for the save of the
 * draft; during a composition it saves the draft as it stood when the composition began, so
 * that what was committed is kept and the half-composed text is not. When that save fails the
 * window stays open once, with the failure on the status line; the next close goes through.
 */
export function useAutosave<T>({
  draft,
  dirty,
  save,
  delayMs = AUTOSAVE_DELAY_MS,
}: AutosaveOptions<T>): Autosave {
  const latest = useRef({ dirty, save, delayMs });
  const timerRef = useRef<ReturnType<typeof setTimeout> | null>(null);
  const composingRef = useRef(false);
  // The draft's save as it stood when the open composition began.
  const committedRef = useRef<PendingSave>({ dirty, save });
  // A close was held back because its save failed; the next close does not try again.
  const closeHeldRef = useRef(false);

  useLayoutEffect(() => {
    latest.current = { dirty, save, delayMs };
  });

  const clearTimer = useCallback(() => {
    if (timerRef.current !== null) {
      clearTimeout(timerRef.current);
      timerRef.current = null;
    }
  }, []);

  const runSave = useCallback(async (pending: PendingSave) => {
    const stored = await pending.save();
    if (stored) closeHeldRef.current = false;
    return stored;
  }, []);

  const debounce = useCallback(() => {
    clearTimer();
    if (!latest.current.dirty || composingRef.current) return;
    timerRef.current = setTimeout(() => {
      timerRef.current = null;
      if (latest.current.dirty && !composingRef.current) void runSave(latest.current);
    }, latest.current.delayMs);
  }, [clearTimer, runSave]);

  const flush = useCallback(async () => {
    clearTimer();
    if (!latest.current.dirty || composingRef.current) return;
    await runSave(latest.current);
  }, [clearTimer, runSave]);

  const saveBeforeClose = useCallback(async (): Promise<CloseOutcome> => {
    clearTimer();
    if (closeHeldRef.current) return "close";
    const pending = composingRef.current ? committedRef.current : latest.current;
    if (!pending.dirty || (await runSave(pending))) return "close";
    closeHeldRef.current = true;
    return "stay";
  }, [clearTimer, runSave]);

  useEffect(() => {
    debounce();
  }, [draft, dirty, debounce]);

  // Leaving the screen saves what is pending.
  useEffect(
    () => () => {
      void flush();
    },
    [flush],
  );

  // While mounted, a close of the window waits for the pending save.
  useEffect(() => {
    let active = true;
    let unlisten: (() => void) | null = null;
    installCloseGuard(saveBeforeClose).then(
      (remove) => {
        if (active) unlisten = remove;
        else remove();
      },
      () => {
        // Without a registration the screen simply has no guard.
      },
    );
    return () => {
      active = false;
      unlisten?.();
    };
  }, [saveBeforeClose]);

  const fieldProps = useMemo<AutosaveFieldProps>(
    () => ({
      onBlur: () => {
        void flush();
      },
      onCompositionStart: () => {
        if (!composingRef.current) {
          committedRef.current = { dirty: latest.current.dirty, save: latest.current.save };
        }
        composingRef.current = true;
        clearTimer();
      },
      onCompositionEnd: () => {
        composingRef.current = false;
        debounce();
      },
    }),
    [flush, clearTimer, debounce],
  );

  return { fieldProps, flush };
}

/** `useAutosave` plus the state of the screen's autosave status line. */
export function useAutosaveField<T>({
  saveStatus,
  ...options
}: AutosaveFieldOptions<T>): AutosaveField {
  const { fieldProps, flush } = useAutosave(options);
  const onRetry = useCallback(() => {
    void flush();
  }, [flush]);
  return {
    fieldProps,
    statusLine: { status: deriveAutosaveStatus(saveStatus, options.dirty), onRetry },
  };
}
