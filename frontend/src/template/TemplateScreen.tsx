export function TemplateScreen() {
  return (
    <section className="page">
      <header className="page__header">
        <h1>テンプレート設定</h1>
      </header>
    </section>
  );
}
