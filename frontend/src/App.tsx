import { Route, Routes } from "react-router";
import { InfoScreen } from "./info/InfoScreen";
import { ProjectKeywordsScreen } from "./projects/ProjectKeywordsScreen";
import { ReportScreen } from "./report/ReportScreen";
import { SettingsQueueProvider } from "./settings/SettingsQueueProvider";
import { SettingsScreen } from "./settings/SettingsScreen";
import { AppShell } from "./shell/AppShell";
import { TemplateScreen } from "./template/TemplateScreen";
import { UpdateBanner } from "./updates/UpdateBanner";
import { UpdateProvider } from "./updates/UpdateProvider";
import { useUpdate } from "./updates/updateContext";

export function App() {
  return (
    <UpdateProvider>
      <SettingsQueueProvider>
        {/* Paths match case-sensitively, as the navigation's active-link rule does. */}
        <Routes>
          <Route element={<AppShell />}>
            <Route caseSensitive path="/" element={<ReportScreen />} />
            <Route caseSensitive path="/projects" element={<ProjectKeywordsScreen />} />
            <Route caseSensitive path="/template" element={<TemplateScreen />} />
            <Route caseSensitive path="/settings" element={<SettingsScreen />} />
            <Route caseSensitive path="/info" element={<InfoScreen />} />
          </Route>
        </Routes>
      </SettingsQueueProvider>
      <SharedUpdateBanner />
    </UpdateProvider>
  );
}

function SharedUpdateBanner() {
  return <UpdateBanner update={useUpdate()} />;
}
