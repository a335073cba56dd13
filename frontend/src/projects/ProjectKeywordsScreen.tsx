import { useState } from "react";
import type { AppSettings } from "../api/types";
import { AutosaveStatusLine } from "../autosave/AutosaveStatusLine";
import { useAutosaveField, type AutosaveFieldProps } from "../autosave/useAutosave";
import { CardHead } from "../components/CardHead";
import { SettingsScreenFrame } from "../components/SettingsScreenFrame";
import { useSettings } from "../settings/useSettings";
import { useSettingsDraft } from "../settings/useSettingsDraft";
import { insertAt, nonBlankKeywords, removeAt, replaceAt, sameKeywords } from "./keywordList";

interface DeletedKeyword {
  keyword: string;
  index: number;
}

const pickKeywords = (settings: AppSettings) => settings.projectKeywords;

export function ProjectKeywordsScreen() {
  const { settings, status, saveStatus, savePatch } = useSettings();
  const [draft, setDraft] = useSettingsDraft(settings, pickKeywords);
  const [newKeyword, setNewKeyword] = useState("");
  const [deleted, setDeleted] = useState<DeletedKeyword | null>(null);

  const dirty =
    settings !== null &&
    draft !== null &&
    !sameKeywords(nonBlankKeywords(draft), settings.projectKeywords);
  const { fieldProps, statusLine } = useAutosaveField({
    draft,
    dirty,
    saveStatus,
    save: () => savePatch({ projectKeywords: nonBlankKeywords(draft ?? []) }),
  });

  const add = () => {
    const keyword = newKeyword.trim();
    if (keyword === "" || draft === null) return;
    setDraft([...draft, keyword]);
    setNewKeyword("");
    setDeleted(null);
  };

  return (
    <SettingsScreenFrame
      title="案件設定"
      lead="対象案件を判定するための部分一致キーワードを登録します。登録キーワード間は OR 条件です。"
      status={status}
      ready={draft !== null}
    >
      <div className="card">
        <CardHead
          title="登録キーワード"
          hint="CrowdWorks の契約選択プルダウンに表示される文字列の一部を入れてください。"
        />
        {deleted !== null && (
          <div className="undo-notice" role="status">
            <span className="undo-notice__text">{`「${deleted.keyword}」を削除しました`}</span>
            <button
              type="button"
              className="undo-notice__action"
              onClick={() => {
                setDraft((current) => insertAt(current ?? [], deleted.index, deleted.keyword));
                setDeleted(null);
              }}
            >
              元に戻す
            </button>
          </div>
        )}
        {draft !== null && (
          <KeywordRows
            keywords={draft}
            fieldProps={fieldProps}
            onEdit={(index, keyword) => {
              setDraft(replaceAt(draft, index, keyword));
              setDeleted(null);
            }}
            onDelete={(index) => {
              setDeleted({ keyword: draft[index] ?? "", index });
              setDraft(removeAt(draft, index));
            }}
          />
        )}
        <div className="add-row">
          <div className="field">
            <label className="field__label" htmlFor="new-project-keyword">
              新しいキーワード
            </label>
            <input
              id="new-project-keyword"
              className="input"
              type="text"
              value={newKeyword}
              onChange={(event) => setNewKeyword(event.target.value)}
            />
          </div>
          <button type="button" className="btn" onClick={add}>
            追加
          </button>
        </div>
        <div className="card__footer">
          <AutosaveStatusLine {...statusLine} />
        </div>
      </div>
    </SettingsScreenFrame>
  );
}

interface KeywordRowsProps {
  keywords: readonly string[];
  fieldProps: AutosaveFieldProps;
  onEdit: (index: number, keyword: string) => void;
  onDelete: (index: number) => void;
}

function KeywordRows({ keywords, fieldProps, onEdit, onDelete }: KeywordRowsProps) {
  if (keywords.length === 0) {
    return <p className="empty">まだキーワードがありません。下の欄から追加してください。</p>;
  }
  return (
    <ul className="rows">
      {keywords.map((keyword, index) => (
        <li className="row" key={index}>
          <label className="row__label" htmlFor={`project-keyword-${index}`}>
            {`キーワード ${index + 1}`}
          </label>
          <input
            id={`project-keyword-${index}`}
            className="input"
            type="text"
            value={keyword}
            onChange={(event) => onEdit(index, event.target.value)}
            {...fieldProps}
          />
          <button type="button" className="btn btn--danger btn--sm" onClick={() => onDelete(index)}>
            削除
          </button>
        </li>
      ))}
    </ul>
  );
}
