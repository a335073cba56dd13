import type { UpdateState } from "./useUpdater";

export function UpdateBanner({ update }: { update: UpdateState }) {
  const { state, version, notes, error, install, dismiss } = update;
  if (state !== "available" && state !== "installing") return null;
  const installing = state === "installing";
  return (
    <div className="update-banner" role="status" aria-live="polite">
      <div className="update-banner__body">
        <p className="update-banner__title">{`新しいバージョン ${version} が利用できます。`}</p>
        {notes !== null && <p className="update-banner__notes">{notes}</p>}
        {error !== null && (
          <p className="update-banner__error" role="alert">
            {`更新の適用に失敗しました: ${error}`}
          </p>
        )}
      </div>
      <div className="update-banner__actions">
        <button
          type="button"
          className="btn btn--primary btn--sm"
          onClick={() => void install()}
          disabled={installing}
        >
          {installing ? "更新を適用しています…" : "今すぐ更新"}
        </button>
        <button type="button" className="btn btn--sm" onClick={dismiss} disabled={installing}>
          後で
        </button>
      </div>
    </div>
  );
}
