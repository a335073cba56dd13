import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  getLoginState,
  loadSettings,
  onLoginStateChange,
  openCrowdworksLogin,
  openCrowdworksTimesheets,
  saveSettings,
} from "../api/commands";
import type { LoginState } from "../api/types";
import { AUTOSAVE_DELAY_MS } from "../autosave/useAutosave";
import { openFolderDialog } from "../native";
import { createFakeWindow } from "../test/fakeWindow";
import {
  createSettingsBackend,
  deferred,
  makeSettings,
  type SettingsBackend,
} from "../test/settingsBackend";
import type { UpdateState } from "../updates/useUpdater";
import { SettingsScreen } from "./SettingsScreen";

import { advance } from "../test/timers";
vi.mock("../api/commands");
vi.mock("../native", () => ({
  getCurrentWindow: () => createFakeWindow().asWindow(),
  openFolderDialog: vi.fn(),
}));
vi.mock("../updates/updateContext", () => ({
  useUpdate: (): UpdateState => ({
    state: "upToDate",
    version: null,
    notes: null,
    error: null,
    check: async () => {},
    install: async () => {},
    dismiss: () => {},
  }),
}));

let backend: SettingsBackend;
let emitLoginState: (state: LoginState) => void;
const unlistenLoginState = vi.fn();

beforeEach(() => {
  vi.useFakeTimers();
  vi.clearAllMocks();
  backend = createSettingsBackend(
    makeSettings({
      outputFolder: "/docs",
      filenameFormat: "YYYY-MM-DD.txt",
      screenshotFolder: "",
      screenshotFilenameFormat: "YYYY-MM-DD",
      saveScreenshots: false,
      showFetchWindow: true,
    }),
  );
  vi.mocked(loadSettings).mockImplementation(backend.loadSettings);
  vi.mocked(saveSettings).mockImplementation(backend.saveSettings);
  vi.mocked(getLoginState).mockResolvedValue("logged_in");
  vi.mocked(onLoginStateChange).mockImplementation(async (handler) => {
    emitLoginState = handler;
    return unlistenLoginState;
  });
  vi.mocked(openCrowdworksLogin).mockResolvedValue(null);
  vi.mocked(openCrowdworksTimesheets).mockResolvedValue(null);
});

afterEach(() => {
  vi.useRealTimers();
});

async function renderScreen() {
  const rendered = render(<SettingsScreen />);
  await advance();
  return rendered;
}

const input = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const type = (label: string, value: string) =>
  fireEvent.change(input(label), { target: { value } });
const autosaveLine = () =>
  screen.getAllByRole("status").find((element) => element.matches(".status"));
const badge = () => document.querySelector(".badge") as HTMLElement;

describe("SettingsScreen output fields", () => {
  it("shows the stored values after loading", async () => {
    render(<SettingsScreen />);
    expect(screen.getByText("設定を読み込んでいます…")).toBeInTheDocument();
    await advance();
    expect(input("日報の出力フォルダ")).toHaveValue("/docs");
    expect(input("日報の出力フォルダ")).toHaveAttribute("id", "output-folder");
    expect(input("日報のファイル名形式")).toHaveAttribute("id", "filename-format");
    expect(input("スクショの保存先")).toHaveAttribute("id", "screenshot-folder");
    expect(input("スクショのファイル名形式")).toHaveAttribute("id", "screenshot-filename-format");
    expect(autosaveLine()).toHaveTextContent("保存しました");
  });

  it("keeps an invalid format out of the file while valid changes are stored", async () => {
    await renderScreen();
    type("日報のファイル名形式", "a/b");
    type("日報の出力フォルダ", "/elsewhere");
    const message = screen.getByText(/^ファイル名に使えない文字が含まれています/);
    expect(message).toHaveAttribute("id", "filename-format-error");
    expect(message).toHaveAttribute("role", "alert");
    expect(input("日報のファイル名形式")).toHaveAttribute("aria-invalid", "true");
    expect(input("日報のファイル名形式")).toHaveAttribute(
      "aria-describedby",
      "filename-format-error",
    );
    expect(input("日報の出力フォルダ")).not.toHaveAttribute("aria-invalid");

    await advance(AUTOSAVE_DELAY_MS);
    expect(backend.stored.outputFolder).toBe("/elsewhere");
    expect(backend.stored.filenameFormat).toBe("YYYY-MM-DD.txt");
    expect(autosaveLine()).toHaveTextContent("未保存の変更があります");
  });

  it("saves nothing when the only change is invalid", async () => {
    await renderScreen();
    type("日報の出力フォルダ", "   ");
    expect(screen.getByText("出力フォルダを入力してください。")).toHaveAttribute(
      "id",
      "output-folder-error",
    );
    await advance(AUTOSAVE_DELAY_MS);
    fireEvent.blur(input("日報の出力フォルダ"));
    await advance();
    expect(saveSettings).not.toHaveBeenCalled();
  });

  it("a date chip types its token into the format field", async () => {
    Object.defineProperty(document, "execCommand", {
      configurable: true,
      value: vi.fn(() => true),
    });
    await renderScreen();
    const chips = within(screen.getByRole("group", { name: "スクショの日付の書式" }));
    expect(chips.getAllByRole("button").map((chip) => chip.textContent)).toEqual([
      "YYYY",
      "MM",
      "DD",
    ]);
    fireEvent.click(chips.getByRole("button", { name: "MM" }));
    expect(input("スクショのファイル名形式")).toHaveFocus();
    expect(document.execCommand).toHaveBeenCalledWith("insertText", false, "MM");
  });
});

describe("SettingsScreen folder picker", () => {
  const browse = (name: string) => fireEvent.click(screen.getByRole("button", { name }));

  it("puts the chosen folder into the field and stores it after the pause", async () => {
    vi.mocked(openFolderDialog).mockResolvedValue("/picked");
    await renderScreen();
    browse("日報の出力フォルダを参照…");
    await advance();
    expect(openFolderDialog).toHaveBeenCalledWith({
      title: "日報の出力フォルダを選択",
      defaultPath: "/docs",
    });
    expect(input("日報の出力フォルダ")).toHaveValue("/picked");
    await advance(AUTOSAVE_DELAY_MS);
    expect(backend.stored.outputFolder).toBe("/picked");
  });

  it("starts without a path when the field is empty, and a cancel changes nothing", async () => {
    vi.mocked(openFolderDialog).mockResolvedValue(null);
    await renderScreen();
    browse("スクショの保存先を参照…");
    await advance();
    expect(openFolderDialog).toHaveBeenCalledWith({ title: "スクショの保存先を選択" });
    expect(input("スクショの保存先")).toHaveValue("");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("a failed dialog shows the message under its field until a browse button is pressed", async () => {
    vi.mocked(openFolderDialog).mockRejectedValueOnce("no portal");
    await renderScreen();
    browse("スクショの保存先を参照…");
    await advance();
    const message = screen.getByRole("alert");
    expect(message).toHaveTextContent(
      "フォルダ選択ダイアログを開けませんでした。パスを直接入力してください。",
    );
    expect(message.closest(".field")).toContainElement(input("スクショの保存先"));

    const answer = deferred<string | null>();
    vi.mocked(openFolderDialog).mockReturnValueOnce(answer.promise);
    browse("日報の出力フォルダを参照…");
    expect(screen.queryByRole("alert")).toBeNull();
    await act(async () => answer.resolve(null));
  });
});

describe("SettingsScreen switches", () => {
  it("the screenshot switch is saved at once and shows the save on the status line", async () => {
    await renderScreen();
    backend.holdSaves = true;
    const box = screen.getByLabelText("スクショを PNG ファイルとしても保存する");
    fireEvent.click(box);
    await advance();
    expect(autosaveLine()).toHaveTextContent("保存中…");
    expect(box).not.toBeChecked();

    backend.releaseSave();
    await advance();
    expect(backend.stored.saveScreenshots).toBe(true);
    expect(box).toBeChecked();
    expect(autosaveLine()).toHaveTextContent("保存しました");
  });

  it("the fetch-window switch is saved silently", async () => {
    await renderScreen();
    backend.holdSaves = true;
    const box = screen.getByLabelText("取得中に CrowdWorks のウィンドウを表示する");
    expect(box).toBeChecked();
    fireEvent.click(box);
    await advance();
    expect(autosaveLine()).toHaveTextContent("保存しました");

    backend.releaseSave();
    await advance();
    expect(backend.stored.showFetchWindow).toBe(false);
    expect(box).not.toBeChecked();
  });

  it("a switch whose save fails keeps its stored state", async () => {
    await renderScreen();
    backend.failSave = true;
    fireEvent.click(screen.getByLabelText("スクショを PNG ファイルとしても保存する"));
    await advance();
    expect(screen.getByLabelText("スクショを PNG ファイルとしても保存する")).not.toBeChecked();
    expect(autosaveLine()).toHaveTextContent("保存に失敗しました。");
  });
});

describe("SettingsScreen login state", () => {
  it.each<[LoginState, string, string]>([
    ["logged_in", "ログイン済み", "badge--ok"],
    ["logged_out", "未ログイン", "badge--warn"],
    ["unknown", "未確認", "badge--warn"],
  ])("the answer %s reads %s", async (state, label, tone) => {
    const answer = deferred<LoginState>();
    vi.mocked(getLoginState).mockReturnValue(answer.promise);
    await renderScreen();
    expect(badge()).toHaveTextContent("確認中…");
    await act(async () => answer.resolve(state));
    expect(badge()).toHaveTextContent(label);
    expect(badge()).toHaveClass("badge", tone);
  });

  it("follows the event", async () => {
    await renderScreen();
    expect(badge()).toHaveTextContent("ログイン済み");
    act(() => emitLoginState("logged_out"));
    expect(badge()).toHaveTextContent("未ログイン");
    expect(badge()).toHaveClass("badge--warn");
  });

  it("keeps reading checking after a failed query, in the tone of the last event", async () => {
    vi.mocked(getLoginState).mockRejectedValue("no window");
    await renderScreen();
    act(() => emitLoginState("logged_in"));
    expect(badge()).toHaveTextContent("確認中…");
    expect(badge()).toHaveClass("badge--ok");
  });

  it("stops listening when the screen goes", async () => {
    const { unmount } = await renderScreen();
    unmount();
    expect(unlistenLoginState).toHaveBeenCalledTimes(1);
  });

  it("the buttons open the service's pages and show no failure", async () => {
    vi.mocked(openCrowdworksLogin).mockRejectedValue("failed");
    await renderScreen();
    fireEvent.click(screen.getByRole("button", { name: "セッションを確認" }));
    fireEvent.click(screen.getByRole("button", { name: "再ログイン" }));
    await advance();
    expect(openCrowdworksTimesheets).toHaveBeenCalledWith(true);
    expect(openCrowdworksLogin).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("SettingsScreen frame", () => {
  it("shows the update card", async () => {
    await renderScreen();
    expect(screen.getByText("最新版を使用しています。")).toBeInTheDocument();
  });

  it("shows only the heading and the alert when loading fails", async () => {
    backend.failLoad = true;
    await renderScreen();
    expect(screen.getByRole("alert")).toHaveTextContent(
      "設定の読み込みに失敗しました。アプリを再起動してください。",
    );
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(screen.queryByText("アップデート")).toBeNull();
  });
});
