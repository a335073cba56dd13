import { AutosaveStatusLine } from "../autosave/AutosaveStatusLine";
import type { AutosaveFieldProps, AutosaveStatusLineState } from "../autosave/useAutosave";
import { StepCardHead } from "./StepCardHead";

export interface DetailsCardProps {
  draft: string;
  onDraftChange: (draft: string) => void;
  fieldProps: AutosaveFieldProps;
  statusLine: AutosaveStatusLineState;
  /** Builds the body again from the successful result; absent without one. */
  onApply: (() => void) | undefined;
}

export function DetailsCard({
  draft,
  onDraftChange,
  fieldProps,
  statusLine,
  onApply,
}: DetailsCardProps) {
  return (
    <div className="card">
      <StepCardHead
        step={1}
        title="内訳を書く"
        hint="先に書いておけば取得と同時に反映されます。下書きは保存され、次にアプリを開いたときも残ります。"
      />
      <div className="field">
        <label className="field__label" htmlFor="details-draft">
          内訳（下書き）
        </label>
        <textarea
          id="details-draft"
          className="textarea"
          rows={6}
          value={draft}
          onChange={(event) => onDraftChange(event.target.value)}
          {...fieldProps}
        />
      </div>
      <div className="card__footer">
        <button type="button" className="btn" disabled={!onApply} onClick={onApply}>
          日報本文に反映
        </button>
        <AutosaveStatusLine {...statusLine} />
      </div>
    </div>
  );
}
