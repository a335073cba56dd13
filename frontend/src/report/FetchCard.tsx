import type { ReactNode } from "react";
import { StatusMessage } from "../components/StatusMessage";
import { StepCardHead } from "./StepCardHead";

export interface FetchCardProps {
  keywords: readonly string[];
  keyword: string;
  onKeywordChange: (keyword: string) => void;
  targetDate: string;
  onTargetDateChange: (date: string) => void;
  canStart: boolean;
  fetching: boolean;
  hasResult: boolean;
  onStart: () => void;
  /** The result panel, shown under the footer. */
  children: ReactNode;
}

export function FetchCard(props: FetchCardProps) {
  const { keywords, keyword, targetDate, fetching } = props;
  return (
    <div className="card">
      <StepCardHead
        step={2}
        title="勤怠を取得する"
        hint="CrowdWorks のタイムシートから対象日の勤務時間を読み取り、日報本文を組み立てます。"
      />
      <div className="field">
        <label
          className="field__label"
          htmlFor={keywords.length > 0 ? "project-keyword" : undefined}
        >
          対象案件キーワード
        </label>
        {keywords.length === 0 ? (
          <p className="field__hint">
            キーワードが未登録です。左メニューの「案件設定」で登録してください。
          </p>
        ) : (
          <select
            id="project-keyword"
            className="select"
            value={keyword}
            onChange={(event) => props.onKeywordChange(event.target.value)}
          >
            {keyword === "" && <option value="">選択してください</option>}
            {/* The list may hold the same keyword twice. */}
            {keywords.map((entry, index) => (
              <option key={index} value={entry}>
                {entry}
              </option>
            ))}
          </select>
        )}
      </div>
      <div className="field">
        <label className="field__label" htmlFor="target-date">
          対象日
        </label>
        <input
          id="target-date"
          className="input"
          type="date"
          value={targetDate}
          onChange={(event) => props.onTargetDateChange(event.target.value)}
        />
      </div>
      <div className="card__footer">
        <button
          type="button"
          className="btn btn--primary"
          disabled={!props.canStart}
          aria-busy={fetching}
          onClick={props.onStart}
        >
          勤怠取得を実行
        </button>
        {fetching ? (
          <StatusMessage tone="busy" text="CrowdWorks から取得しています…" />
        ) : (
          !props.hasResult && <p className="card__hint">キーワードと対象日を選ぶと実行できます。</p>
        )}
      </div>
      {props.children}
    </div>
  );
}
