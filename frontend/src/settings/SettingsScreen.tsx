import type { AppSettings, LoginState } from "../api/types";
import { useAutosaveField } from "../autosave/useAutosave";
import { CardHead } from "../components/CardHead";
import { SettingsScreenFrame } from "../components/SettingsScreenFrame";
import { UpdateCard } from "../updates/UpdateCard";
import { useUpdate } from "../updates/updateContext";
import { OutputFilesCard } from "./OutputFilesCard";
import { buildOutputPatch, outputDraftDiffers, pickOutputDraft } from "./outputSettings";
import { useLoginState } from "./useLoginState";
import { useSettings, type SavePatch } from "./useSettings";
import { useSettingsDraft } from "./useSettingsDraft";

export function SettingsScreen() {
  const { settings, status, saveStatus, savePatch } = useSettings();
  const [draft, setDraft] = useSettingsDraft(settings, pickOutputDraft);
  const update = useUpdate();

  const dirty = settings !== null && draft !== null && outputDraftDiffers(settings, draft);
  const { fieldProps, statusLine } = useAutosaveField({
    draft,
    dirty,
    saveStatus,
    save: async () => {
      if (settings === null || draft === null) return true;
      // Values that fail their checks are never stored, so with none left there is nothing to do.
      const patch = buildOutputPatch(settings, draft);
      return Object.keys(patch).length > 0 ? savePatch(patch) : true;
    },
  });

  return (
    <SettingsScreenFrame
      title="設定"
      lead="日報とスクショの出力先、CrowdWorks のログイン状態を管理します。"
      status={status}
      ready={settings !== null && draft !== null}
    >
      {settings !== null && draft !== null && (
        <>
          <OutputFilesCard
            settings={settings}
            savePatch={savePatch}
            draft={draft}
            setDraft={setDraft}
            fieldProps={fieldProps}
            statusLine={statusLine}
          />
          <FetchWindowCard settings={settings} savePatch={savePatch} />
          <LoginCard />
          <UpdateCard update={update} />
        </>
      )}
    </SettingsScreenFrame>
  );
}

function FetchWindowCard({ settings, savePatch }: { settings: AppSettings; savePatch: SavePatch }) {
  return (
    <div className="card">
      <CardHead
        title="勤怠取得中のウィンドウ"
        hint="非表示にすると、勤怠取得は裏側で進みます。取得に失敗したときは、画面を確認できるよう 自動でウィンドウが表示されます。"
      />
      <label className="checkbox">
        <input
          id="show-fetch-window"
          className="checkbox__box"
          type="checkbox"
          checked={settings.showFetchWindow}
          onChange={(event) =>
            void savePatch({ showFetchWindow: event.target.checked }, { silent: true })
          }
        />
        取得中に CrowdWorks のウィンドウを表示する
      </label>
    </div>
  );
}

const LOGIN_LABELS: Record<LoginState, string> = {
  logged_in: "ログイン済み",
  logged_out: "未ログイン",
  unknown: "未確認",
};

function LoginCard() {
  const { loginState, status, login, checkSession } = useLoginState();
  const tone = loginState === "logged_in" ? "ok" : "warn";
  // A failure to open the service window is not shown.
  const ignoreFailure = (open: () => Promise<unknown>) => () => void open().catch(() => {});
  return (
    <div className="card">
      <CardHead
        title="ログイン状態"
        hint="勤怠取得には CrowdWorks へのログインが必要です。ログイン情報はアプリに保存されません。"
      />
      <p className={`badge badge--${tone}`}>
        {status === "ready" ? LOGIN_LABELS[loginState] : "確認中…"}
      </p>
      <div className="card__footer">
        <button type="button" className="btn" onClick={ignoreFailure(checkSession)}>
          セッションを確認
        </button>
        <button type="button" className="btn" onClick={ignoreFailure(login)}>
          再ログイン
        </button>
      </div>
    </div>
  );
}
