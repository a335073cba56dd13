import { Route, Routes } from "react-router";
import { InfoScreen } from "./info/InfoScreen";
import { ProjectKeywordsScreen } from "./projects/ProjectKeywordsScreen";
import { ReportScreen } from "./report/ReportScreen";
import { SettingsScreen } from "./settings/SettingsScreen";
import { AppShell } from "./shell/AppShell";
import { TemplateScreen } from "./template/TemplateScreen";
import { UpdateBanner } from "./updates/UpdateBanner";
import { UpdateProvider } from "./updates/UpdateProvider";
import { useUpdate } from "./updates/updateContext";

export function App() {
  return (
    <UpdateProvider>
      <Routes>
        <Route element={<AppShell />}>
          <Route path="/" element={<ReportScreen />} />
          <Route path="/projects" element={<ProjectKeywordsScreen />} />
          <Route path="/template" element={<TemplateScreen />} />
          <Route path="/settings" element={<SettingsScreen />} />
          <Route path="/info" element={<InfoScreen />} />
        </Route>
      </Routes>
      <SharedUpdateBanner />
    </UpdateProvider>
  );
}

function SharedUpdateBanner() {
  return <UpdateBanner update={useUpdate()} />;
}
