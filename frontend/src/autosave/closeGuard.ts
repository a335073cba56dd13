import { getCurrentWindow, type UnlistenFn } from "../native";

/**
 * Guards the current window's close: the close is held back until `work` has finished, then
 * the window is destroyed. If destroying fails, the guard removes itself and asks for a normal
 * close instead. The close is never cancelled. Resolves to the listener's unlisten function.
 */
export async function installCloseGuard(work: () => Promise<void>): Promise<UnlistenFn> {
  const appWindow = getCurrentWindow();
  let unlisten: UnlistenFn | null = null;
  unlisten = await appWindow.onCloseRequested(async (event) => {
    event.preventDefault();
    try {
      await work();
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
