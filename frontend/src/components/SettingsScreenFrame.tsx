import type { ReactNode } from "react";
import type { LoadStatus } from "../settings/useSettings";

export const SETTINGS_LOAD_FAILED = "設定の読み込みに失敗しました。アプリを再起動してください。";

export interface SettingsScreenFrameProps {
  title: string;
  lead: string;
  status: LoadStatus;
  /** The settings copy and the screen's draft are both there. */
  ready: boolean;
  children: ReactNode;
}

/** Heading plus the load failure, the loading text, or the screen itself. */
export function SettingsScreenFrame({
  title,
  lead,
  status,
  ready,
  children,
}: SettingsScreenFrameProps) {
  const shown = status !== "error" && ready;
  return (
    <section className="page">
      <header className="page__header">
        <h1>{title}</h1>
        {shown && <p className="page__lead">{lead}</p>}
      </header>
      {status === "error" ? (
        <div className="alert alert--error" role="alert">
          <p className="alert__title">{SETTINGS_LOAD_FAILED}</p>
        </div>
      ) : shown ? (
        children
      ) : (
        <p className="screen-placeholder">設定を読み込んでいます…</p>
      )}
    </section>
  );
}
