import type { UpdateState } from "./useUpdater";

const CHECK_FAILED = "アップデートの確認に失敗しました";
const INSTALL_FAILED = "更新の適用に失敗しました";

export function UpdateCard({ update }: { update: UpdateState }) {
  const { state, version, error, check, install } = update;
  const offered = state === "available" || state === "dismissed" || state === "installing";
  const busy = state === "checking" || state === "installing";
  return (
    <div className="card">
      <div className="card__head">
        <h2 className="card__title">アップデート</h2>
        <p className="card__hint">
          起動時に自動で確認します。ここから手動で確認することもできます。
        </p>
      </div>
      {offered && (
        <p className="badge badge--warn">{`新しいバージョン ${version} が利用できます。`}</p>
      )}
      {state === "upToDate" && <p className="badge badge--ok">最新版を使用しています。</p>}
      {error !== null && (
        <div className="alert alert--error" role="alert">
          <p className="alert__title">{`${state === "failed" ? CHECK_FAILED : INSTALL_FAILED}: ${error}`}</p>
        </div>
      )}
      <div className="card__footer">
        <button type="button" className="btn" onClick={() => void check()} disabled={busy}>
          {state === "checking" ? "確認中…" : "アップデートを確認"}
        </button>
        {offered && (
          <button
            type="button"
            className="btn btn--primary"
            onClick={() => void install()}
            disabled={busy}
          >
            {state === "installing" ? "更新を適用しています…" : "今すぐ更新"}
          </button>
        )}
      </div>
    </div>
  );
}
