export function ProjectKeywordsScreen() {
  return (
    <section className="page">
      <header className="page__header">
        <h1>案件設定</h1>
      </header>
    </section>
  );
}
