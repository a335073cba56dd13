import { useCallback, useEffect, useLayoutEffect, useMemo, useRef } from "react";
import type { SaveStatus } from "../settings/useSettings";
import { installCloseGuard } from "./closeGuard";

/** Pause after the last change before a dirty draft is saved. */
export const AUTOSAVE_DELAY_MS = 800;

export type AutosaveStatus = "saving" | "error" | "dirty" | "saved";

export interface AutosaveOptions<T> {
  /** The current draft; only its changes matter. */
  draft: T;
  /** The draft differs from what the store holds. */
  dirty: boolean;
  /** Saves the draft. */
  save: () => Promise<void>;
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

/**
 * Saves a draft a short pause after it last changed, at once on blur, on unmount and before
 * the window closes; never while an input-method composition is open.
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

  useLayoutEffect(() => {
    latest.current = { dirty, save, delayMs };
  });

  const clearTimer = useCallback(() => {
    if (timerRef.current !== null) {
      clearTimeout(timerRef.current);
      timerRef.current = null;
    }
  }, []);

  const debounce = useCallback(() => {
    clearTimer();
    if (!latest.current.dirty || composingRef.current) return;
    timerRef.current = setTimeout(() => {
      timerRef.current = null;
      if (latest.current.dirty && !composingRef.current) void latest.current.save();
    }, latest.current.delayMs);
  }, [clearTimer]);

  const flush = useCallback(async () => {
    clearTimer();
    if (!latest.current.dirty || composingRef.current) return;
    await latest.current.save();
  }, [clearTimer]);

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
    installCloseGuard(flush).then(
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
  }, [flush]);

  const fieldProps = useMemo<AutosaveFieldProps>(
    () => ({
      onBlur: () => {
        void flush();
      },
      onCompositionStart: () => {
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
