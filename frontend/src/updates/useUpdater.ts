import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { checkForUpdate, errorMessage, installUpdate, type AvailableUpdate } from "./updater";

export type UpdateStateWord =
  "idle" | "checking" | "upToDate" | "available" | "installing" | "failed" | "dismissed";

export interface UpdateState {
  state: UpdateStateWord;
  version: string | null;
  notes: string | null;
  error: string | null;
  check: () => Promise<void>;
  install: () => Promise<void>;
  dismiss: () => void;
}

export interface UpdaterOptions {
  /** Runs one check when the component first mounts. */
  checkOnMount: boolean;
}

type UpdateFields = Pick<UpdateState, "state" | "version" | "notes" | "error">;

const INITIAL: UpdateFields = { state: "idle", version: null, notes: null, error: null };

export function useUpdater({ checkOnMount }: UpdaterOptions): UpdateState {
  const [fields, setFields] = useState<UpdateFields>(INITIAL);
  const updateRef = useRef<AvailableUpdate | null>(null);
  const checkedOnMountRef = useRef(false);

  const check = useCallback(async () => {
    setFields((current) => ({ ...current, state: "checking", error: null }));
    try {
      const update = await checkForUpdate();
      updateRef.current = update;
      setFields((current) =>
        update === null
          ? { ...current, state: "upToDate", version: null, notes: null }
          : { ...current, state: "available", version: update.version, notes: update.notes },
      );
    } catch (error) {
      updateRef.current = null;
      setFields((current) => ({ ...current, state: "failed", error: errorMessage(error) }));
    }
  }, []);

  const install = useCallback(async () => {
    const update = updateRef.current;
    if (update === null) return;
    setFields((current) => ({ ...current, state: "installing", error: null }));
    try {
      // On success the process restarts and nothing here runs again.
      await installUpdate(update);
    } catch (error) {
      setFields((current) => ({ ...current, state: "available", error: errorMessage(error) }));
    }
  }, []);

  const dismiss = useCallback(() => {
    setFields((current) => ({ ...current, state: "dismissed" }));
  }, []);

  useEffect(() => {
    // Strict mode runs effects twice in development; the guard keeps it to one check.
    if (!checkOnMount || checkedOnMountRef.current) return;
    checkedOnMountRef.current = true;
    void check();
  }, [checkOnMount, check]);

  return useMemo(() => ({ ...fields, check, install, dismiss }), [fields, check, install, dismiss]);
}
