// The page-side transport that the native side injects into every page at document start.
// Everything else in this folder is built on these few primitives.

export type EventHandler = (event: string, payload: unknown) => void;

export interface NativeBridge {
  core: {
    /** Calls a native command; rejects with the command's error text. */
    invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  };
  event: {
    /** Registers a page-side handler for an event name; returns its id. */
    on(event: string, handler: EventHandler): number;
    /** Removes a page-side handler by id. */
    off(id: number): void;
  };
}

declare global {
  interface Window {
    __NATIVE_BRIDGE__?: NativeBridge;
  }
}

export function nativeBridge(): NativeBridge {
  const bridge = window.__NATIVE_BRIDGE__;
  if (!bridge) {
    throw new Error("native bridge is not available in this page");
  }
  return bridge;
}

/** Invokes a native command with named arguments. The promise is the bridge's own. */
export function invoke<T>(command: string, args?: Record<string, unknown>): Promise<T> {
  return nativeBridge().core.invoke(command, args ?? {}) as Promise<T>;
}
