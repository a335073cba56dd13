export function SettingsScreen() {
  return (
    <section className="page">
      <header className="page__header">
        <h1>設定</h1>
      </header>
    </section>
  );
}
