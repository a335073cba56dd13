import { createContext, useContext } from "react";
import type { UpdateState } from "./useUpdater";

export const UpdateContext = createContext<UpdateState | null>(null);

/** The update state of the nearest `UpdateProvider`. */
export function useUpdate(): UpdateState {
  const update = useContext(UpdateContext);
  if (update === null) {
    throw new Error("useUpdate must be used within an UpdateProvider");
  }
  return update;
}
