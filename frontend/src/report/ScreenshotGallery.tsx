import { useCallback, useState } from "react";
import type { ScreenshotFailureReason, ScreenshotResult, ScreenshotSlot } from "../timesheet";
import { ScreenshotModal } from "./ScreenshotModal";

const CHECK_WINDOW = "CrowdWorks のウィンドウで値を確認してください";
const FAILURE_TEXTS: Record<ScreenshotFailureReason, string> = {
  capture_failed: `スクショを取得できませんでした。${CHECK_WINDOW}`,
  row_not_found: `対象日の行が見つからず、スクショを取得できませんでした。${CHECK_WINDOW}`,
};
const SAVE_FAILED =
  "スクショをファイルに保存できませんでした。設定の保存先フォルダを確認してください";

interface Enlarged {
  label: string;
  dataUrl: string;
}

export interface ScreenshotGalleryProps {
  monthly?: ScreenshotResult | undefined;
  daily?: ScreenshotResult | undefined;
  saveFailures: readonly ScreenshotSlot[];
}

export function ScreenshotGallery({ monthly, daily, saveFailures }: ScreenshotGalleryProps) {
  const [enlarged, setEnlarged] = useState<Enlarged | null>(null);
  const close = useCallback(() => setEnlarged(null), []);
  if (!monthly && !daily) return null;

  const shots: [ScreenshotSlot, string, ScreenshotResult | undefined][] = [
    ["monthly", "月次スクショ", monthly],
    ["daily", "当日スクショ", daily],
  ];
  return (
    <div className="screenshots">
      {shots.map(([slot, label, shot]) => (
        <ScreenshotThumbnail
          key={slot}
          label={label}
          shot={shot}
          saveFailed={saveFailures.includes(slot)}
          onOpen={setEnlarged}
        />
      ))}
      {enlarged && <ScreenshotModal {...enlarged} onClose={close} />}
    </div>
  );
}

export interface ScreenshotThumbnailProps {
  label: string;
  shot: ScreenshotResult | undefined;
  saveFailed: boolean;
  onOpen: (shot: Enlarged) => void;
}

export function ScreenshotThumbnail({ label, shot, saveFailed, onOpen }: ScreenshotThumbnailProps) {
  if (!shot) return null;
  return (
    <>
      <span className="stat__label">{label}</span>
      {shot.status === "failed" ? (
        <p className="alert__detail">{FAILURE_TEXTS[shot.reason]}</p>
      ) : (
        <>
          <button
            type="button"
            className="screenshot-button"
            onClick={() => onOpen({ label, dataUrl: shot.dataUrl })}
          >
            <img className="screenshot" src={shot.dataUrl} alt={label} />
          </button>
          {saveFailed && <p className="alert__detail">{SAVE_FAILED}</p>}
        </>
      )}
    </>
  );
}
