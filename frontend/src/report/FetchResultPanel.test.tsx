import { fireEvent, render, screen, within } from "@testing-library/react";
import { openCrowdworksLogin } from "../api/commands";
import type { FetchResult, ScreenshotResult } from "../timesheet";
import { FetchResultPanel, listOrNone } from "./FetchResultPanel";
import { ScreenshotGallery } from "./ScreenshotGallery";

vi.mock("../api/commands");

const success: FetchResult = {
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
  availableContracts: [],
  availableMonths: [],
};

function renderPanel(result: FetchResult, onRetry = vi.fn()) {
  const { container } = render(
    <FetchResultPanel result={result} saveFailures={[]} onRetry={onRetry} />,
  );
  const alert = container.firstElementChild as HTMLElement;
  const texts = (selector: string) =>
    Array.from(alert.querySelectorAll(selector), (element) => element.textContent);
  return { alert, texts, onRetry };
}

describe("FetchResultPanel", () => {
  it.each<[FetchResult, string, string, string[], string[]]>([
    [
      { status: "not_logged_in" },
      "warn",
      "ログインが必要です。ログインしてから再試行してください。",
      [],
      ["ログイン画面を開く"],
    ],
    [
      { status: "project_not_found", projectKeywords: ["ABC"], availableContracts: [] },
      "warn",
      "登録キーワードに一致する案件が見つかりませんでした。",
      ["登録キーワード: ABC", "読み取れた契約: なし"],
      [],
    ],
    [
      {
        status: "year_month_not_found",
        projectLabel: "ABC案件",
        targetYearMonth: "202604",
        availableMonths: ["2026年2月", "2026年3月"],
      },
      "warn",
      "「ABC案件」に2026年4月の年月が見つかりませんでした。",
      ["選択可能な年月: 2026年2月、2026年3月"],
      [],
    ],
    [
      {
        status: "daily_row_not_found",
        targetYearMonth: "202604",
        targetDate: "2026-04-05",
        availableDates: ["4/4", "04/05"],
      },
      "warn",
      "2026年4月の表に対象日（2026-04-05）の行が見つかりませんでした。",
      ["読み取れた日付: 4/4、04/05"],
      [],
    ],
    [
      { status: "structure_changed", reason: "select_missing" },
      "error",
      "ページの構成が変わった可能性があります。案件・年月の選択欄が見つかりませんでした。",
      [],
      [],
    ],
    [
      { status: "structure_changed", reason: "monthly_summary_labels_missing" },
      "error",
      "ページの構成が変わった可能性があります。今月の合計・残り時間の表示が見つかりませんでした。",
      [],
      [],
    ],
    [
      { status: "structure_changed", reason: "daily_table_headers_missing" },
      "error",
      "ページの構成が変わった可能性があります。日別の勤怠表が見つかりませんでした。",
      [],
      [],
    ],
    [
      { status: "render_timeout", step: "contract" },
      "error",
      "CrowdWorks の画面（案件の切り替え）の表示が完了しませんでした。しばらくしてから再試行してください。",
      [],
      ["再試行"],
    ],
    [
      { status: "render_timeout", step: "year_month" },
      "error",
      "CrowdWorks の画面（年月の切り替え）の表示が完了しませんでした。しばらくしてから再試行してください。",
      [],
      ["再試行"],
    ],
    [
      { status: "network_error", message: "CrowdWorks browser window is not open" },
      "error",
      "通信に失敗しました。しばらくしてから再試行してください。（詳細: CrowdWorks browser window is not open）",
      [],
      ["再試行"],
    ],
  ])("shows %j", (result, tone, title, details, actions) => {
    const { alert, texts } = renderPanel(result);
    expect(alert).toHaveClass("alert", `alert--${tone}`);
    expect(texts(".alert__title")).toEqual([title]);
    expect(texts(".alert__detail")).toEqual(details);
    expect(texts(".alert__actions button")).toEqual(actions);
  });

  it("shows a success with its four tiles and the work content", () => {
    const { alert, texts } = renderPanel(success);
    expect(alert).toHaveClass("alert--ok");
    expect(texts(".alert__title")).toEqual(["ABC案件 の勤怠を取得しました。"]);
    expect(texts(".stat")).toEqual([
      "当日の勤務10:00〜19:30",
      "当日の実働8時間30分",
      "今月の合計120時間0分",
      "今月の残り40時間0分",
    ]);
    expect(texts(".alert__detail")).toEqual(["作業内容: 実装"]);
    expect(alert.querySelector(".alert__actions")).toBeNull();
    expect(alert.querySelector(".screenshots")).toBeNull();
  });

  it("leaves out an empty work content", () => {
    const { texts } = renderPanel({ ...success, workContent: "" });
    expect(texts(".alert__detail")).toEqual([]);
  });

  it("retries and opens the login page from its actions; a failed open is not shown", async () => {
    const retry = renderPanel({ status: "network_error", message: "x" });
    fireEvent.click(within(retry.alert).getByRole("button", { name: "再試行" }));
    expect(retry.onRetry).toHaveBeenCalledTimes(1);

    vi.mocked(openCrowdworksLogin).mockRejectedValueOnce("not open");
    const login = renderPanel({ status: "not_logged_in" });
    fireEvent.click(within(login.alert).getByRole("button", { name: "ログイン画面を開く" }));
    expect(openCrowdworksLogin).toHaveBeenCalledTimes(1);
    await Promise.resolve();
    expect(login.alert.querySelectorAll(".alert__detail")).toHaveLength(0);
  });
});

describe("listOrNone", () => {
  it.each([
    [[], "なし"],
    [["a"], "a"],
    [["a", "b", "c"], "a、b、c"],
  ])("%j gives %s", (items, text) => {
    expect(listOrNone(items)).toBe(text);
  });
});

const MONTHLY: ScreenshotResult = { status: "captured", dataUrl: "data:image/png;base64,MMMM" };
const DAILY: ScreenshotResult = { status: "captured", dataUrl: "data:image/png;base64,DDDD" };

describe("ScreenshotGallery", () => {
  it("shows nothing when both shots are absent", () => {
    const { container } = render(<ScreenshotGallery saveFailures={[]} />);
    expect(container).toBeEmptyDOMElement();
  });

  it.each<[ScreenshotResult, string]>([
    [
      { status: "failed", reason: "capture_failed" },
      "スクショを取得できませんでした。CrowdWorks のウィンドウで値を確認してください",
    ],
    [
      { status: "failed", reason: "row_not_found" },
      "対象日の行が見つからず、スクショを取得できませんでした。CrowdWorks のウィンドウで値を確認してください",
    ],
  ])("shows the failure text in place of a failed shot", (daily, text) => {
    render(<ScreenshotGallery monthly={MONTHLY} daily={daily} saveFailures={[]} />);
    expect(screen.getAllByRole("img").map((image) => image.getAttribute("alt"))).toEqual([
      "月次スクショ",
    ]);
    expect(screen.getByText(text)).toBeInTheDocument();
  });

  it("notes a failed save under that shot only", () => {
    render(<ScreenshotGallery monthly={MONTHLY} daily={DAILY} saveFailures={["daily"]} />);
    const note = screen.getByText(
      "スクショをファイルに保存できませんでした。設定の保存先フォルダを確認してください",
    );
    expect(note.previousElementSibling?.querySelector("img")).toHaveAttribute(
      "alt",
      "当日スクショ",
    );
  });

  function openDaily() {
    render(<ScreenshotGallery monthly={MONTHLY} daily={DAILY} saveFailures={[]} />);
    fireEvent.click(screen.getByRole("button", { name: "当日スクショ" }));
    return screen.getByRole("dialog", { name: "当日スクショ" });
  }

  it("enlarges a shot at its natural size", () => {
    const dialog = openDaily();
    expect(within(dialog).getByRole("img")).toHaveAttribute("alt", "当日スクショ（原寸）");
    expect(within(dialog).getByRole("img")).toHaveAttribute("src", DAILY.dataUrl);
  });

  it.each<[string, (dialog: HTMLElement) => void, boolean]>([
    ["Escape anywhere", () => fireEvent.keyDown(document.body, { key: "Escape" }), false],
    [
      "a click on the backdrop",
      (dialog) => fireEvent.click(dialog.parentElement as HTMLElement),
      false,
    ],
    [
      "閉じる",
      (dialog) => fireEvent.click(within(dialog).getByRole("button", { name: "閉じる" })),
      false,
    ],
    ["a click on the image", (dialog) => fireEvent.click(within(dialog).getByRole("img")), true],
    [
      "a click on the panel's bar",
      (dialog) => fireEvent.click(dialog.firstElementChild as HTMLElement),
      true,
    ],
    ["another key", () => fireEvent.keyDown(document.body, { key: "Enter" }), true],
  ])("after %s the dialog stays open: %s", (_, act, stays) => {
    const dialog = openDaily();
    act(dialog);
    expect(screen.queryByRole("dialog") !== null).toBe(stays);
  });
});
