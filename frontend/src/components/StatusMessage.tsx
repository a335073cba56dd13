import type { ReactNode } from "react";

export type StatusTone = "ok" | "warn" | "error" | "busy";

export interface StatusMessageProps {
  tone: StatusTone;
  text: string;
  action?: ReactNode;
}

export function StatusMessage({ tone, text, action }: StatusMessageProps) {
  return (
    <p className={`status status--${tone}`} role="status">
      <span className="status__dot" aria-hidden="true" />
      <span>{text}</span>
      {action}
    </p>
  );
}
