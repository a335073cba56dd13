import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createFakeWindow, type FakeWindow } from "../test/fakeWindow";
import { deferred } from "../test/settingsBackend";
import { installCloseGuard, type CloseOutcome } from "./closeGuard";

const native = vi.hoisted(() => ({ window: null as unknown }));
vi.mock("../native", () => ({ getCurrentWindow: () => native.window }));

let win: FakeWindow;
let consoleError: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  win = createFakeWindow();
  native.window = win.asWindow();
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  consoleError.mockRestore();
});

describe("installCloseGuard", () => {
  it("holds the close back until the work is done, then destroys the window", async () => {
    const work = deferred();
    await installCloseGuard(() => work.promise);

    const closing = win.requestClose();
    await new Promise((settle) => setTimeout(settle, 0));
    expect(win.destroy).not.toHaveBeenCalled();

    work.resolve();
    const { prevented } = await closing;
    expect(prevented).toBe(true);
    expect(win.destroy).toHaveBeenCalledTimes(1);
    expect(win.close).not.toHaveBeenCalled();
    expect(consoleError).not.toHaveBeenCalled();
  });

  it("keeps the window open when the work asks to stay, and guards the next close", async () => {
    const work = vi.fn(async (): Promise<CloseOutcome> => "stay");
    await installCloseGuard(work);

    const { prevented } = await win.requestClose();
    expect(prevented).toBe(true);
    expect(win.destroy).not.toHaveBeenCalled();
    expect(win.close).not.toHaveBeenCalled();
    expect(win.handlers.size).toBe(1);

    work.mockResolvedValueOnce("close");
    await win.requestClose();
    expect(work).toHaveBeenCalledTimes(2);
    expect(win.destroy).toHaveBeenCalledTimes(1);
  });

  it("still destroys the window when the work fails, and says so on the console", async () => {
    const failure = new Error("disk full");
    await installCloseGuard(() => Promise.reject(failure));

    await win.requestClose();
    expect(consoleError).toHaveBeenCalledWith("close: pending work failed before exit", failure);
    expect(win.destroy).toHaveBeenCalledTimes(1);
    expect(win.close).not.toHaveBeenCalled();
  });

  it("falls back to a normal close after removing itself when destroying fails", async () => {
    win.destroy.mockRejectedValueOnce("window gone");
    const order: string[] = [];
    win.unlisten.mockImplementation((handler) => {
      order.push("unlisten");
      win.handlers.delete(handler);
    });
    win.close.mockImplementation(async () => {
      // A close request with the guard already removed reaches no listener.
      order.push(`close with ${win.handlers.size} listeners`);
    });
    await installCloseGuard(async () => {});

    await win.requestClose();
    expect(consoleError).toHaveBeenCalledWith(
      "close: window.destroy failed, falling back to close",
      "window gone",
    );
    expect(order).toEqual(["unlisten", "close with 0 listeners"]);
  });

  it("resolves to a function that removes its listener", async () => {
    const unlisten = await installCloseGuard(async () => {});
    expect(win.handlers.size).toBe(1);
    unlisten();
    expect(win.handlers.size).toBe(0);
  });
});
