import { StatusMessage } from "../components/StatusMessage";
import { StepCardHead } from "./StepCardHead";
import type { CopyStatus, FileStatus } from "./useReport";

export interface OutputCardProps {
  body: string;
  onBodyChange: (body: string) => void;
  copyStatus: CopyStatus;
  fileStatus: FileStatus;
  savedPath: string;
  onCopy: () => void;
  onSave: () => void;
}

export function OutputCard(props: OutputCardProps) {
  const { body, copyStatus, fileStatus } = props;
  const empty = body === "";
  return (
    <div className="card">
      <StepCardHead
        step={3}
        title="日報を出力する"
        hint="取得に成功すると本文がここに表示されます。手を入れてから、コピーするか、設定画面で指定した 出力フォルダ・ファイル名で保存します。"
      />
      <div className="field">
        <label className="field__label" htmlFor="report-body">
          日報本文
        </label>
        <textarea
          id="report-body"
          className="textarea textarea--mono"
          rows={12}
          value={body}
          onChange={(event) => props.onBodyChange(event.target.value)}
        />
        <p className="field__hint">
          {empty ? "勤怠の取得に成功すると本文が表示されます。" : `${body.length} 文字`}
        </p>
      </div>
      <div className="card__footer">
        <button type="button" className="btn btn--primary" disabled={empty} onClick={props.onCopy}>
          クリップボードにコピー
        </button>
        <button type="button" className="btn" disabled={empty} onClick={props.onSave}>
          ファイルに保存
        </button>
      </div>
      {copyStatus === "copied" && <StatusMessage tone="ok" text="コピーしました" />}
      {copyStatus === "failed" && (
        <StatusMessage tone="error" text="コピーに失敗しました。もう一度お試しください。" />
      )}
      {fileStatus === "saved" && (
        <StatusMessage tone="ok" text={`保存しました：${props.savedPath}`} />
      )}
      {fileStatus === "failed" && (
        <StatusMessage
          tone="error"
          text="保存に失敗しました。別の出力フォルダを選択するか、もう一度お試しください。"
        />
      )}
    </div>
  );
}
