import { fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { loadSettings, saveSettings } from "../api/commands";
import { AUTOSAVE_DELAY_MS } from "../autosave/useAutosave";
import { installFakeInsertText } from "../test/fakeEditing";
import { createFakeWindow } from "../test/fakeWindow";
import { createSettingsBackend, makeSettings, type SettingsBackend } from "../test/settingsBackend";
import { TemplateScreen } from "./TemplateScreen";

import { advance } from "../test/timers";
vi.mock("../api/commands");
vi.mock("../native", () => ({ getCurrentWindow: () => createFakeWindow().asWindow() }));

let backend: SettingsBackend;

beforeEach(() => {
  vi.useFakeTimers();
  vi.clearAllMocks();
  installFakeInsertText();
  backend = createSettingsBackend(makeSettings({ commonTemplate: "日付: \n以上" }));
  vi.mocked(loadSettings).mockImplementation(backend.loadSettings);
  vi.mocked(saveSettings).mockImplementation(backend.saveSettings);
});

afterEach(() => {
  vi.useRealTimers();
});

async function renderScreen() {
  render(<TemplateScreen />);
  await advance();
  return screen.getByLabelText("共通テンプレート") as HTMLTextAreaElement;
}

function pressChip(token: string) {
  const chip = within(screen.getByRole("group", { name: "差し込み変数" })).getByRole("button", {
    name: token,
  });
  // The chip must not take the focus away from the template.
  expect(fireEvent.mouseDown(chip)).toBe(false);
  fireEvent.click(chip);
}

describe("TemplateScreen", () => {
  it("edits the stored template and saves it after the pause", async () => {
    const textarea = await renderScreen();
    expect(textarea).toHaveValue("日付: \n以上");
    expect(textarea).toHaveAttribute("id", "common-template");
    fireEvent.change(textarea, { target: { value: "新しい本文" } });
    await advance(AUTOSAVE_DELAY_MS);
    expect(backend.stored.commonTemplate).toBe("新しい本文");
  });

  it("offers the six tokens as chips, in order, and lists them with their meanings", async () => {
    await renderScreen();
    const chips = within(screen.getByRole("group", { name: "差し込み変数" })).getAllByRole(
      "button",
    );
    const tokens = [
      "{{date}}",
      "{{today_work_time}}",
      "{{monthly_work_time}}",
      "{{remaining_time}}",
      "{{over_time}}",
      "{{details}}",
    ];
    expect(chips.map((chip) => chip.textContent)).toEqual(tokens);
    const listed = screen.getAllByRole("listitem").map((item) => item.textContent);
    expect(listed).toEqual([
      "{{date}}対象日",
      "{{today_work_time}}当日の実働時間",
      "{{monthly_work_time}}今月の合計実働時間",
      "{{remaining_time}}今月の残り時間",
      "{{over_time}}超過時間",
      "{{details}}内訳（下書き）",
    ]);
  });

  it.each<[string, (field: HTMLTextAreaElement) => void, string]>([
    [
      "at the caret",
      (field) => {
        field.focus();
        field.setSelectionRange(4, 4);
      },
      "日付: {{date}}\n以上",
    ],
    [
      "over the selection",
      (field) => {
        field.focus();
        field.setSelectionRange(5, 7);
      },
      "日付: \n{{date}}",
    ],
    ["at the end of an unfocused field", () => {}, "日付: \n以上{{date}}"],
  ])("a chip inserts its token %s, and the autosave stores it", async (_, place, expected) => {
    const textarea = await renderScreen();
    place(textarea);
    pressChip("{{date}}");
    expect(textarea).toHaveValue(expected);
    expect(textarea).toHaveFocus();
    await advance(AUTOSAVE_DELAY_MS);
    expect(backend.stored.commonTemplate).toBe(expected);
  });
});
