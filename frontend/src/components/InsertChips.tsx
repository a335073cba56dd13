import { useId, type RefObject } from "react";
import { insertAtCaret, type TextField } from "./insertAtCaret";

export interface InsertChipsProps {
  label: string;
  tokens: readonly string[];
  target: RefObject<TextField | null>;
}

/** Buttons that type a token into the target field at its caret. */
export function InsertChips({ label, tokens, target }: InsertChipsProps) {
  const labelId = useId();
  return (
    <div className="chips" role="group" aria-labelledby={labelId}>
      <span id={labelId} className="chips__label">
        {label}
      </span>
      {tokens.map((token) => (
        <button
          key={token}
          type="button"
          className="chip"
          // Keeps the focus, caret and selection in the target field.
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => {
            if (target.current) insertAtCaret(target.current, token);
          }}
        >
          {token}
        </button>
      ))}
    </div>
  );
}
