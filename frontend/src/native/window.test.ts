import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deferred } from "../test/settingsBackend";
import type { EventHandler, NativeBridge } from "./bridge";
import type { CloseRequestedEvent, CurrentWindow } from "./window";

type CloseHandler = (event: CloseRequestedEvent) => void | Promise<void>;

/**
 * The bridge as the native side injects it: listeners by id, delivered in one loop the way its
 * `__deliver` does, and every command call recorded.
 */
function installBridge() {
  const listeners = new Map<number, { event: string; handler: EventHandler }>();
  let nextId = 1;
  const invoke = vi.fn(async (command: string, _args?: Record<string, unknown>) => {
    if (command === "plugin:event|listen") return nextId;
    return null;
  });
  const bridge: NativeBridge = {
    core: { invoke },
    event: {
      on(event, handler) {
        const id = nextId++;
        listeners.set(id, { event, handler });
        return id;
      },
      off(id) {
        listeners.delete(id);
      },
    },
  };
  window.__NATIVE_BRIDGE__ = bridge;
  return {
    invoke,
    /** Hands a close request to every listener of the page. */
    requestClose(payload: unknown) {
      for (const listener of Array.from(listeners.values())) {
        if (listener.event === "window:close-requested") listener.handler(listener.event, payload);
      }
    },
    /** The page's calls other than its listener registrations, in order. */
    calls() {
      return invoke.mock.calls
        .filter(([command]) => command !== "plugin:event|listen")
        .map(([command, args]) => ({ command, args }));
    },
  };
}

/** Lets every pending promise callback run. */
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

const keeps: CloseHandler = (event) => event.preventDefault();

let bridge: ReturnType<typeof installBridge>;
let currentWindow: CurrentWindow;
let consoleError: ReturnType<typeof vi.spyOn>;

beforeEach(async () => {
  // The page interface keeps what it knows of the window's close for the page's lifetime: each
  // test gets a fresh copy, as a fresh page would.
  vi.resetModules();
  bridge = installBridge();
  currentWindow = (await import("./window")).getCurrentWindow();
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  consoleError.mockRestore();
  delete window.__NATIVE_BRIDGE__;
});

describe("onCloseRequested", () => {
  it("tells the native side that the window stays once every handler of a request is done", async () => {
    const first = deferred();
    const second = deferred();
    await currentWindow.onCloseRequested(async (event) => {
      event.preventDefault();
      await first.promise;
    });
    await currentWindow.onCloseRequested(async (event) => {
      event.preventDefault();
      await second.promise;
    });

    bridge.requestClose({ request: 7 });
    second.resolve();
    await settle();
    expect(bridge.calls()).toEqual([]);

    first.resolve();
    await settle();
    expect(bridge.calls()).toEqual([
      { command: "plugin:window|decline_close", args: { request: 7 } },
    ]);
  });

  it("answers each request by its own number", async () => {
    const held = deferred();
    let calls = 0;
    await currentWindow.onCloseRequested(async (event) => {
      event.preventDefault();
      calls += 1;
      if (calls === 1) await held.promise;
    });

    bridge.requestClose({ request: 3 });
    bridge.requestClose({ request: 4 });
    await settle();
    expect(bridge.calls()).toEqual([
      { command: "plugin:window|decline_close", args: { request: 4 } },
    ]);

    held.resolve();
    await settle();
    expect(bridge.calls()).toEqual([
      { command: "plugin:window|decline_close", args: { request: 4 } },
      { command: "plugin:window|decline_close", args: { request: 3 } },
    ]);
  });

  it.each<{ name: string; handlers: CloseHandler[]; calls: string[] }>([
    {
      name: "every handler keeps the window",
      handlers: [keeps, keeps],
      calls: ["decline_close"],
    },
    {
      name: "a handler lets the window go",
      handlers: [keeps, () => {}],
      calls: ["destroy"],
    },
    {
      name: "a handler destroys the window itself",
      handlers: [
        keeps,
        async (event) => {
          event.preventDefault();
          await currentWindow.destroy();
        },
      ],
      calls: ["destroy"],
    },
  ])("when $name, answers with $calls", async ({ handlers, calls }) => {
    for (const handler of handlers) await currentWindow.onCloseRequested(handler);

    bridge.requestClose({ request: 1 });
    await settle();
    expect(bridge.calls().map(({ command }) => command)).toEqual(
      calls.map((operation) => `plugin:window|${operation}`),
    );
    expect(consoleError).not.toHaveBeenCalled();
  });

  it.each([null, {}, { request: "1" }, { request: -1 }, { request: 1.5 }])(
    "answers nothing for a request without a number (%j)",
    async (payload) => {
      await currentWindow.onCloseRequested(keeps);
      bridge.requestClose(payload);
      await settle();
      expect(bridge.calls()).toEqual([]);
    },
  );

  it("writes nothing on the console when the native side cannot be told", async () => {
    bridge.invoke.mockImplementation(async (command) => {
      if (command === "plugin:event|listen") return 1;
      throw "window gone";
    });
    await currentWindow.onCloseRequested(keeps);
    bridge.requestClose({ request: 2 });
    await settle();
    expect(bridge.calls().map(({ command }) => command)).toEqual(["plugin:window|decline_close"]);
    expect(consoleError).not.toHaveBeenCalled();
  });
});
