import { invoke } from "./bridge";
import { listen, type UnlistenFn } from "./events";

/** Event name under which the native side delivers a close request of the page's own window. */
export const CLOSE_REQUESTED_EVENT = "window:close-requested";

export interface CloseRequestedEvent {
  preventDefault(): void;
  isDefaultPrevented(): boolean;
}

export interface CurrentWindow {
  /**
   * Registers a close-request listener. While at least one is registered, a close of the
   * window is handed to the listeners instead; when a handler finishes without preventing
   * the default, the window is destroyed. Once every handler of a request has finished (or
   * thrown) and the window is still there, the native side is told that the page keeps it.
   */
  onCloseRequested(
    handler: (event: CloseRequestedEvent) => void | Promise<void>,
  ): Promise<UnlistenFn>;
  /** Removes the window at once, without a close request. */
  destroy(): Promise<void>;
  /** Makes a normal close request, which goes to the registered listeners again. */
  close(): Promise<void>;
}

function makeCloseRequestedEvent(): CloseRequestedEvent {
  let prevented = false;
  return {
    preventDefault: () => {
      prevented = true;
    },
    isDefaultPrevented: () => prevented,
  };
}

/** What the native side sends with a close request: the number that the page's answer names. */
interface CloseRequestPayload {
  request?: unknown;
}

function requestNumber(payload: CloseRequestPayload | null): number | null {
  const request = payload?.request;
  return typeof request === "number" && Number.isSafeInteger(request) && request >= 0
    ? request
    : null;
}

// The close requests whose handlers are still running, with how many are. The native side
// hands a request to every listener in one go, so every handler of a request is counted before
// the first of them can finish.
const runningHandlers = new Map<number, number>();
// Set once this page interface has destroyed the window: nothing is answered after that.
let windowDestroyed = false;

function handlerStarted(request: number) {
  runningHandlers.set(request, (runningHandlers.get(request) ?? 0) + 1);
}

/** Once the last handler of `request` has finished, tells the native side that the window stays. */
function handlerFinished(request: number) {
  const left = (runningHandlers.get(request) ?? 1) - 1;
  if (left > 0) {
    runningHandlers.set(request, left);
    return;
  }
  runningHandlers.delete(request);
  if (windowDestroyed) return;
  // A page that can no longer reach the native side has nobody left to tell; the console is
  // kept for the close guard's own two lines.
  invoke<null>("plugin:window|decline_close", { request }).catch(() => undefined);
}

const currentWindow: CurrentWindow = {
  onCloseRequested(handler) {
    return listen<CloseRequestPayload | null>(CLOSE_REQUESTED_EVENT, ({ payload }) => {
      const request = requestNumber(payload);
      if (request !== null) handlerStarted(request);
      const event = makeCloseRequestedEvent();
      void (async () => {
        try {
          await handler(event);
          if (!event.isDefaultPrevented()) {
            await currentWindow.destroy();
          }
        } finally {
          // A handler that fails keeps the window too; its failure goes on as it is.
          if (request !== null) handlerFinished(request);
        }
      })();
    });
  },
  destroy: () =>
    invoke<null>("plugin:window|destroy").then(() => {
      windowDestroyed = true;
    }),
  close: () => invoke<null>("plugin:window|close").then(() => undefined),
};

export function getCurrentWindow(): CurrentWindow {
  return currentWindow;
}
