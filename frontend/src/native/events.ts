import { invoke, nativeBridge } from "./bridge";

export interface NativeEvent<T> {
  event: string;
  payload: T;
}

export type UnlistenFn = () => void;

/**
 * Listens to a native event from any sender. The native side is told about the
 * listener so that it knows which pages wait for which events (the window's close
 * request depends on that). Resolves to a function that ends the subscription.
 */
export async function listen<T>(
  event: string,
  handler: (event: NativeEvent<T>) => void,
): Promise<UnlistenFn> {
  const bridge = nativeBridge();
  const localId = bridge.event.on(event, (name, payload) => {
    handler({ event: name, payload: payload as T });
  });
  let nativeId: number;
  try {
    nativeId = await invoke<number>("plugin:event|listen", { event });
  } catch (error) {
    bridge.event.off(localId);
    throw error;
  }
  let active = true;
  return () => {
    if (!active) return;
    active = false;
    bridge.event.off(localId);
    void invoke("plugin:event|unlisten", { event, id: nativeId }).catch(() => undefined);
  };
}
