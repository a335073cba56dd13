import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { loadSettings, saveSettings } from "../api/commands";
import type { AppSettings } from "../api/types";
import { useSettings } from "../settings/useSettings";
import { useSettingsDraft } from "../settings/useSettingsDraft";
import { createFakeWindow, type FakeWindow } from "../test/fakeWindow";
import {
  createSettingsBackend,
  deferred,
  makeSettings,
  type SettingsBackend,
} from "../test/settingsBackend";
import { AutosaveStatusLine } from "./AutosaveStatusLine";
import { AUTOSAVE_DELAY_MS, useAutosaveField } from "./useAutosave";

import { advance } from "../test/timers";
vi.mock("../api/commands");
const native = vi.hoisted(() => ({ window: null as unknown }));
vi.mock("../native", () => ({ getCurrentWindow: () => native.window }));

const pickDetails = (settings: AppSettings) => settings.detailsDraft;

/** A screen with one autosaved text area, wired the way the real screens are. */
function DraftScreen() {
  const { settings, saveStatus, savePatch } = useSettings();
  const [draft, setDraft] = useSettingsDraft(settings, pickDetails);
  const dirty = settings !== null && draft !== null && draft !== settings.detailsDraft;
  const { fieldProps, statusLine } = useAutosaveField({
    draft,
    dirty,
    saveStatus,
    save: () => savePatch({ detailsDraft: draft ?? "" }),
  });
  if (draft === null) return <p>loading</p>;
  return (
    <>
      <textarea
        aria-label="details"
        value={draft}
        onChange={(event) => setDraft(event.target.value)}
        {...fieldProps}
      />
      <AutosaveStatusLine {...statusLine} />
    </>
  );
}

let backend: SettingsBackend;
let win: FakeWindow;

/** Lets pending promises settle and moves the clock on by `ms`. */
async function renderScreen() {
  const rendered = render(<DraftScreen />);
  await advance();
  return rendered;
}

const field = () => screen.getByLabelText("details");
const type = (text: string) => fireEvent.change(field(), { target: { value: text } });
const statusText = () => screen.getByRole("status").textContent;
const savedDrafts = () =>
  backend.saveSettings.mock.calls.map(([settings]) => settings.detailsDraft);

beforeEach(() => {
  vi.useFakeTimers();
  vi.clearAllMocks();
  backend = createSettingsBackend(makeSettings({ detailsDraft: "stored" }));
  vi.mocked(loadSettings).mockImplementation(backend.loadSettings);
  vi.mocked(saveSettings).mockImplementation(backend.saveSettings);
  win = createFakeWindow();
  native.window = win.asWindow();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("autosave debounce", () => {
  it("reads saved right after loading and saves nothing while clean", async () => {
    await renderScreen();
    expect(statusText()).toBe("保存しました");
    await advance(5000);
    expect(saveSettings).not.toHaveBeenCalled();
  });

  it("saves the last text once, a full delay after the last keystroke", async () => {
    await renderScreen();
    type("a");
    await advance(500);
    type("ab");
    expect(statusText()).toBe("未保存の変更があります");
    await advance(AUTOSAVE_DELAY_MS - 1);
    expect(saveSettings).not.toHaveBeenCalled();
    await advance(1);
    expect(savedDrafts()).toEqual(["ab"]);
    expect(statusText()).toBe("保存しました");
    expect(backend.stored.detailsDraft).toBe("ab");
  });

  it("shows saving during the write and dirty again when the user typed meanwhile", async () => {
    await renderScreen();
    backend.holdSaves = true;
    type("first");
    await advance(AUTOSAVE_DELAY_MS);
    expect(statusText()).toBe("保存中…");

    type("first and more");
    backend.releaseSave();
    await advance();
    expect(statusText()).toBe("未保存の変更があります");

    await advance(AUTOSAVE_DELAY_MS);
    backend.releaseSave();
    await advance();
    expect(savedDrafts()).toEqual(["first", "first and more"]);
    expect(statusText()).toBe("保存しました");
  });
});

describe("autosave flushes", () => {
  it("saves at once on blur, and the pending timer is gone", async () => {
    await renderScreen();
    type("edited");
    fireEvent.blur(field());
    await advance();
    expect(savedDrafts()).toEqual(["edited"]);
    await advance(AUTOSAVE_DELAY_MS * 3);
    expect(savedDrafts()).toEqual(["edited"]);
  });

  it("saves at once when the screen unmounts within the delay", async () => {
    const { unmount } = await renderScreen();
    type("leaving");
    await advance(AUTOSAVE_DELAY_MS / 2);
    unmount();
    await advance();
    expect(savedDrafts()).toEqual(["leaving"]);
  });

  it("waits for the save before the window is destroyed on a close request", async () => {
    await renderScreen();
    backend.holdSaves = true;
    type("closing");
    const closing = win.requestClose();
    await advance();
    expect(savedDrafts()).toEqual(["closing"]);
    expect(win.destroy).not.toHaveBeenCalled();

    backend.releaseSave();
    await advance();
    await closing;
    expect(backend.stored.detailsDraft).toBe("closing");
    expect(win.destroy).toHaveBeenCalledTimes(1);
  });

  it("destroys the window at once when nothing is dirty", async () => {
    await renderScreen();
    await act(() => win.requestClose());
    expect(saveSettings).not.toHaveBeenCalled();
    expect(win.destroy).toHaveBeenCalledTimes(1);
  });

  it("keeps the close guard exactly while mounted", async () => {
    const { unmount } = await renderScreen();
    expect(win.handlers.size).toBe(1);
    unmount();
    expect(win.handlers.size).toBe(0);
  });

  it("removes a guard whose registration completes after the unmount", async () => {
    const registration = deferred<() => void>();
    win.onCloseRequested.mockReturnValueOnce(registration.promise);
    const unlisten = vi.fn();
    const { unmount } = render(<DraftScreen />);
    unmount();
    registration.resolve(unlisten);
    await advance();
    expect(unlisten).toHaveBeenCalledTimes(1);
  });
});

describe("autosave during an input-method composition", () => {
  async function composeEdit() {
    const rendered = await renderScreen();
    fireEvent.compositionStart(field());
    type("にほんご");
    return rendered;
  }

  it("saves nothing while composing, and a full delay after the composition ends", async () => {
    await composeEdit();
    await advance(AUTOSAVE_DELAY_MS * 5);
    fireEvent.blur(field());
    await advance();
    expect(saveSettings).not.toHaveBeenCalled();

    fireEvent.compositionEnd(field());
    await advance(AUTOSAVE_DELAY_MS - 1);
    expect(saveSettings).not.toHaveBeenCalled();
    await advance(1);
    expect(savedDrafts()).toEqual(["にほんご"]);
  });

  it("a composition that starts after an edit cancels its pending save", async () => {
    await renderScreen();
    type("typed");
    await advance(AUTOSAVE_DELAY_MS / 2);
    fireEvent.compositionStart(field());
    await advance(AUTOSAVE_DELAY_MS * 2);
    expect(saveSettings).not.toHaveBeenCalled();
  });

  it("saves nothing on unmount", async () => {
    const { unmount } = await composeEdit();
    unmount();
    await advance(AUTOSAVE_DELAY_MS * 2);
    expect(saveSettings).not.toHaveBeenCalled();
  });

  it("a close request with nothing committed destroys the window without saving", async () => {
    await composeEdit();
    await act(() => win.requestClose());
    expect(saveSettings).not.toHaveBeenCalled();
    expect(win.destroy).toHaveBeenCalledTimes(1);
  });

  it("a close request saves what was committed before the open composition", async () => {
    await renderScreen();
    // A first phrase, composed and committed; then the next one is still being composed.
    fireEvent.compositionStart(field());
    type("にほんご");
    type("日本語");
    fireEvent.compositionEnd(field());
    fireEvent.compositionStart(field());
    type("日本語を");
    type("日本語をにゅうりょく");

    await act(() => win.requestClose());
    expect(savedDrafts()).toEqual(["日本語"]);
    expect(backend.stored.detailsDraft).toBe("日本語");
    expect(win.destroy).toHaveBeenCalledTimes(1);
  });
});

describe("autosave when the save before a close fails", () => {
  async function failedClose() {
    await renderScreen();
    backend.failSave = true;
    type("edited");
    const first = await act(() => win.requestClose());
    return first;
  }

  it("keeps the window open once and shows the failure with its retry", async () => {
    const first = await failedClose();
    expect(first.prevented).toBe(true);
    expect(win.destroy).not.toHaveBeenCalled();
    expect(win.close).not.toHaveBeenCalled();
    expect(statusText()).toBe("保存に失敗しました。再試行");
    expect(screen.getByRole("button", { name: "再試行" })).toBeInTheDocument();

    // The second close goes through without trying the save again.
    await act(() => win.requestClose());
    expect(win.destroy).toHaveBeenCalledTimes(1);
    expect(savedDrafts()).toEqual(["edited"]);
  });

  it("holds a later failing close again once a retry has stored the draft", async () => {
    await failedClose();
    backend.failSave = false;
    fireEvent.click(screen.getByRole("button", { name: "再試行" }));
    await advance();
    expect(backend.stored.detailsDraft).toBe("edited");

    backend.failSave = true;
    type("edited again");
    await act(() => win.requestClose());
    expect(win.destroy).not.toHaveBeenCalled();
    expect(statusText()).toBe("保存に失敗しました。再試行");
  });

  it("a close with nothing pending goes through despite a failure shown", async () => {
    await renderScreen();
    backend.failSave = true;
    type("bad");
    await advance(AUTOSAVE_DELAY_MS);
    expect(statusText()).toBe("保存に失敗しました。再試行");
    type("stored");
    await act(() => win.requestClose());
    expect(win.destroy).toHaveBeenCalledTimes(1);
  });
});

describe("autosave retry", () => {
  it("keeps the failure until a later save starts; retry saves only a dirty draft", async () => {
    await renderScreen();
    backend.failSave = true;
    type("bad");
    await advance(AUTOSAVE_DELAY_MS);
    expect(statusText()).toBe("保存に失敗しました。再試行");

    // Back to the stored text: nothing is dirty, but the failure stays and retry saves nothing.
    type("stored");
    await advance(AUTOSAVE_DELAY_MS * 2);
    fireEvent.click(screen.getByRole("button", { name: "再試行" }));
    await advance();
    expect(savedDrafts()).toEqual(["bad"]);
    expect(statusText()).toBe("保存に失敗しました。再試行");

    backend.failSave = false;
    type("good");
    fireEvent.click(screen.getByRole("button", { name: "再試行" }));
    await advance();
    expect(savedDrafts()).toEqual(["bad", "good"]);
    expect(statusText()).toBe("保存しました");
    expect(screen.queryByRole("button", { name: "再試行" })).toBeNull();
  });
});
