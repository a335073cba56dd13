import { useEffect, useRef, useState, type Dispatch, type SetStateAction } from "react";
import type { AppSettings } from "../api/types";

/**
 * A screen's draft, seeded once from the first loaded settings. Later replacements of the
 * settings (after saves) never touch it. `pick` must not change between renders.
 */
export function useSettingsDraft<T>(
  settings: AppSettings | null,
  pick: (settings: AppSettings) => T,
): [T | null, Dispatch<SetStateAction<T | null>>] {
  const [draft, setDraft] = useState<T | null>(null);
  const seededRef = useRef(false);

  useEffect(() => {
    if (seededRef.current || settings === null || draft !== null) return;
    seededRef.current = true;
    setDraft(pick(settings));
  }, [settings, draft, pick]);

  return [draft, setDraft];
}
