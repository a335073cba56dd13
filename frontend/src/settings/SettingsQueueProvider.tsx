import { useState, type ReactNode } from "react";
import { createSettingsQueue, SettingsQueueContext } from "./settingsQueue";

/**
 * One queue of settings reads and writes for all screens: a screen's first load then starts
 * only after the saves that the screen before it left running, so it shows their result.
 */
export function SettingsQueueProvider({ children }: { children: ReactNode }) {
  const [queue] = useState(createSettingsQueue);
  return <SettingsQueueContext.Provider value={queue}>{children}</SettingsQueueContext.Provider>;
}
