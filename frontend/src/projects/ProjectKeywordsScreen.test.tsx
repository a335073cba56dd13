import { fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { loadSettings, saveSettings } from "../api/commands";
import { AUTOSAVE_DELAY_MS } from "../autosave/useAutosave";
import { createFakeWindow } from "../test/fakeWindow";
import { createSettingsBackend, makeSettings, type SettingsBackend } from "../test/settingsBackend";
import { ProjectKeywordsScreen } from "./ProjectKeywordsScreen";

import { advance } from "../test/timers";
vi.mock("../api/commands");
vi.mock("../native", () => ({ getCurrentWindow: () => createFakeWindow().asWindow() }));

let backend: SettingsBackend;

beforeEach(() => {
  vi.useFakeTimers();
  vi.clearAllMocks();
  backend = createSettingsBackend(makeSettings({ projectKeywords: ["A社", "B社", "C社"] }));
  vi.mocked(loadSettings).mockImplementation(backend.loadSettings);
  vi.mocked(saveSettings).mockImplementation(backend.saveSettings);
});

afterEach(() => {
  vi.useRealTimers();
});

async function renderScreen() {
  const rendered = render(<ProjectKeywordsScreen />);
  await advance();
  return rendered;
}

const rowValues = () =>
  screen.queryAllByLabelText(/^キーワード \d+$/).map((input) => (input as HTMLInputElement).value);
const addKeyword = (text: string) => {
  fireEvent.change(screen.getByLabelText("新しいキーワード"), { target: { value: text } });
  fireEvent.click(screen.getByRole("button", { name: "追加" }));
};
const autosaveLine = () => screen.getAllByRole("status").find((el) => el.matches(".status"));

describe("ProjectKeywordsScreen", () => {
  it("shows the loading text, then one numbered row per stored keyword", async () => {
    render(<ProjectKeywordsScreen />);
    expect(screen.getByText("設定を読み込んでいます…")).toBeInTheDocument();
    await advance();
    expect(rowValues()).toEqual(["A社", "B社", "C社"]);
    expect(screen.getByLabelText("キーワード 1")).toHaveAttribute("id", "project-keyword-0");
    expect(autosaveLine()).toHaveTextContent("保存しました");
  });

  it("shows only the heading and the alert when loading fails", async () => {
    backend.failLoad = true;
    await renderScreen();
    expect(screen.getByRole("heading")).toHaveTextContent("案件設定");
    expect(screen.getByRole("alert")).toHaveTextContent(
      "設定の読み込みに失敗しました。アプリを再起動してください。",
    );
    expect(screen.queryByRole("textbox")).toBeNull();
  });

  it("shows the note for an empty list", async () => {
    backend.stored = makeSettings({ projectKeywords: [] });
    await renderScreen();
    expect(
      screen.getByText("まだキーワードがありません。下の欄から追加してください。"),
    ).toBeInTheDocument();
  });

  it("stores an added keyword trimmed; spaces alone add nothing", async () => {
    await renderScreen();
    addKeyword("   ");
    expect(rowValues()).toHaveLength(3);
    addKeyword("  D社 ");
    expect(rowValues()).toEqual(["A社", "B社", "C社", "D社"]);
    expect(screen.getByLabelText("新しいキーワード")).toHaveValue("");
    await advance(AUTOSAVE_DELAY_MS);
    expect(backend.stored.projectKeywords).toEqual(["A社", "B社", "C社", "D社"]);
  });

  it("a cleared keyword stays as an empty row but leaves the stored list", async () => {
    await renderScreen();
    fireEvent.change(screen.getByLabelText("キーワード 2"), { target: { value: " " } });
    await advance(AUTOSAVE_DELAY_MS);
    expect(backend.stored.projectKeywords).toEqual(["A社", "C社"]);
    expect(rowValues()).toEqual(["A社", " ", "C社"]);
    // The blank row alone does not make the screen dirty.
    expect(autosaveLine()).toHaveTextContent("保存しました");
    await advance(AUTOSAVE_DELAY_MS * 2);
    expect(saveSettings).toHaveBeenCalledTimes(1);
  });

  it("undo brings the last deleted keyword back at its place", async () => {
    await renderScreen();
    fireEvent.click(
      within(screen.getAllByRole("listitem")[1]!).getByRole("button", { name: "削除" }),
    );
    expect(rowValues()).toEqual(["A社", "C社"]);
    expect(screen.getByText("「B社」を削除しました")).toBeInTheDocument();
    await advance(AUTOSAVE_DELAY_MS);
    expect(backend.stored.projectKeywords).toEqual(["A社", "C社"]);

    fireEvent.click(screen.getByRole("button", { name: "元に戻す" }));
    expect(rowValues()).toEqual(["A社", "B社", "C社"]);
    expect(screen.queryByText("「B社」を削除しました")).toBeNull();
    await advance(AUTOSAVE_DELAY_MS);
    expect(backend.stored.projectKeywords).toEqual(["A社", "B社", "C社"]);
  });

  it("a second deletion replaces the undo entry", async () => {
    await renderScreen();
    const deleteRow = (index: number) =>
      fireEvent.click(
        within(screen.getAllByRole("listitem")[index]!).getByRole("button", { name: "削除" }),
      );
    deleteRow(1);
    deleteRow(0);
    expect(screen.getByText("「A社」を削除しました")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "元に戻す" }));
    expect(rowValues()).toEqual(["A社", "C社"]);
  });

  it.each<[string, () => void]>([
    [
      "an edit",
      () => fireEvent.change(screen.getByLabelText("キーワード 1"), { target: { value: "X" } }),
    ],
    ["an add", () => addKeyword("D社")],
  ])("%s drops the undo entry", async (_, change) => {
    await renderScreen();
    fireEvent.click(
      within(screen.getAllByRole("listitem")[2]!).getByRole("button", { name: "削除" }),
    );
    change();
    expect(screen.queryByRole("button", { name: "元に戻す" })).toBeNull();
  });
});
