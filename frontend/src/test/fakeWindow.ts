import { vi } from "vitest";
import type { CloseRequestedEvent, CurrentWindow } from "../native";

type CloseHandler = (event: CloseRequestedEvent) => void | Promise<void>;

/**
 * A stand-in for the current window: records close-request listeners and lets a test play a
 * close request through them the way the page interface does.
 */
export function createFakeWindow() {
  const handlers = new Set<CloseHandler>();
  const fake = {
    handlers,
    destroy: vi.fn(async () => {}),
    close: vi.fn(async () => {}),
    unlisten: vi.fn((handler: CloseHandler) => {
      handlers.delete(handler);
    }),
    onCloseRequested: vi.fn(async (handler: CloseHandler) => {
      handlers.add(handler);
      return () => fake.unlisten(handler);
    }),
    /** Calls every listener like the page interface; destroys when none prevented. */
    async requestClose(): Promise<{ prevented: boolean }> {
      let prevented = false;
      const event: CloseRequestedEvent = {
        preventDefault: () => {
          prevented = true;
        },
        isDefaultPrevented: () => prevented,
      };
      await Promise.all([...handlers].map((handler) => handler(event)));
      return { prevented };
    },
    asWindow(): CurrentWindow {
      return { onCloseRequested: fake.onCloseRequested, destroy: fake.destroy, close: fake.close };
    },
  };
  return fake;
}

export type FakeWindow = ReturnType<typeof createFakeWindow>;
