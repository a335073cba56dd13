import { StatusMessage, type StatusTone } from "../components/StatusMessage";
import type { AutosaveStatus, AutosaveStatusLineState } from "./useAutosave";

const LINES: Record<AutosaveStatus, { tone: StatusTone; text: string }> = {
  saving: { tone: "busy", text: "保存中…" },
  error: { tone: "error", text: "保存に失敗しました。" },
  dirty: { tone: "warn", text: "未保存の変更があります" },
  saved: { tone: "ok", text: "保存しました" },
};

export type AutosaveStatusLineProps = AutosaveStatusLineState;

export function AutosaveStatusLine({ status, onRetry }: AutosaveStatusLineProps) {
  const { tone, text } = LINES[status];
  const action =
    status === "error" ? (
      <button type="button" className="autosave-status__retry" onClick={onRetry}>
        再試行
      </button>
    ) : undefined;
  return <StatusMessage tone={tone} text={text} action={action} />;
}
