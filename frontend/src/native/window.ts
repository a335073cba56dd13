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
   * the default, the window is destroyed.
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

const currentWindow: CurrentWindow = {
  onCloseRequested(handler) {
    return listen<null>(CLOSE_REQUESTED_EVENT, () => {
      const event = makeCloseRequestedEvent();
      void (async () => {
        await handler(event);
        if (!event.isDefaultPrevented()) {
          await currentWindow.destroy();
        }
      })();
    });
  },
  destroy: () => invoke<null>("plugin:window|destroy").then(() => undefined),
  close: () => invoke<null>("plugin:window|close").then(() => undefined),
};

export function getCurrentWindow(): CurrentWindow {
  return currentWindow;
}
