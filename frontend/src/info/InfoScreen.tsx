import type { MouseEvent } from "react";
import { CardHead } from "../components/CardHead";
import { openUrl } from "../native";
import { SUPPORT_URL, THIRD_PARTY_CREDITS } from "./credits";
import { useAppVersion } from "./useAppVersion";

const SUPPORT_TEXT =
  "Dorvaleは無料で提供しています。もし役立っていれば、開発の継続を任意でご支援いただけます。" +
  " 支援は寄付であり、追加機能・サポート・返金を保証するものではありません。";

const DISCLAIMER =
  "本ソフトウェアは無保証（現状有姿）で提供されます。利用は自己責任で行ってください。" +
  " 出力された日報の内容は、提出前に必ずご自身で確認してください。";

const TRADEMARK =
  "本アプリは非公式ツールであり、クラウドワークス（株式会社クラウドワークス）の公式製品ではなく、 同社と提携・関連していません。" +
  '"クラウドワークス" は株式会社クラウドワークスの商標です。' +
  " 勤怠表の取得はサイトの表示内容に依存するため、仕様変更により動作しなくなる場合があります。";

function openSupportPage(event: MouseEvent<HTMLAnchorElement>) {
  // The page opens in the system's browser, never inside the application window.
  event.preventDefault();
  openUrl(SUPPORT_URL).catch(() => {
    // Nothing to tell the user: the button simply did not open the page.
  });
}

export function InfoScreen() {
  const version = useAppVersion();
  return (
    <section className="page">
      <header className="page__header">
        <h1>情報</h1>
        <p className="page__lead">このアプリについての情報と、開発を支援する方法です。</p>
      </header>
      <div className="card">
        <CardHead title="開発を支援" />
        <p>{SUPPORT_TEXT}</p>
        <div className="card__footer">
          <a
            className="btn btn--primary"
            href={SUPPORT_URL}
            target="_blank"
            rel="noopener"
            onClick={openSupportPage}
          >
            ☕ Ko-fi で応援する
          </a>
        </div>
      </div>
      <div className="card">
        <p>{`バージョン ${version ?? "読み込み中…"}`}</p>
        <p className="card__hint">© 2026 Brenholt</p>
      </div>
      <div className="card">
        <CardHead title="免責事項" />
        <p>{DISCLAIMER}</p>
      </div>
      <div className="card">
        <CardHead title="商標" />
        <p>{TRADEMARK}</p>
      </div>
      <div className="card">
        <CardHead title="第三者ライセンス" />
        <p>本アプリは以下のオープンソースソフトウェアを利用しています。</p>
        <ul>
          {THIRD_PARTY_CREDITS.map((credit) => (
            <li key={credit}>{credit}</li>
          ))}
        </ul>
      </div>
    </section>
  );
}
