import { useRef } from "react";
import type { AppSettings } from "../api/types";
import { AutosaveStatusLine } from "../autosave/AutosaveStatusLine";
import { useAutosaveField } from "../autosave/useAutosave";
import { CardHead } from "../components/CardHead";
import { InsertChips } from "../components/InsertChips";
import { SettingsScreenFrame } from "../components/SettingsScreenFrame";
import { useSettings } from "../settings/useSettings";
import { useSettingsDraft } from "../settings/useSettingsDraft";
import { TEMPLATE_TOKENS } from "./templateTokens";

const pickTemplate = (settings: AppSettings) => settings.commonTemplate;
const TOKENS = TEMPLATE_TOKENS.map(({ token }) => token);

export function TemplateScreen() {
  const { settings, status, saveStatus, savePatch } = useSettings();
  const [draft, setDraft] = useSettingsDraft(settings, pickTemplate);
  const textareaRef = useRef<HTMLTextAreaElement>(null);

  const dirty = settings !== null && draft !== null && draft !== settings.commonTemplate;
  const { fieldProps, statusLine } = useAutosaveField({
    draft,
    dirty,
    saveStatus,
    save: () => savePatch({ commonTemplate: draft ?? "" }),
  });

  return (
    <SettingsScreenFrame
      title="テンプレート設定"
      lead="案件共通の日報テンプレートを編集します。差し込み変数は日報の生成時に置き換わります。"
      status={status}
      ready={draft !== null}
    >
      <div className="card">
        <div className="field">
          <label className="field__label" htmlFor="common-template">
            共通テンプレート
          </label>
          <InsertChips label="差し込み変数" tokens={TOKENS} target={textareaRef} />
          <textarea
            ref={textareaRef}
            id="common-template"
            className="textarea textarea--mono"
            rows={12}
            value={draft ?? ""}
            onChange={(event) => setDraft(event.target.value)}
            {...fieldProps}
          />
        </div>
        <div className="card__footer">
          <AutosaveStatusLine {...statusLine} />
        </div>
      </div>
      <div className="card">
        <CardHead title="使える差し込み変数" />
        <ul className="rows">
          {TEMPLATE_TOKENS.map(({ token, description }) => (
            <li className="token-row" key={token}>
              <code className="token">{token}</code>
              <span>{description}</span>
            </li>
          ))}
        </ul>
      </div>
    </SettingsScreenFrame>
  );
}
