import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import {
  loadSettings,
  openCrowdworksLogin,
  saveReportFile,
  saveScreenshotFile,
  saveSettings,
} from "../api/commands";
import type { AppSettings } from "../api/types";
import { AUTOSAVE_DELAY_MS } from "../autosave/useAutosave";
import { fetchTimesheet } from "../fetch";
import { writeClipboardText } from "../native";
import { createFakeWindow } from "../test/fakeWindow";
import {
  createSettingsBackend,
  deferred,
  makeSettings,
  type SettingsBackend,
} from "../test/settingsBackend";
import type { FetchResult, FetchSuccess, ScreenshotResult } from "../timesheet";
import { ReportScreen } from "./ReportScreen";

import { advance as settle } from "../test/timers";
vi.mock("../api/commands");
vi.mock("../fetch", () => ({ fetchTimesheet: vi.fn() }));
vi.mock("../native", () => ({
  getCurrentWindow: () => createFakeWindow().asWindow(),
  writeClipboardText: vi.fn(),
}));

const SHOT_M: ScreenshotResult = { status: "captured", dataUrl: "data:image/png;base64,MMMM" };
const SHOT_D: ScreenshotResult = { status: "captured", dataUrl: "data:image/png;base64,DDDD" };

function success(overrides: Partial<FetchSuccess> = {}): FetchSuccess {
  return {
    status: "success",
    projectLabel: "ABC案件",
    yearMonth: "202604",
    date: "2026-04-05",
    dailyStartTime: "10:00",
    dailyEndTime: "19:30",
    dailyWorkTime: "8時間30分",
    monthlyWorkTime: "120時間0分",
    remainingTime: "40時間0分",
    workContent: "実装",
    availableContracts: ["ABC案件"],
    availableMonths: ["2026年4月"],
    monthlyScreenshot: SHOT_M,
    dailyScreenshot: SHOT_D,
    ...overrides,
  };
}

const TEMPLATE =
  "{{date}}|{{today_work_time}}|{{monthly_work_time}}|{{remaining_time}}|{{over_time}}\n{{details}}";

let backend: SettingsBackend;

function useBackend(overrides: Partial<AppSettings> = {}) {
  backend = createSettingsBackend(
    makeSettings({
      projectKeywords: ["ABC"],
      commonTemplate: TEMPLATE,
      detailsDraft: "下書き",
      outputFolder: "/home/user/日報",
      filenameFormat: "YYYY-MM-DD_日報",
      ...overrides,
    }),
  );
  vi.mocked(loadSettings).mockImplementation(backend.loadSettings);
  vi.mocked(saveSettings).mockImplementation(backend.saveSettings);
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 3, 5, 9, 30));
  vi.clearAllMocks();
  useBackend();
  vi.mocked(fetchTimesheet).mockResolvedValue(success());
  vi.mocked(saveScreenshotFile).mockResolvedValue("/saved.png");
  vi.mocked(saveReportFile).mockImplementation(async ({ folder, filename }) => ({
    status: "saved",
    path: `${folder}/${filename}`,
  }));
  vi.mocked(writeClipboardText).mockResolvedValue();
  vi.mocked(openCrowdworksLogin).mockResolvedValue(null);
});

afterEach(() => {
  vi.useRealTimers();
});

async function renderScreen() {
  render(<ReportScreen />);
  await settle();
}

const field = (id: string) => document.getElementById(id) as HTMLInputElement;
const button = (name: string) => screen.getByRole("button", { name });
const body = () => field("report-body").value;

async function runFetch() {
  fireEvent.click(button("勤怠取得を実行"));
  await settle();
}

describe("ReportScreen: start", () => {
  it("shows the header alone until the settings arrive, then the three cards with today's date", async () => {
    const load = deferred<AppSettings>();
    vi.mocked(loadSettings).mockReturnValueOnce(load.promise);
    render(<ReportScreen />);
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("日報作成");
    expect(document.querySelector(".card")).toBeNull();
    await act(async () => load.resolve(await backend.loadSettings()));
    expect(document.querySelectorAll(".card")).toHaveLength(3);
    expect(field("target-date").value).toBe("2026-04-05");
    expect(field("details-draft").value).toBe("下書き");
  });

  it("shows the load failure and no cards", async () => {
    backend.failLoad = true;
    await renderScreen();
    expect(screen.getByRole("alert")).toHaveTextContent(
      "設定の読み込みに失敗しました。アプリを再起動してください。",
    );
    expect(document.querySelector(".card")).toBeNull();
  });

  it.each<[string, string[], string, string | null, boolean]>([
    ["one keyword is preselected over another saved one", ["ABC"], "XYZ", "ABC", true],
    ["the saved keyword when it is listed", ["ABC", "XYZ"], "XYZ", "XYZ", true],
    ["no selection when the saved one is not listed", ["ABC", "XYZ"], "QQQ", "", false],
    ["no select without keywords", [], "ABC", null, false],
  ])("%s", async (_, projectKeywords, selectedProjectKeyword, value, enabled) => {
    useBackend({ projectKeywords, selectedProjectKeyword });
    await renderScreen();
    const select = document.getElementById("project-keyword") as HTMLSelectElement | null;
    if (value === null) {
      expect(select).toBeNull();
      expect(
        screen.getByText("キーワードが未登録です。左メニューの「案件設定」で登録してください。"),
      ).toBeInTheDocument();
    } else {
      expect(select?.value).toBe(value);
      const placeholder = screen.queryByRole("option", { name: "選択してください" });
      expect(placeholder !== null).toBe(value === "");
    }
    expect(button("勤怠取得を実行")).toHaveProperty("disabled", !enabled);
    // The preselection is not saved.
    expect(backend.saveSettings).not.toHaveBeenCalled();
  });
});

describe("ReportScreen: keyword select", () => {
  it("lists a keyword stored twice once per entry, keyed by position", async () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    try {
      useBackend({ projectKeywords: ["ABC", "XYZ", "ABC"], selectedProjectKeyword: "" });
      await renderScreen();
      const options = screen.getAllByRole("option").map((option) => option.textContent);
      expect(options).toEqual(["選択してください", "ABC", "XYZ", "ABC"]);
      fireEvent.change(field("project-keyword"), { target: { value: "XYZ" } });
      await settle();
      expect(screen.getAllByRole("option").map((option) => option.textContent)).toEqual([
        "ABC",
        "XYZ",
        "ABC",
      ]);
      expect(consoleError).not.toHaveBeenCalled();
    } finally {
      consoleError.mockRestore();
    }
  });
});

describe("ReportScreen: fetching", () => {
  it("asks for the selected keyword, the date's month and the fetch-window setting", async () => {
    useBackend({ showFetchWindow: false });
    await renderScreen();
    await runFetch();
    expect(fetchTimesheet).toHaveBeenCalledWith({
      projectKeywords: ["ABC"],
      targetYearMonth: "202604",
      targetDate: "2026-04-05",
      showWindow: false,
    });
  });

  it.each([
    [
      "the six names",
      TEMPLATE,
      "下書き",
      "2026-04-05|8時間30分|120時間0分|40時間0分|0時間0分\n下書き",
    ],
    [
      "unknown and misspelt names stay",
      "{{date}} {{weather}} {{ date }} {{Date}}",
      "x",
      "2026-04-05 {{weather}} {{ date }} {{Date}}",
    ],
    ["a draft holding a placeholder", "[{{details}}]", "{{date}} と $&", "[{{date}} と $&]"],
    ["three braces", "{{{date}}}", "x", "{2026-04-05}"],
  ])("fills the template: %s", async (_, commonTemplate, detailsDraft, expected) => {
    useBackend({ commonTemplate, detailsDraft });
    await renderScreen();
    await runFetch();
    expect(body()).toBe(expected);
  });

  it("works with the draft of its start; 日報本文に反映 takes the current draft", async () => {
    const pending = deferred<FetchResult>();
    vi.mocked(fetchTimesheet).mockReturnValueOnce(pending.promise);
    useBackend({ commonTemplate: "{{details}}" });
    await renderScreen();
    const apply = button("日報本文に反映");
    expect(apply).toBeDisabled();

    fireEvent.click(button("勤怠取得を実行"));
    fireEvent.change(field("details-draft"), { target: { value: "取得中の編集" } });
    await act(async () => pending.resolve(success()));
    await settle();
    expect(body()).toBe("下書き");

    expect(apply).toBeEnabled();
    fireEvent.click(apply);
    expect(body()).toBe("取得中の編集");
  });

  it("is busy while fetching: button disabled, busy status, previous result hidden", async () => {
    await renderScreen();
    await runFetch();
    expect(screen.getByText("ABC案件 の勤怠を取得しました。")).toBeInTheDocument();

    const pending = deferred<FetchResult>();
    vi.mocked(fetchTimesheet).mockReturnValueOnce(pending.promise);
    fireEvent.click(button("勤怠取得を実行"));
    await settle();
    expect(button("勤怠取得を実行")).toBeDisabled();
    expect(button("勤怠取得を実行")).toHaveAttribute("aria-busy", "true");
    expect(screen.getByText("CrowdWorks から取得しています…").closest(".status")).toHaveClass(
      "status--busy",
    );
    expect(screen.queryByText("ABC案件 の勤怠を取得しました。")).toBeNull();
    fireEvent.click(button("勤怠取得を実行"));
    expect(fetchTimesheet).toHaveBeenCalledTimes(2);

    await act(async () => pending.resolve({ status: "not_logged_in" }));
    expect(button("勤怠取得を実行")).toHaveAttribute("aria-busy", "false");
    expect(
      screen.getByText("ログインが必要です。ログインしてから再試行してください。"),
    ).toBeInTheDocument();
  });

  it("keeps an earlier body after a failed fetch, and 日報本文に反映 is then disabled", async () => {
    await renderScreen();
    await runFetch();
    const earlier = body();
    vi.mocked(fetchTimesheet).mockResolvedValueOnce({ status: "render_timeout", step: "contract" });
    await runFetch();
    expect(body()).toBe(earlier);
    expect(button("日報本文に反映")).toBeDisabled();
    expect(button("クリップボードにコピー")).toBeEnabled();
    expect(button("ファイルに保存")).toBeEnabled();
  });

  it("disables the fetch button when the date is cleared", async () => {
    await renderScreen();
    fireEvent.change(field("target-date"), { target: { value: "" } });
    expect(button("勤怠取得を実行")).toBeDisabled();
    fireEvent.change(field("target-date"), { target: { value: "2026-03-31" } });
    expect(button("勤怠取得を実行")).toBeEnabled();
    await runFetch();
    expect(fetchTimesheet).toHaveBeenLastCalledWith(
      expect.objectContaining({ targetYearMonth: "202603", targetDate: "2026-03-31" }),
    );
  });

  it("retries from the panel with the same request", async () => {
    vi.mocked(fetchTimesheet).mockResolvedValueOnce({ status: "network_error", message: "boom" });
    await renderScreen();
    await runFetch();
    fireEvent.click(button("再試行"));
    await settle();
    expect(fetchTimesheet).toHaveBeenCalledTimes(2);
    expect(vi.mocked(fetchTimesheet).mock.calls[1]).toEqual(
      vi.mocked(fetchTimesheet).mock.calls[0],
    );
    expect(body()).not.toBe("");
  });
});

describe("ReportScreen: keyword and date changes", () => {
  it("choosing a keyword resets the screen and saves the choice silently", async () => {
    useBackend({ projectKeywords: ["ABC", "XYZ"], selectedProjectKeyword: "ABC" });
    await renderScreen();
    await runFetch();
    fireEvent.click(button("クリップボードにコピー"));
    await settle();

    fireEvent.change(field("project-keyword"), { target: { value: "XYZ" } });
    await settle();
    expect(body()).toBe("");
    expect(screen.queryByText("ABC案件 の勤怠を取得しました。")).toBeNull();
    expect(screen.queryByText("コピーしました")).toBeNull();
    expect(backend.stored.selectedProjectKeyword).toBe("XYZ");
    // The silent save leaves the draft's status line alone.
    expect(screen.getByText("保存しました")).toBeInTheDocument();
  });

  it("changing the date resets the screen and saves nothing", async () => {
    await renderScreen();
    await runFetch();
    fireEvent.change(field("target-date"), { target: { value: "2026-04-06" } });
    await settle(AUTOSAVE_DELAY_MS);
    expect(body()).toBe("");
    expect(screen.getByText("キーワードと対象日を選ぶと実行できます。")).toBeInTheDocument();
    expect(backend.saveSettings).not.toHaveBeenCalled();
  });

  it("drops a result that arrives after the date changed, but still saves its shots", async () => {
    useBackend({ saveScreenshots: true });
    const pending = deferred<FetchResult>();
    vi.mocked(fetchTimesheet).mockReturnValueOnce(pending.promise);
    await renderScreen();
    fireEvent.click(button("勤怠取得を実行"));
    fireEvent.change(field("target-date"), { target: { value: "2026-04-06" } });
    expect(button("勤怠取得を実行")).toBeDisabled();

    await act(async () => pending.resolve(success()));
    await settle();
    expect(body()).toBe("");
    expect(screen.queryByText("ABC案件 の勤怠を取得しました。")).toBeNull();
    expect(button("勤怠取得を実行")).toBeEnabled();
    expect(vi.mocked(saveScreenshotFile).mock.calls.map(([request]) => request.filename)).toEqual([
      "2026-04-05_月次.png",
      "2026-04-05_当日.png",
    ]);
  });
});

describe("ReportScreen: screenshots", () => {
  it("still saves the shots after the screen was left", async () => {
    useBackend({ saveScreenshots: true, screenshotFolder: "/shots" });
    const pending = deferred<FetchResult>();
    vi.mocked(fetchTimesheet).mockReturnValueOnce(pending.promise);
    render(<ReportScreen />);
    await settle();
    fireEvent.click(button("勤怠取得を実行"));
    cleanup();
    await act(async () => pending.resolve(success()));
    await settle();
    expect(vi.mocked(saveScreenshotFile).mock.calls.map(([request]) => request.folder)).toEqual([
      "/shots",
      "/shots",
    ]);
  });

  it("saves nothing and notes nothing when saving is off", async () => {
    useBackend({ saveScreenshots: false });
    await renderScreen();
    await runFetch();
    expect(saveScreenshotFile).not.toHaveBeenCalled();
    expect(screen.getAllByRole("img")).toHaveLength(2);
  });

  it("saves the captured shots one after the other with the folder and names of the settings", async () => {
    useBackend({
      saveScreenshots: true,
      screenshotFolder: "/shots",
      screenshotFilenameFormat: "YYYYMMDD",
    });
    const first = deferred<string>();
    vi.mocked(saveScreenshotFile).mockReturnValueOnce(first.promise);
    await renderScreen();
    await runFetch();
    expect(saveScreenshotFile).toHaveBeenCalledTimes(1);
    await act(async () => first.resolve("/shots/20260405_月次.png"));
    expect(vi.mocked(saveScreenshotFile).mock.calls.map(([request]) => request)).toEqual([
      { folder: "/shots", filename: "20260405_月次.png", dataUrl: SHOT_M.dataUrl },
      { folder: "/shots", filename: "20260405_当日.png", dataUrl: SHOT_D.dataUrl },
    ]);
  });

  it("saves only the monthly shot when the daily capture failed", async () => {
    useBackend({ saveScreenshots: true });
    vi.mocked(fetchTimesheet).mockResolvedValueOnce(
      success({ dailyScreenshot: { status: "failed", reason: "row_not_found" } }),
    );
    await renderScreen();
    await runFetch();
    expect(vi.mocked(saveScreenshotFile).mock.calls.map(([request]) => request.filename)).toEqual([
      "2026-04-05_月次.png",
    ]);
    expect(
      screen.getByText(
        "対象日の行が見つからず、スクショを取得できませんでした。CrowdWorks のウィンドウで値を確認してください",
      ),
    ).toBeInTheDocument();
  });

  it("notes a failed save under its shot and still tries the next one", async () => {
    useBackend({ saveScreenshots: true });
    vi.mocked(saveScreenshotFile).mockRejectedValueOnce("disk full");
    await renderScreen();
    await runFetch();
    expect(saveScreenshotFile).toHaveBeenCalledTimes(2);
    const notes = screen.getAllByText(
      "スクショをファイルに保存できませんでした。設定の保存先フォルダを確認してください",
    );
    expect(notes).toHaveLength(1);
    // The note follows the monthly image.
    expect(notes[0]?.previousElementSibling?.querySelector("img")).toHaveAttribute(
      "alt",
      "月次スクショ",
    );
  });
});

describe("ReportScreen: output", () => {
  it("counts the body in UTF-16 units and disables the output buttons without a body", async () => {
    await renderScreen();
    expect(screen.getByText("勤怠の取得に成功すると本文が表示されます。")).toBeInTheDocument();
    expect(button("クリップボードにコピー")).toBeDisabled();
    expect(button("ファイルに保存")).toBeDisabled();
    fireEvent.change(field("report-body"), { target: { value: "日報本文を書きました。" } });
    expect(screen.getByText("11 文字")).toBeInTheDocument();
    fireEvent.change(field("report-body"), { target: { value: "🙂" } });
    expect(screen.getByText("2 文字")).toBeInTheDocument();
    expect(button("クリップボードにコピー")).toBeEnabled();
  });

  it.each([
    [true, "コピーしました"],
    [false, "コピーに失敗しました。もう一度お試しください。"],
  ])("copies the body (success %s)", async (works, message) => {
    if (!works) vi.mocked(writeClipboardText).mockRejectedValueOnce("no clipboard");
    await renderScreen();
    fireEvent.change(field("report-body"), { target: { value: "本文" } });
    fireEvent.click(button("クリップボードにコピー"));
    await settle();
    expect(writeClipboardText).toHaveBeenCalledWith("本文");
    expect(screen.getByText(message)).toBeInTheDocument();
  });

  it("saves under the formatted name with a text extension in the output folder", async () => {
    await renderScreen();
    await runFetch();
    fireEvent.click(button("ファイルに保存"));
    await settle();
    expect(saveReportFile).toHaveBeenCalledWith({
      folder: "/home/user/日報",
      filename: "2026-04-05_日報.txt",
      contents: body(),
      overwrite: false,
    });
    expect(
      screen.getByText("保存しました：/home/user/日報/2026-04-05_日報.txt"),
    ).toBeInTheDocument();
  });

  it("asks once before overwriting; declining writes nothing and keeps the earlier status", async () => {
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    await renderScreen();
    await runFetch();
    fireEvent.click(button("ファイルに保存"));
    await settle();
    expect(
      screen.getByText("保存しました：/home/user/日報/2026-04-05_日報.txt"),
    ).toBeInTheDocument();

    vi.mocked(saveReportFile).mockResolvedValueOnce({
      status: "exists",
      path: "/home/user/日報/a.txt",
    });
    fireEvent.click(button("ファイルに保存"));
    await settle();
    expect(confirm).toHaveBeenCalledTimes(1);
    expect(confirm).toHaveBeenCalledWith(
      "/home/user/日報/a.txt は既に存在します。上書きしますか？",
    );
    expect(saveReportFile).toHaveBeenCalledTimes(2);
    expect(
      screen.getByText("保存しました：/home/user/日報/2026-04-05_日報.txt"),
    ).toBeInTheDocument();
  });

  it("overwrites after the user agrees", async () => {
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
    vi.mocked(saveReportFile).mockResolvedValueOnce({
      status: "exists",
      path: "/p/2026-04-05_日報.txt",
    });
    await renderScreen();
    await runFetch();
    fireEvent.click(button("ファイルに保存"));
    await settle();
    expect(confirm).toHaveBeenCalledTimes(1);
    expect(vi.mocked(saveReportFile).mock.calls.map(([request]) => request.overwrite)).toEqual([
      false,
      true,
    ]);
    expect(
      screen.getByText("保存しました：/home/user/日報/2026-04-05_日報.txt"),
    ).toBeInTheDocument();
  });

  it("shows a failed save without the command's text", async () => {
    vi.mocked(saveReportFile).mockRejectedValueOnce("permission denied");
    await renderScreen();
    await runFetch();
    fireEvent.click(button("ファイルに保存"));
    await settle();
    expect(
      screen.getByText(
        "保存に失敗しました。別の出力フォルダを選択するか、もう一度お試しください。",
      ),
    ).toBeInTheDocument();
    expect(screen.queryByText(/permission denied/)).toBeNull();
  });

  it("a new body from 日報本文に反映 puts the copy and file statuses back to idle", async () => {
    await renderScreen();
    await runFetch();
    fireEvent.click(button("クリップボードにコピー"));
    fireEvent.click(button("ファイルに保存"));
    await settle();
    expect(screen.getByText("コピーしました")).toBeInTheDocument();
    fireEvent.click(button("日報本文に反映"));
    expect(screen.queryByText("コピーしました")).toBeNull();
    expect(screen.queryByText(/^保存しました：/)).toBeNull();
  });
});

describe("ReportScreen: details draft", () => {
  it("autosaves the draft after the pause", async () => {
    await renderScreen();
    fireEvent.change(field("details-draft"), { target: { value: "新しい内訳" } });
    expect(screen.getByText("未保存の変更があります")).toBeInTheDocument();
    await settle(AUTOSAVE_DELAY_MS);
    expect(backend.stored.detailsDraft).toBe("新しい内訳");
    expect(screen.getByText("保存しました")).toBeInTheDocument();
  });
});
