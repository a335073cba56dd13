import { useState } from "react";
import type { AppSettings } from "../api/types";
import { AutosaveStatusLine } from "../autosave/AutosaveStatusLine";
import type { AutosaveFieldProps, AutosaveStatusLineState } from "../autosave/useAutosave";
import { CardHead } from "../components/CardHead";
import { FolderField, FormatField, Token } from "./OutputFields";
import { validateOutputSettings, type OutputDraft, type OutputField } from "./outputSettings";
import { pickFolder } from "./pickFolder";
import type { SavePatch } from "./useSettings";

export interface OutputFilesCardProps {
  settings: AppSettings;
  savePatch: SavePatch;
  draft: OutputDraft;
  setDraft: (draft: OutputDraft) => void;
  fieldProps: AutosaveFieldProps;
  statusLine: AutosaveStatusLineState;
}

type FolderFieldName = Extract<OutputField, "outputFolder" | "screenshotFolder">;

export function OutputFilesCard(props: OutputFilesCardProps) {
  const { settings, savePatch, draft, setDraft, fieldProps, statusLine } = props;
  const [pickerFailed, setPickerFailed] = useState<FolderFieldName | null>(null);
  const problems = validateOutputSettings(draft);
  const edit = (field: OutputField) => (value: string) => setDraft({ ...draft, [field]: value });

  const browse = (field: FolderFieldName, title: string) => async () => {
    setPickerFailed(null);
    try {
      const path = await pickFolder(title, draft[field]);
      if (path !== null) setDraft({ ...draft, [field]: path });
    } catch {
      setPickerFailed(field);
    }
  };

  return (
    <div className="card">
      <CardHead
        title="ファイルの出力"
        hint="日報作成画面の「ファイルに保存」と、確認用スクショの保存がこの設定を使います。"
      />
      <FolderField
        id="output-folder"
        label="日報の出力フォルダ"
        value={draft.outputFolder}
        onChange={edit("outputFolder")}
        fieldProps={fieldProps}
        error={problems.outputFolder}
        onBrowse={browse("outputFolder", "日報の出力フォルダを選択")}
        pickerFailed={pickerFailed === "outputFolder"}
      />
      <FormatField
        id="filename-format"
        label="日報のファイル名形式"
        chipsLabel="日付の書式"
        value={draft.filenameFormat}
        onChange={edit("filenameFormat")}
        fieldProps={fieldProps}
        error={problems.filenameFormat}
        hint={
          <>
            <Token>YYYY-MM-DD</Token>
            {" が対象日に置き換わります。拡張子もここに書きます （"}
            <Token>.txt</Token>
            {" / "}
            <Token>.md</Token>
            {"）。書かなかった場合は "}
            <Token>.txt</Token>
            {" で保存されます。"}
          </>
        }
      />
      <label className="checkbox">
        <input
          id="save-screenshots"
          className="checkbox__box"
          type="checkbox"
          checked={settings.saveScreenshots}
          onChange={(event) => void savePatch({ saveScreenshots: event.target.checked })}
        />
        スクショを PNG ファイルとしても保存する
      </label>
      <FolderField
        id="screenshot-folder"
        label="スクショの保存先"
        value={draft.screenshotFolder}
        onChange={edit("screenshotFolder")}
        fieldProps={fieldProps}
        onBrowse={browse("screenshotFolder", "スクショの保存先を選択")}
        pickerFailed={pickerFailed === "screenshotFolder"}
        hint="空のままにすると、日報の出力フォルダへ保存します。参照…で選んだあとに空へ戻すには、 入力欄を消してください。"
      />
      <FormatField
        id="screenshot-filename-format"
        label="スクショのファイル名形式"
        chipsLabel="スクショの日付の書式"
        value={draft.screenshotFilenameFormat}
        onChange={edit("screenshotFilenameFormat")}
        fieldProps={fieldProps}
        error={problems.screenshotFilenameFormat}
        hint={
          <>
            <Token>YYYY-MM-DD</Token>
            {" が対象日に置き換わります。1 回の取得で 2 枚 保存するため、"}
            <Token>_月次</Token>
            {" / "}
            <Token>_当日</Token>
            {" と "}
            <Token>.png</Token>
            {" はアプリが付けます。"}
          </>
        }
      />
      <div className="card__footer">
        <AutosaveStatusLine {...statusLine} />
      </div>
    </div>
  );
}
