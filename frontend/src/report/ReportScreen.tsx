import { useState } from "react";
import type { AppSettings } from "../api/types";
import { useAutosaveField } from "../autosave/useAutosave";
import { SETTINGS_LOAD_FAILED } from "../components/SettingsScreenFrame";
import { useSettings } from "../settings/useSettings";
import { useSettingsDraft } from "../settings/useSettingsDraft";
import { DetailsCard } from "./DetailsCard";
import { FetchCard } from "./FetchCard";
import { FetchResultPanel } from "./FetchResultPanel";
import { todayDateString } from "./fileNames";
import { pickInitialKeyword } from "./keywords";
import { OutputCard } from "./OutputCard";
import { useReport } from "./useReport";

const pickDetails = (settings: AppSettings) => settings.detailsDraft;

export function ReportScreen() {
  const { settings, status, saveStatus, savePatch } = useSettings();
  const [details, setDetails] = useSettingsDraft(settings, pickDetails);
  const [keyword, setKeyword] = useSettingsDraft(settings, pickInitialKeyword);
  const [targetDate, setTargetDate] = useState(todayDateString);
  const report = useReport();

  const dirty = settings !== null && details !== null && details !== settings.detailsDraft;
  const { fieldProps, statusLine } = useAutosaveField({
    draft: details,
    dirty,
    saveStatus,
    save: () => savePatch({ detailsDraft: details ?? "" }),
  });

  const success = report.result?.status === "success" ? report.result : null;
  const canStart = !!keyword && targetDate !== "" && !report.fetching;
  const startFetch = () => {
    if (settings === null || !keyword || targetDate === "") return;
    void report.runFetch({ settings, keyword, targetDate, details: details ?? "" });
  };

  return (
    <section className="page">
      <header className="page__header">
        <h1>日報作成</h1>
        <p className="page__lead">
          対象日と案件を選んで勤怠を取得すると、内訳を差し込んだ日報本文がその場で組み上がります。
        </p>
      </header>
      {status === "error" && (
        <div className="alert alert--error" role="alert">
          <p className="alert__title">{SETTINGS_LOAD_FAILED}</p>
        </div>
      )}
      {status !== "error" && settings !== null && details !== null && (
        <>
          <DetailsCard
            draft={details}
            onDraftChange={setDetails}
            fieldProps={fieldProps}
            statusLine={statusLine}
            onApply={
              success ? () => report.buildBody(settings, targetDate, success, details) : undefined
            }
          />
          <FetchCard
            keywords={settings.projectKeywords}
            keyword={keyword ?? ""}
            onKeywordChange={(choice) => {
              setKeyword(choice);
              report.reset();
              void savePatch({ selectedProjectKeyword: choice }, { silent: true });
            }}
            targetDate={targetDate}
            onTargetDateChange={(date) => {
              setTargetDate(date);
              report.reset();
            }}
            canStart={canStart}
            fetching={report.fetching}
            hasResult={report.result !== null}
            onStart={startFetch}
          >
            {!report.fetching && report.result && (
              <FetchResultPanel
                result={report.result}
                saveFailures={report.saveFailures}
                onRetry={startFetch}
              />
            )}
          </FetchCard>
          <OutputCard
            body={report.body}
            onBodyChange={report.setBody}
            copyStatus={report.copyStatus}
            fileStatus={report.fileStatus}
            savedPath={report.savedPath}
            onCopy={() => void report.copy()}
            onSave={() => void report.saveToFile(settings, targetDate)}
          />
        </>
      )}
    </section>
  );
}
