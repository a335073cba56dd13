export function InfoScreen() {
  return (
    <section className="page">
      <header className="page__header">
        <h1>情報</h1>
      </header>
    </section>
  );
}
