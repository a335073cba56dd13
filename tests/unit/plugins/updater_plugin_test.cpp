/*
 * Drives the updater plugin the way an app does. Each operation goes through handle with a call
 * built by make_call, and the fixture then runs the app's queued tasks before reading the answer,
 * because the plugin answers from a worker task. A FakeFetcher serves the manifest at kEndpoint
 * and the signed executable at kDownload, and installs go into a temporary file that starts as
 * "old executable 1.1.0". "check" answers the newer update with a resource id, or null, and
 * "download_and_install" takes that id back. Unknown ids, bad args and unknown commands are
 * answered as error text.
 */
#include "platform/plugins/updater_plugin.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/app.hpp"
#include "unit/plugins/fake_fetcher.hpp"
#include "unit/plugins/temp_folder.hpp"
#include "unit/plugins/test_signer.hpp"
#include "unit/support/windowless_app.hpp"

using dorvale::platform::Json;
using dorvale::testing::make_call;

namespace {

const std::string kEndpoint = "https://updates.example/latest.json";
const std::string kDownload = "https://updates.example/dorvale-1.2.0";
const std::string kNewExecutable = "new executable 1.2.0";

class UpdaterPluginTest : public ::testing::Test {
 protected:
  // folder_, key_, fetcher_ and app_ are initialised before this body runs, so the file, key and
  // fetcher exist when the plugin is made. The plugin shares the fetcher with the test, so later
  // serve calls reach it.
  UpdaterPluginTest() {
    target_ = folder_.write("dorvale", "old executable 1.1.0", 0755);
    dorvale::platform::plugins::UpdaterPluginOptions options;
    options.fetcher = fetcher_;
    options.install_target = target_;
    plugin_ = dorvale::platform::plugins::make_updater_plugin(std::move(options));

    dorvale::platform::AppContext context;
    // The running version 1.1.0 is what "check" compares offers against, and it comes back as
    // currentVersion.
    context.config.package.version = "1.1.0";
    context.config.updater.endpoints = {kEndpoint};
    context.config.updater.pubkey = key_.public_key_setting();
    // EXPECT rather than ASSERT, because a fatal gtest assertion cannot return from a constructor.
    EXPECT_TRUE(plugin_->initialize(*app_, context));
  }

  void offer(const std::string& version, const std::string& extra = "") {
    // The signature covers exactly kNewExecutable in the prehashed form. It is made with the key
    // whose public half went into the config, so a download served by this offer verifies.
    const auto signature =
        dorvale::test::sign(key_, dorvale::test::bytes_of(kNewExecutable), true).file_base64();
    // extra goes between version and platforms, so when it is not empty it must end with a comma.
    fetcher_->serve(kEndpoint, R"({"version": ")" + version + "\", " + extra +
                                   R"("platforms": {"linux-x86_64": {"url": ")" + kDownload +
                                   R"(", "signature": ")" + signature + R"("}}})");
    fetcher_->serve(kDownload, kNewExecutable);
  }

  /// Calls an operation and runs its worker task; answers the call's answer.
  dorvale::testing::Answer call(const std::string& operation, Json args = Json::object()) {
    // The command name carries the "plugin:updater|" prefix, while handle gets the bare operation.
    auto call = make_call(app_, "plugin:updater|" + operation, std::move(args));
    plugin_->handle(operation, call.invocation);
    // Without this the worker task never runs and the answer stays unanswered.
    app_->run_tasks();
    return *call.answer;
  }

  dorvale::test::TempFolder folder_;
  std::filesystem::path target_;
  dorvale::test::SigningKey key_ = dorvale::test::SigningKey::generate();
  std::shared_ptr<dorvale::test::FakeFetcher> fetcher_ =
      std::make_shared<dorvale::test::FakeFetcher>();
  std::shared_ptr<dorvale::testing::WindowlessApp> app_ =
      std::make_shared<dorvale::testing::WindowlessApp>();
  // Declared last, so it is destroyed first, before the app and the fetcher it was given.
  std::unique_ptr<dorvale::platform::Plugin> plugin_;
};

// Each update found gets the next resource id, 1 and then 2. Notes and date come back null when
// the manifest lacks them. Offering the running version 1.1.0 answers plain null rather than an
// object.
TEST_F(UpdaterPluginTest, CheckAnswersTheUpdateOrNull) {
  offer("1.2.0", R"("notes": "Bug fixes", "pub_date": "2025-03-01T10:00:00Z", )");
  auto answer = call("check");
  ASSERT_TRUE(answer.ok) << answer.value.dump();
  EXPECT_EQ(answer.value.dump(),
            R"({"rid":1,"version":"1.2.0","currentVersion":"1.1.0","notes":"Bug fixes",)"
            R"("date":"2025-03-01T10:00:00Z"})");

  offer("1.3.0");
  answer = call("check");
  ASSERT_TRUE(answer.ok) << answer.value.dump();
  EXPECT_EQ(answer.value.dump(),
            R"({"rid":2,"version":"1.3.0","currentVersion":"1.1.0","notes":null,"date":null})");

  offer("1.1.0");
  answer = call("check");
  ASSERT_TRUE(answer.ok) << answer.value.dump();
  EXPECT_TRUE(answer.value.is_null());
}

TEST_F(UpdaterPluginTest, NetworkWorkRunsOnAWorkerTask) {
  offer("1.2.0");
  auto check = make_call(app_, "plugin:updater|check", Json::object());
  plugin_->handle("check", check.invocation);
  // Right after handle, nothing is answered and nothing is fetched: the fetch waits for run_tasks.
  EXPECT_FALSE(check.answer->answered);
  EXPECT_TRUE(fetcher_->requested.empty());
  app_->run_tasks();
  ASSERT_TRUE(check.answer->ok);

  auto install =
      make_call(app_, "plugin:updater|download_and_install", {{"rid", check.answer->value["rid"]}});
  plugin_->handle("download_and_install", install.invocation);
  EXPECT_FALSE(install.answer->answered);
  // The one request so far is the manifest from the check; the download does not start before
  // run_tasks.
  EXPECT_EQ(fetcher_->requested.size(), 1u);
  app_->run_tasks();
  EXPECT_TRUE(install.answer->ok) << install.answer->value.dump();
}

TEST_F(UpdaterPluginTest, DownloadAndInstallReplacesTheExecutable) {
  offer("1.2.0");
  const auto found = call("check");
  ASSERT_TRUE(found.ok);

  const auto installed = call("download_and_install", {{"rid", found.value["rid"]}});
  ASSERT_TRUE(installed.ok) << installed.value.dump();
  // Success answers null, and the file now holds the downloaded bytes.
  EXPECT_TRUE(installed.value.is_null());
  EXPECT_EQ(dorvale::test::read_file(target_), kNewExecutable);
  EXPECT_EQ(fetcher_->requested.back(), kDownload);
}

TEST_F(UpdaterPluginTest, RefusesCallsItCannotServe) {
  offer("1.2.0");
  ASSERT_TRUE(call("check").ok);
  struct Case {
    std::string operation;
    Json args;
    std::string expected_error;
  };
  // The check above issued only rid 1, so 7 is unknown. rid must be a non-negative integer, so a
  // string or -1 is refused with the args parse error. An unknown operation is named together with
  // the plugin.
  const std::vector<Case> cases = {
      {"download_and_install",
       {{"rid", 7}},
       "no update with the resource id 7 was found by a check"},
      {"download_and_install", Json::object(),
       "invalid args `rid` for command `download_and_install`: missing field `rid`"},
      {"download_and_install",
       {{"rid", "1"}},
       "invalid args `rid` for command `download_and_install`: invalid type: string \"1\", "
       "expected u64"},
      {"download_and_install",
       {{"rid", -1}},
       "invalid args `rid` for command `download_and_install`: invalid value: integer `-1`, "
       "expected u64"},
      {"install", Json::object(), "plugin `updater` has no command `install`"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.args.dump());
    const auto answer = call(test_case.operation, test_case.args);
    ASSERT_TRUE(answer.answered);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, test_case.expected_error);
  }
  // None of the refused calls may touch the installed file.
  EXPECT_EQ(dorvale::test::read_file(target_), "old executable 1.1.0");
}

TEST_F(UpdaterPluginTest, AFailedCheckAnswersItsErrorText) {
  // The fetcher's error text reaches the caller unchanged as the answer's value.
  fetcher_->fail(kEndpoint, "cannot download " + kEndpoint + ": Could not resolve host");
  const auto answer = call("check");
  ASSERT_TRUE(answer.answered);
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "cannot download " + kEndpoint + ": Could not resolve host");
}

}  // namespace
