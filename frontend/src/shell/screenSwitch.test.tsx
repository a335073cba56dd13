import { fireEvent, render, screen, within } from "@testing-library/react";
import { HashRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { App } from "../App";
import { loadSettings, saveSettings } from "../api/commands";
import { createFakeWindow } from "../test/fakeWindow";
import { createSettingsBackend, makeSettings, type SettingsBackend } from "../test/settingsBackend";
import { advance } from "../test/timers";

// The whole app with its real screens; only the native side is faked.
vi.mock("../api/commands");
vi.mock("../native", () => ({
  getCurrentWindow: () => createFakeWindow().asWindow(),
  checkUpdate: vi.fn(async () => null),
  downloadAndInstallUpdate: vi.fn(),
  relaunch: vi.fn(),
  writeClipboardText: vi.fn(),
}));

let backend: SettingsBackend;

beforeEach(() => {
  vi.useFakeTimers();
  vi.clearAllMocks();
  backend = createSettingsBackend(makeSettings({ projectKeywords: ["A社"] }));
  vi.mocked(loadSettings).mockImplementation(backend.loadSettings);
  vi.mocked(saveSettings).mockImplementation(backend.saveSettings);
});

afterEach(() => {
  vi.useRealTimers();
  window.location.hash = "";
});

async function renderAppAt(hash: string) {
  window.location.hash = hash;
  render(
    <HashRouter>
      <App />
    </HashRouter>,
  );
  await advance();
}

const navLink = (label: string) =>
  within(screen.getByRole("navigation", { name: "画面切り替え" })).getByRole("link", {
    name: label,
  });

const keywordOptions = () =>
  within(screen.getByLabelText("対象案件キーワード"))
    .getAllByRole("option")
    .map((o) => o.textContent);

describe("switching screens right after an edit", () => {
  it("the report screen lists a keyword added just before the switch", async () => {
    await renderAppAt("#/projects");
    // The write of the leaving screen's save takes a while, as a real file write may.
    backend.holdSaves = true;
    fireEvent.change(screen.getByLabelText("新しいキーワード"), { target: { value: "B社" } });
    fireEvent.click(screen.getByRole("button", { name: "追加" }));
    await advance(100);
    fireEvent.click(navLink("日報作成"));
    await advance();
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("日報作成");

    backend.releaseSave();
    await advance();
    expect(backend.stored.projectKeywords).toEqual(["A社", "B社"]);
    expect(keywordOptions()).toEqual(["選択してください", "A社", "B社"]);
  });

  it("the report screen no longer lists a keyword deleted just before the switch", async () => {
    await renderAppAt("#/projects");
    backend.holdSaves = true;
    fireEvent.click(screen.getByRole("button", { name: "削除" }));
    fireEvent.click(navLink("日報作成"));
    await advance();
    backend.releaseSave();
    await advance();
    expect(backend.stored.projectKeywords).toEqual([]);
    expect(
      screen.getByText("キーワードが未登録です。左メニューの「案件設定」で登録してください。"),
    ).toBeInTheDocument();
  });
});
