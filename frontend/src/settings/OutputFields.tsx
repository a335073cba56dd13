import { useRef, type ReactNode } from "react";
import type { AutosaveFieldProps } from "../autosave/useAutosave";
import { InsertChips } from "../components/InsertChips";
import { DATE_TOKENS } from "./outputSettings";

export const PICKER_FAILED =
  "フォルダ選択ダイアログを開けませんでした。パスを直接入力してください。";

interface TextFieldProps {
  id: string;
  label: string;
  value: string;
  onChange: (value: string) => void;
  fieldProps: AutosaveFieldProps;
  error?: string | undefined;
  hint?: ReactNode;
}

function ErrorLine({ id, text }: { id?: string; text: string }) {
  return (
    <p id={id} className="field__error" role="alert">
      {text}
    </p>
  );
}

export interface FolderFieldProps extends TextFieldProps {
  onBrowse: () => void;
  pickerFailed: boolean;
}

/** A folder path typed in, or chosen with "参照…". */
export function FolderField(props: FolderFieldProps) {
  const { id, label, value, onChange, fieldProps, error, hint, onBrowse, pickerFailed } = props;
  const errorId = `${id}-error`;
  return (
    <div className="field">
      <label className="field__label" htmlFor={id}>
        {label}
      </label>
      <div className="field__control">
        <input
          id={id}
          className="input"
          type="text"
          value={value}
          onChange={(event) => onChange(event.target.value)}
          aria-invalid={error !== undefined ? true : undefined}
          aria-describedby={error !== undefined ? errorId : undefined}
          {...fieldProps}
        />
        <button type="button" className="btn" aria-label={`${label}を参照…`} onClick={onBrowse}>
          参照…
        </button>
      </div>
      {error !== undefined && <ErrorLine id={errorId} text={error} />}
      {pickerFailed && <ErrorLine text={PICKER_FAILED} />}
      {hint !== undefined && <p className="field__hint">{hint}</p>}
    </div>
  );
}

export interface FormatFieldProps extends TextFieldProps {
  chipsLabel: string;
}

/** A file-name format with chips that type the date tokens into it. */
export function FormatField(props: FormatFieldProps) {
  const { id, label, value, onChange, fieldProps, error, hint, chipsLabel } = props;
  const inputRef = useRef<HTMLInputElement>(null);
  const errorId = `${id}-error`;
  return (
    <div className="field">
      <label className="field__label" htmlFor={id}>
        {label}
      </label>
      <InsertChips label={chipsLabel} tokens={DATE_TOKENS} target={inputRef} />
      <input
        ref={inputRef}
        id={id}
        className="input"
        type="text"
        value={value}
        onChange={(event) => onChange(event.target.value)}
        aria-invalid={error !== undefined ? true : undefined}
        aria-describedby={error !== undefined ? errorId : undefined}
        {...fieldProps}
      />
      {error !== undefined && <ErrorLine id={errorId} text={error} />}
      {hint !== undefined && <p className="field__hint">{hint}</p>}
    </div>
  );
}

export function Token({ children }: { children: string }) {
  return <code className="token">{children}</code>;
}
