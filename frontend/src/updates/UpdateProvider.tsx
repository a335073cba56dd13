import type { ReactNode } from "react";
import { UpdateContext } from "./updateContext";
import { useUpdater } from "./useUpdater";

/** Holds the one update state of the page and checks for an update once at start. */
export function UpdateProvider({ children }: { children: ReactNode }) {
  const update = useUpdater({ checkOnMount: true });
  return <UpdateContext.Provider value={update}>{children}</UpdateContext.Provider>;
}
