export function CardHead({ title, hint }: { title: string; hint?: string }) {
  return (
    <div className="card__head">
      <h2 className="card__title">{title}</h2>
      {hint !== undefined && <p className="card__hint">{hint}</p>}
    </div>
  );
}
