// Placeholder until the report screen lands.
export function ReportScreen() {
  return <section className="page" />;
}
