import type { ReactNode } from "react";
import { openCrowdworksLogin } from "../api/commands";
import {
  yearMonthLabel,
  type FetchResult,
  type RenderStep,
  type ScreenshotSlot,
  type StructureChangedReason,
} from "../timesheet";
import { ScreenshotGallery } from "./ScreenshotGallery";
import { StatTile } from "./StatTile";

/** A list's items joined by "、", or "なし" when there are none. */
export function listOrNone(items: readonly string[]): string {
  return items.length > 0 ? items.join("、") : "なし";
}

const REASON_TEXTS: Record<StructureChangedReason, string> = {
  select_missing: "案件・年月の選択欄",
  monthly_summary_labels_missing: "今月の合計・残り時間の表示",
  daily_table_headers_missing: "日別の勤怠表",
};

const STEP_TEXTS: Record<RenderStep, string> = {
  contract: "案件の切り替え",
  year_month: "年月の切り替え",
};

type Tone = "ok" | "warn" | "error";

interface PanelContent {
  tone: Tone;
  title: string;
  details?: ReactNode;
  action?: ReactNode;
}

export interface FetchResultPanelProps {
  result: FetchResult;
  saveFailures: readonly ScreenshotSlot[];
  onRetry: () => void;
}

function detailLines(...lines: string[]) {
  return lines.map((line) => (
    <p className="alert__detail" key={line}>
      {line}
    </p>
  ));
}

function smallButton(text: string, onClick: () => void) {
  return (
    <button type="button" className="btn btn--sm" onClick={onClick}>
      {text}
    </button>
  );
}

function panelContent({ result, saveFailures, onRetry }: FetchResultPanelProps): PanelContent {
  switch (result.status) {
    case "success":
      return {
        tone: "ok",
        title: `${result.projectLabel} の勤怠を取得しました。`,
        details: (
          <>
            <div className="stat-grid">
              <StatTile
                label="当日の勤務"
                value={`${result.dailyStartTime}〜${result.dailyEndTime}`}
              />
              <StatTile label="当日の実働" value={result.dailyWorkTime} />
              <StatTile label="今月の合計" value={result.monthlyWorkTime} />
              <StatTile label="今月の残り" value={result.remainingTime} />
            </div>
            <ScreenshotGallery
              monthly={result.monthlyScreenshot}
              daily={result.dailyScreenshot}
              saveFailures={saveFailures}
            />
            {result.workContent !== "" && detailLines(`作業内容: ${result.workContent}`)}
          </>
        ),
      };
    case "not_logged_in":
      return {
        tone: "warn",
        title: "ログインが必要です。ログインしてから再試行してください。",
        // A failure to open the login page is not shown.
        action: smallButton("ログイン画面を開く", () => void openCrowdworksLogin().catch(() => {})),
      };
    case "project_not_found":
      return {
        tone: "warn",
        title: "登録キーワードに一致する案件が見つかりませんでした。",
        details: detailLines(
          `登録キーワード: ${listOrNone(result.projectKeywords)}`,
          `読み取れた契約: ${listOrNone(result.availableContracts)}`,
        ),
      };
    case "year_month_not_found":
      return {
        tone: "warn",
        title: `「${result.projectLabel}」に${yearMonthLabel(result.targetYearMonth)}の年月が見つかりませんでした。`,
        details: detailLines(`選択可能な年月: ${listOrNone(result.availableMonths)}`),
      };
    case "daily_row_not_found":
      return {
        tone: "warn",
        title: `${yearMonthLabel(result.targetYearMonth)}の表に対象日（${result.targetDate}）の行が見つかりませんでした。`,
        details: detailLines(`読み取れた日付: ${listOrNone(result.availableDates)}`),
      };
    case "structure_changed":
      return {
        tone: "error",
        title: `ページの構成が変わった可能性があります。${REASON_TEXTS[result.reason]}が見つかりませんでした。`,
      };
    case "render_timeout":
      return {
        tone: "error",
        title: `CrowdWorks の画面（${STEP_TEXTS[result.step]}）の表示が完了しませんでした。しばらくしてから再試行してください。`,
        action: smallButton("再試行", onRetry),
      };
    case "network_error":
      return {
        tone: "error",
        title: `通信に失敗しました。しばらくしてから再試行してください。（詳細: ${result.message}）`,
        action: smallButton("再試行", onRetry),
      };
  }
}

/** One fetch result as an alert: title, details and the action that fits it. */
export function FetchResultPanel(props: FetchResultPanelProps) {
  const { tone, title, details, action } = panelContent(props);
  return (
    <div className={`alert alert--${tone}`}>
      <p className="alert__title">{title}</p>
      {details}
      {action && <div className="alert__actions">{action}</div>}
    </div>
  );
}
