import { createContext } from "react";

/**
 * Runs the reads and writes of the settings file one after the other: each step starts when
 * every step queued before it has settled, whether that one succeeded or not.
 */
export interface SettingsQueue {
  run<T>(step: () => Promise<T>): Promise<T>;
}

export function createSettingsQueue(): SettingsQueue {
  let tail: Promise<unknown> = Promise.resolve();
  return {
    run(step) {
      const result = tail.then(step);
      tail = result.then(
        () => undefined,
        () => undefined,
      );
      return result;
    },
  };
}

/**
 * The queue shared by every screen below a `SettingsQueueProvider`. Without a provider each
 * settings store keeps a queue of its own.
 */
export const SettingsQueueContext = createContext<SettingsQueue | null>(null);
