export interface StepCardHeadProps {
  step: number;
  title: string;
  hint: string;
}

/** A card's title with its round step number, and the hint under it. */
export function StepCardHead({ step, title, hint }: StepCardHeadProps) {
  return (
    <div className="card__head">
      <h2 className="card__title">
        <span className="step-badge" aria-hidden="true">
          {step}
        </span>
        {title}
      </h2>
      <p className="card__hint">{hint}</p>
    </div>
  );
}
