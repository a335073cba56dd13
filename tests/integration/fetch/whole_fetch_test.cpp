// A whole fetch in the real application against the imitation service site, started from the
// report screen as a user starts it: from a logged-out service through the login link and a
// switch of contract and month to the report body, the saved screenshots and the saved report.
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "integration/fetch/fixture_timesheet.hpp"
#include "integration/fetch/png_file.hpp"
#include "integration/fetch/report_screen.hpp"
#include "integration/support/control_client.hpp"
#include "integration/support/fixture_server.hpp"
#include "integration/support/host_process.hpp"
#include "integration/support/login_states.hpp"
#include "integration/support/temp_dir.hpp"
#include "integration/support/wait.hpp"
#include "lib/app_settings.hpp"
#include "lib/settings_file.hpp"

namespace dorvale::test_support {
namespace {

using std::chrono::milliseconds;

constexpr std::string_view MAIN_WINDOW = "main";
constexpr std::string_view SERVICE_WINDOW = "crowdworks-browser";

/// A whole fetch: page loads, a login, two selections with their re-renders, two screenshots.
constexpr milliseconds FETCH_DEADLINE = std::chrono::seconds(120);

/// The registered keywords. The second matches only the site's second contract, while the
/// page opens on the first one.
const std::vector<std::string> KEYWORDS = {"アルファ商事", "ベータ工業"};
const std::string CHOSEN_KEYWORD = "ベータ工業";

/// A weekday of May 2024: the page opens on April, and the second contract shows June once
/// chosen, so the month has to be switched after the contract.
constexpr std::chrono::year_month_day TARGET_DAY{std::chrono::year{2024}, std::chrono::May,
                                                 std::chrono::day{15}};
const std::string TARGET_DATE = "2024-05-15";

/// The draft as it stands in the stored settings; lines and Japanese text go into the body.
const std::string DETAILS_DRAFT = "・受注データの入力\n・入力結果の確認";

/// The default report file and screenshot names for the target date.
const std::string REPORT_FILE = "2024-05-15_日報.txt";
const std::string MONTHLY_SHOT_FILE = "2024-05-15_勤怠_月次.png";
const std::string DAILY_SHOT_FILE = "2024-05-15_勤怠_当日.png";

constexpr std::string_view PNG_DATA_URL_PREFIX = "data:image/png;base64,";

/// The service window's inner size, and so the size of its screenshots.
constexpr int SHOT_WIDTH = 1440;
constexpr int SHOT_HEIGHT = 720;
/// A picture of a page with a heading, a summary and a table, not a blank one.
constexpr std::size_t SHOT_MIN_BYTES = 10'000;

/// The default template filled with a day's values and the draft.
std::string expected_body(const FixtureDay& day, const FixtureMonth& month) {
  return "お世話になっております。●●です。\n"
         "\n"
         "本日は合計" +
         day.work_time +
         "稼働いたしました。\n"
         "以下、内容内訳です。\n" +
         DETAILS_DRAFT +
         "\n"
         "\n"
         "今月の合計稼働時間：" +
         month.work_time +
         "\n"
         "今月の残り時間　　：" +
         month.remaining_time +
         "\n"
         "超過時間：0時間0分\n"
         "ーーーー\n"
         "◆今後のお休み予定\n"
         "なし\n";
}

/// The success panel for a day of a contract.
ScriptValue expected_panel(const FixtureContract& contract, const FixtureDay& day,
                           const FixtureMonth& month) {
  return {
      {"tone", "alert--ok"},
      {"title", std::string(contract.label) + " の勤怠を取得しました。"},
      {"tiles",
       {{"当日の勤務", day.start_time + "〜" + day.end_time},
        {"当日の実働", day.work_time},
        {"今月の合計", month.work_time},
        {"今月の残り", month.remaining_time}}},
      {"details", {"作業内容: " + day.work_content}},
      {"shots", {"月次スクショ", "当日スクショ"}},
  };
}

/// The bytes of a PNG data URL, or nothing when it is none.
std::optional<std::string> data_url_bytes(const ScriptValue& source) {
  if (!source.is_string()) return std::nullopt;
  const auto url = source.get<std::string>();
  if (!url.starts_with(PNG_DATA_URL_PREFIX)) return std::nullopt;
  gsize length = 0;
  const std::unique_ptr<guchar, decltype(&g_free)> bytes(
      g_base64_decode(url.c_str() + PNG_DATA_URL_PREFIX.size(), &length), &g_free);
  return std::string(reinterpret_cast<const char*>(bytes.get()), length);
}

std::set<std::string> file_names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

struct FetchCase {
  const char* name;
  bool show_fetch_window;
};

void PrintTo(const FetchCase& fetch_case, std::ostream* out) { *out << fetch_case.name; }

/// The real application with settings of its own (a report folder, a separate screenshot
/// folder with saving on, and the service window shown or hidden during a fetch), driven from
/// its report screen.
class ReportScreenTest : public ::testing::Test {
 protected:
  /// Output folders, and the host that takes the service at `service_base_url`.
  void start_host(const std::string& service_base_url, bool show_fetch_window) {
    auto outputs = TempDir::create("dorvale-fetch-");
    ASSERT_TRUE(outputs) << outputs.error().text;
    outputs_.emplace(std::move(outputs).value());
    reports_ = outputs_->path() / "reports";
    shots_ = outputs_->path() / "screenshots";
    std::filesystem::create_directory(reports_);
    std::filesystem::create_directory(shots_);

    AppSettings settings = default_app_settings();
    settings.project_keywords = KEYWORDS;
    settings.output_folder = reports_.string();
    settings.details_draft = DETAILS_DRAFT;
    settings.show_fetch_window = show_fetch_window;
    settings.save_screenshots = true;
    settings.screenshot_folder = shots_.string();

    auto host = HostProcess::start({
        .arguments = {"--service-base-url", service_base_url},
        .environment = {},
        .config_files = {{"com.brenholt.dorvale/settings.json", settings_file_text(settings)}},
    });
    ASSERT_TRUE(host) << host.error().text;
    host_.emplace(std::move(host).value());
    auto client = ControlClient::connect(*host_);
    ASSERT_TRUE(client) << client.error().text;
    client_.emplace(std::move(client).value());
  }

  /// The report screen once its settings copy has arrived.
  platform::Result<ScriptValue> report_screen() {
    return main_page_until(REPORT_SCREEN_SCRIPT,
                           [](const ScriptValue& value) { return !value.is_null(); });
  }

  /// Chooses the keyword and the date as a user does, and waits for the fetch button.
  void choose_keyword_and_date() {
    EXPECT_EQ(in_main_page(set_field_script("project-keyword", CHOSEN_KEYWORD)), CHOSEN_KEYWORD);
    EXPECT_EQ(in_main_page(set_field_script("target-date", TARGET_DATE)), TARGET_DATE);
    const auto ready = main_page_until(FETCH_CARD_SCRIPT, [](const ScriptValue& card) {
      return card.is_object() && card.at("disabled") == false;
    });
    ASSERT_TRUE(ready) << ready.error().text;
  }

  /// The fetch card once the fetch has ended and its result panel shows.
  platform::Result<ScriptValue> fetch_card_when_done() {
    return main_page_until(
        FETCH_CARD_SCRIPT,
        [](const ScriptValue& value) {
          return value.is_object() && value.at("busy") == false && !value.at("panel").is_null();
        },
        FETCH_DEADLINE);
  }

  /// Evaluates in the main window's page; fails the test when the evaluation fails.
  ScriptValue in_main_page(std::string_view script) {
    const auto value = client_->eval(MAIN_WINDOW, World::Page, script);
    EXPECT_TRUE(value) << value.error().text;
    return value ? value.value() : ScriptValue(nullptr);
  }

  /// Evaluates in the main window's page until `accept` holds for the value.
  platform::Result<ScriptValue> main_page_until(
      std::string_view script, const std::function<bool(const ScriptValue&)>& accept,
      milliseconds deadline = WINDOW_DEADLINE) {
    return eval_until(*client_, MAIN_WINDOW, World::Page, script, accept, deadline);
  }

  /// The service window's entry of the host's window list, or null while it is not open.
  ScriptValue service_window_entry() {
    const auto windows = client_->windows();
    if (!windows) return ScriptValue{{"windows failed", windows.error().text}};
    for (const auto& window : windows.value()) {
      if (window.at("label") == SERVICE_WINDOW) return window;
    }
    return nullptr;
  }

  ScriptValue login_state() {
    return in_main_page(
        "return await window.__NATIVE_BRIDGE__.core.invoke(\"get_login_state\", {});");
  }

  /// Waits for a screenshot file to be whole and checks it against the image of the panel.
  void expect_saved_shot(const std::string& file, std::string_view label,
                         std::optional<PngPicture>& picture) {
    SCOPED_TRACE(file);
    platform::Result<PngPicture> read = platform::Error{"not read yet"};
    ASSERT_TRUE(wait_until([&] {
      read = read_png_file(shots_ / file);
      return read.ok();
    })) << read.error().text;
    EXPECT_EQ(read->width, SHOT_WIDTH);
    EXPECT_EQ(read->height, SHOT_HEIGHT);
    EXPECT_GE(read->bytes.size(), SHOT_MIN_BYTES);
    const auto shown = data_url_bytes(in_main_page(screenshot_source_script(label)));
    ASSERT_TRUE(shown.has_value()) << "the panel shows no PNG image labelled " << label;
    EXPECT_TRUE(*shown == read->bytes) << "the file is not the image that the panel shows";
    picture.emplace(std::move(read).value());
  }

  std::optional<TempDir> outputs_;
  std::filesystem::path reports_;
  std::filesystem::path shots_;
  std::optional<FixtureServer> site_;
  std::optional<HostProcess> host_;
  std::optional<ControlClient> client_;
};

class WholeFetchTest : public ReportScreenTest, public ::testing::WithParamInterface<FetchCase> {
 protected:
  /// The imitation site, and the host with the case's window setting.
  void SetUp() override {
    auto site = FixtureServer::start_fixtures("service-site");
    ASSERT_TRUE(site) << site.error().text;
    site_.emplace(std::move(site).value());
    start_host(site_->base_url(), GetParam().show_fetch_window);
  }
};

TEST_P(WholeFetchTest, FetchesTheDayAndSavesTheReportAndScreenshots) {
  const bool window_shown = GetParam().show_fetch_window;
  const FixtureDay day = fixture_day(FIXTURE_BETA, TARGET_DAY);
  const FixtureMonth month = fixture_month(TARGET_DAY.year() / TARGET_DAY.month());

  // The report screen with the stored settings: the draft, and no keyword chosen yet.
  const auto screen = report_screen();
  ASSERT_TRUE(screen) << screen.error().text << "\nhost error stream:\n" << host_->stderr_text();
  EXPECT_EQ(screen->at("draft"), DETAILS_DRAFT);
  EXPECT_EQ(screen->at("keywordOptions"), ScriptValue({"", KEYWORDS[0], KEYWORDS[1]}));
  EXPECT_EQ(screen->at("keyword"), "");

  // Nothing of the service yet.
  EXPECT_TRUE(service_window_entry().is_null());
  EXPECT_EQ(login_state(), "unknown");
  ASSERT_EQ(in_main_page(RECORD_LOGIN_STATES_SCRIPT), true);

  ASSERT_NO_FATAL_FAILURE(choose_keyword_and_date());
  const auto chosen = in_main_page(REPORT_SCREEN_SCRIPT);
  EXPECT_EQ(chosen.at("keyword"), CHOSEN_KEYWORD);
  EXPECT_EQ(chosen.at("date"), TARGET_DATE);

  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(in_main_page(press_button_script("勤怠取得を実行")), true);

  // The service window runs as the settings ask.
  ScriptValue service;
  ASSERT_TRUE(wait_until(
      [&] {
        service = service_window_entry();
        return service.is_object() && service.contains("visible");
      },
      FETCH_DEADLINE))
      << "the service window never opened";
  EXPECT_EQ(service.at("visible"), window_shown) << service.dump();

  const auto card = fetch_card_when_done();
  const auto fetch_time =
      std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - started);
  ASSERT_TRUE(card) << card.error().text << "\nhost error stream:\n" << host_->stderr_text();
  // Kept in the test report for the benchmark notes; never checked.
  RecordProperty("fetch_milliseconds", std::to_string(fetch_time.count()));
  ASSERT_EQ(card->at("panel").at("tone"), "alert--ok")
      << card->dump() << "\nlogin states: " << in_main_page(RECORDED_LOGIN_STATES_SCRIPT).dump();

  // The service was logged out at first: the timesheet page sent the window to the login page,
  // whose link logged in and led back.
  EXPECT_EQ(in_main_page(RECORDED_LOGIN_STATES_SCRIPT),
            ScriptValue({"logged_in", "logged_out", "logged_in"}));
  EXPECT_EQ(login_state(), "logged_in");

  // What the page showed for the second contract in May, read from the page after both
  // switches: the first contract's days start an hour earlier, April and June have other
  // totals.
  const auto output = in_main_page(OUTPUT_CARD_SCRIPT);
  EXPECT_EQ(output.at("body"), expected_body(day, month));

  // The two screenshots, saved with the default names in the screenshot folder.
  std::optional<PngPicture> monthly;
  std::optional<PngPicture> daily;
  ASSERT_NO_FATAL_FAILURE(expect_saved_shot(MONTHLY_SHOT_FILE, "月次スクショ", monthly));
  ASSERT_NO_FATAL_FAILURE(expect_saved_shot(DAILY_SHOT_FILE, "当日スクショ", daily));
  // The daily shot shows the day's row in the middle of the view, not the page's top.
  EXPECT_FALSE(monthly->bytes == daily->bytes);
  EXPECT_EQ(file_names_in(shots_), (std::set<std::string>{MONTHLY_SHOT_FILE, DAILY_SHOT_FILE}));
  EXPECT_EQ(in_main_page(FETCH_CARD_SCRIPT).at("panel"), expected_panel(FIXTURE_BETA, day, month));

  // A success with both shots closes the service window, shown or not.
  EXPECT_TRUE(wait_until([&] { return service_window_entry().is_null(); }))
      << service_window_entry().dump();

  // Saving the report writes the body as it stands into the report folder.
  const std::filesystem::path report = reports_ / REPORT_FILE;
  const std::string saved_status = "保存しました：" + report.string();
  ASSERT_EQ(in_main_page(press_button_script("ファイルに保存")), true);
  const auto saved = main_page_until(OUTPUT_CARD_SCRIPT, [&](const ScriptValue& value) {
    return value.is_object() && value.at("statuses") == ScriptValue({saved_status});
  });
  ASSERT_TRUE(saved) << saved.error().text;
  const auto first_file = read_file_bytes(report);
  ASSERT_TRUE(first_file) << first_file.error().text;
  EXPECT_EQ(first_file.value(), expected_body(day, month));
  EXPECT_EQ(file_names_in(reports_), std::set<std::string>{REPORT_FILE});

  // Saved again after an edit: the screen asks before it replaces the file, and a yes writes
  // the edited body.
  ASSERT_EQ(in_main_page(CONFIRM_YES_SCRIPT), true);
  const std::string edited = expected_body(day, month) + "追記：明日は午前のみ稼働します。\n";
  EXPECT_EQ(in_main_page(set_field_script("report-body", edited)), edited);
  ASSERT_EQ(in_main_page(press_button_script("ファイルに保存")), true);
  platform::Result<std::string> second_file = platform::Error{"not read yet"};
  EXPECT_TRUE(wait_until([&] {
    second_file = read_file_bytes(report);
    return second_file.ok() && second_file.value() == edited;
  })) << (second_file ? second_file.value() : second_file.error().text);
  EXPECT_EQ(in_main_page("return window.confirmQuestions;"),
            ScriptValue({report.string() + " は既に存在します。上書きしますか？"}));
  EXPECT_EQ(in_main_page(OUTPUT_CARD_SCRIPT).at("statuses"), ScriptValue({saved_status}));
}

INSTANTIATE_TEST_SUITE_P(ServiceWindow, WholeFetchTest,
                         ::testing::Values(FetchCase{"Shown", true}, FetchCase{"Hidden", false}),
                         [](const ::testing::TestParamInfo<FetchCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

/// The service cannot be reached at first: nothing listens at its address, so the engine
/// reports the service window's page as failed to load at once.
class UnreachableServiceTest : public ReportScreenTest {
 protected:
  /// The host takes the service at an address where a site listened a moment ago.
  void SetUp() override {
    std::string base_url;
    {
      const auto site = FixtureServer::start_fixtures("service-site");
      ASSERT_TRUE(site) << site.error().text;
      port_ = site->port();
      base_url = site->base_url();
    }
    start_host(base_url, /*show_fetch_window=*/false);
  }

  std::uint16_t port_ = 0;
};

TEST_F(UnreachableServiceTest, FetchEndsWithTheNetworkErrorAndTheRetrySucceedsOnceItAnswers) {
  ASSERT_TRUE(report_screen());
  ASSERT_NO_FATAL_FAILURE(choose_keyword_and_date());

  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(in_main_page(press_button_script("勤怠取得を実行")), true);
  const auto failed = fetch_card_when_done();
  const auto offline_time =
      std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - started);
  ASSERT_TRUE(failed) << failed.error().text << "\nhost error stream:\n" << host_->stderr_text();
  // Kept in the test report for the notes; never checked.
  RecordProperty("offline_fetch_milliseconds", std::to_string(offline_time.count()));
  const auto& panel = failed->at("panel");
  EXPECT_EQ(panel.at("tone"), "alert--error") << panel.dump();
  // The detail names the failed load and its address, in the engine's words.
  const std::string title = panel.at("title").get<std::string>();
  const std::string detail_start =
      "通信に失敗しました。しばらくしてから再試行してください。（詳細: the CrowdWorks page "
      "failed to load: ";
  EXPECT_TRUE(title.starts_with(detail_start)) << title;
  EXPECT_NE(title.find("http://127.0.0.1:" + std::to_string(port_) + "/timesheets"),
            std::string::npos)
      << title;
  // The fetch ran hidden: its failure shows the window.
  EXPECT_TRUE(wait_until([&] {
    const auto service = service_window_entry();
    return service.is_object() && service.value("visible", false);
  })) << service_window_entry().dump();

  // The service answers again: the retry runs the whole fetch, to its screenshots.
  auto site = FixtureServer::start_fixtures("service-site", {.port = port_});
  ASSERT_TRUE(site) << site.error().text;
  site_.emplace(std::move(site).value());
  ASSERT_EQ(in_main_page(press_button_script("再試行")), true);
  const auto card = fetch_card_when_done();
  ASSERT_TRUE(card) << card.error().text << "\nhost error stream:\n" << host_->stderr_text();
  EXPECT_EQ(card->at("panel").at("tone"), "alert--ok") << card->dump();
  EXPECT_EQ(card->at("panel").at("shots"), ScriptValue({"月次スクショ", "当日スクショ"}));
  EXPECT_TRUE(wait_until([&] { return service_window_entry().is_null(); }))
      << service_window_entry().dump();
}

}  // namespace
}  // namespace dorvale::test_support
