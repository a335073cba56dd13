import { getCurrentWindow, type UnlistenFn } from "../native";

/** What the guarded work asks of a close: let the window go, or keep it open this time. */
export type CloseOutcome = "close" | "stay";

/**
 * Guards the current window's close: the close is held back until `work` has finished, then
 * the window is destroyed, unless the work answered "stay" (it has told the user why). If
 * destroying fails, the guard removes itself and asks for a normal close instead. Resolves to
 * the listener's unlisten function.
 */
export async function installCloseGuard(
  work: () => Promise<CloseOutcome | void>,
): Promise<UnlistenFn> {
  const appWindow = getCurrentWindow();
  let unlisten: UnlistenFn | null = null;
  unlisten = await appWindow.onCloseRequested(async (event) => {
    event.preventDefault();
    try {
      if ((await work()) === "stay") return;
    } catch (error) {
      console.error("close: pending work failed before exit", error);
    }
    try {
      await appWindow.destroy();
    } catch (error) {
      console.error("close: window.destroy failed, falling back to close", error);
      unlisten?.();
      await appWindow.close();
    }
  });
  return unlisten;
}
