import { useEffect, useId } from "react";

export interface ScreenshotModalProps {
  label: string;
  dataUrl: string;
  onClose: () => void;
}

/** The enlarged shot at its natural size; Escape, the backdrop and "閉じる" close it. */
export function ScreenshotModal({ label, dataUrl, onClose }: ScreenshotModalProps) {
  const labelId = useId();

  useEffect(() => {
    const closeOnEscape = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    document.addEventListener("keydown", closeOnEscape);
    return () => document.removeEventListener("keydown", closeOnEscape);
  }, [onClose]);

  return (
    <div
      className="image-modal"
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div className="image-modal__panel" role="dialog" aria-modal="true" aria-labelledby={labelId}>
        <div className="image-modal__bar">
          <span className="image-modal__label" id={labelId}>
            {label}
          </span>
          <button type="button" className="btn btn--sm" onClick={onClose}>
            閉じる
          </button>
        </div>
        <div className="image-modal__viewport">
          <img className="screenshot-full" src={dataUrl} alt={`${label}（原寸）`} />
        </div>
      </div>
    </div>
  );
}
