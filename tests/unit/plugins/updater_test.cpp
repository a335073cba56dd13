/*
 * Tests Updater on its own, without the plugin or an app. check reads the manifest from the
 * configured endpoints and answers an AvailableUpdate only when its version is newer than
 * current_version. download_and_install fetches the update's url, verifies the bytes against the
 * configured public key and replaces install_target. Both refuse any URL that is not https, report
 * failures as error text, and give up once the StopControl they are given is stopped. Each test
 * builds an Updater from the fixture's settings, a FakeFetcher that records the URLs requested,
 * and a temporary folder holding the old executable, and a refused install must leave that folder
 * as it was.
 */
#include "platform/plugins/updater.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "unit/plugins/fake_fetcher.hpp"
#include "unit/plugins/temp_folder.hpp"
#include "unit/plugins/test_signer.hpp"

using dorvale::platform::plugins::AvailableUpdate;
using dorvale::platform::plugins::Updater;
using dorvale::platform::plugins::UpdaterSettings;
using dorvale::platform::runtime::StopControl;
using dorvale::test::FakeFetcher;
using dorvale::test::SigningKey;
using dorvale::test::TempFolder;

namespace {

const std::string kEndpoint = "https://updates.example/latest.json";
const std::string kDownload = "https://updates.example/dorvale-1.2.0";
// Kept as two literals so that the following "E" is not read as part of the \x7f hex escape.
const std::string kNewExecutable =
    "\x7f"
    "ELF new executable 1.2.0";

// check only copies the signature into the update, so this fixed default is never verified.
std::string manifest(const std::string& version, const std::string& url = kDownload,
                     const std::string& signature = "c2ln") {
  return R"({"version": ")" + version +
         R"(", "notes": "Bug fixes", "pub_date": "2025-03-01T10:00:00Z", "platforms": {)"
         R"("linux-x86_64": {"url": ")" +
         url + R"(", "signature": ")" + signature + R"("}}})";
}

class UpdaterTest : public ::testing::Test {
 protected:
  // Written with mode 0755; the install tests check that the replaced file keeps it.
  UpdaterTest() { target_ = folder_.write("dorvale", "old executable 1.1.0", 0755); }

  // Reads fetcher_ on each call, so a test that replaces fetcher_ gets an Updater that uses the
  // new one.
  Updater updater(std::vector<std::string> endpoints = {kEndpoint}) {
    UpdaterSettings settings;
    settings.endpoints = std::move(endpoints);
    settings.pubkey = key_.public_key_setting();
    settings.current_version = "1.1.0";
    settings.install_target = target_;
    return Updater(std::move(settings), fetcher_);
  }

  // Builds the update a check would have found, with kNewExecutable signed by key_ either
  // prehashed or plain, so install can be tested without a check.
  AvailableUpdate update_signed(bool prehashed, const std::string& url = kDownload) const {
    AvailableUpdate update;
    update.version = "1.2.0";
    update.current_version = "1.1.0";
    update.url = url;
    update.signature =
        dorvale::test::sign(key_, dorvale::test::bytes_of(kNewExecutable), prehashed).file_base64();
    return update;
  }

  TempFolder folder_;
  std::filesystem::path target_;
  SigningKey key_ = SigningKey::generate();
  std::shared_ptr<FakeFetcher> fetcher_ = std::make_shared<FakeFetcher>();
  /// The run time the updater works for; nothing stops it unless a test does.
  std::shared_ptr<StopControl> run_time_ = std::make_shared<StopControl>();
};

TEST_F(UpdaterTest, CheckOffersOnlyANewerVersion) {
  struct Case {
    std::string offered;
    bool newer;
  };
  // Ordering follows semantic versioning against 1.1.0. Any higher release, or a pre-release of a
  // higher version, is newer. A pre-release of 1.1.0 ranks below 1.1.0, and build metadata is
  // ignored, so "1.1.0+rebuild" counts as equal.
  for (const auto& [offered, newer] : std::vector<Case>{{"1.2.0", true},
                                                        {"1.1.1", true},
                                                        {"2.0.0-beta.1", true},
                                                        {"1.1.1-rc.1", true},
                                                        {"1.1.0", false},
                                                        {"1.1.0+rebuild", false},
                                                        {"1.1.0-rc.2", false},
                                                        {"1.0.9", false},
                                                        {"0.9.0", false}}) {
    SCOPED_TRACE(offered);
    fetcher_->serve(kEndpoint, manifest(offered));
    auto found = updater().check(*run_time_);
    ASSERT_TRUE(found) << found.error().text;
    // A successful check with nothing newer holds an empty optional, not an error.
    ASSERT_EQ(found->has_value(), newer);
    if (newer) {
      const AvailableUpdate& update = **found;
      EXPECT_EQ(update.version, offered);
      EXPECT_EQ(update.current_version, "1.1.0");
      EXPECT_EQ(update.notes, std::optional<std::string>("Bug fixes"));
      EXPECT_EQ(update.date, std::optional<std::string>("2025-03-01T10:00:00Z"));
      EXPECT_EQ(update.url, kDownload);
      // check passes the manifest's signature through unverified; verification happens only at
      // install.
      EXPECT_EQ(update.signature, "c2ln");
    }
  }
}

TEST_F(UpdaterTest, CheckReportsWhyItFailed) {
  struct Case {
    std::string name;
    std::function<void(FakeFetcher&)> serve;
    std::string expected_error;
  };
  // Each case gets a fresh fetcher. The "HTTP status" case serves nothing, and the fake answers
  // the unserved endpoint with status 404. A fetch failure's text passes through unchanged, while
  // manifest faults keep the parser's text.
  const std::vector<Case> cases = {
      {"network failure",
       [](FakeFetcher& f) {
         f.fail(kEndpoint, "cannot download " + kEndpoint + ": Could not resolve host");
       },
       "cannot download " + kEndpoint + ": Could not resolve host"},
      {"HTTP status", [](FakeFetcher&) {},
       "cannot download " + kEndpoint + ": the server answered HTTP status 404"},
      {"not JSON", [](FakeFetcher& f) { f.serve(kEndpoint, "<html>maintenance</html>"); },
       "invalid update manifest: not JSON"},
      {"no build for this platform",
       [](FakeFetcher& f) {
         f.serve(kEndpoint, R"({"version": "1.2.0", "platforms": {"windows-x86_64": {"url": "u", )"
                            R"("signature": "s"}}})");
       },
       "the update manifest offers no download for the platform \"linux-x86_64\""},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    // Replacing fetcher_ drops whatever the previous case served or failed, and updater() picks up
    // the new one.
    fetcher_ = std::make_shared<FakeFetcher>();
    test_case.serve(*fetcher_);
    auto found = updater().check(*run_time_);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().text, test_case.expected_error);
  }
}

TEST_F(UpdaterTest, CheckNeverAsksForAManifestOutsideHttps) {
  for (const std::string endpoint :
       {"http://updates.example/latest.json", "file:///tmp/latest.json", "ftp://u.example/l"}) {
    SCOPED_TRACE(endpoint);
    // The manifest really is served at each URL, so only the scheme check keeps the request from
    // being made.
    fetcher_->serve(endpoint, manifest("9.0.0"));
    auto found = updater({endpoint}).check(*run_time_);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().text,
              "refused to check " + endpoint + " for updates: only https is allowed");
  }
  // Each refusal comes before any request, so the fake never saw any of the three URLs.
  EXPECT_TRUE(fetcher_->requested.empty());
}

TEST_F(UpdaterTest, CheckTriesTheEndpointsInOrder) {
  const std::string mirror = "https://mirror.example/latest.json";
  // kEndpoint is left unserved, so its fetch fails and check moves on to the mirror.
  fetcher_->serve(mirror, manifest("1.3.0"));
  auto found = updater({kEndpoint, mirror}).check(*run_time_);
  ASSERT_TRUE(found) << found.error().text;
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ((*found)->version, "1.3.0");
  // kEndpoint was tried first and the mirror second.
  EXPECT_EQ(fetcher_->requested, (std::vector<std::string>{kEndpoint, mirror}));
}

TEST_F(UpdaterTest, CheckWithoutEndpointOrWithABadRunningVersionFails) {
  // An empty endpoint list fails at once rather than answering that no update exists.
  EXPECT_EQ(updater({}).check(*run_time_).error().text, "no update endpoint is configured");

  UpdaterSettings settings;
  settings.endpoints = {kEndpoint};
  // "1.1" lacks a patch part, so the running version itself is refused, by the same rule the
  // manifest's version must meet.
  settings.current_version = "1.1";
  EXPECT_EQ(Updater(settings, fetcher_).check(*run_time_).error().text,
            "the running version \"1.1\" is not a semantic version");
}

TEST_F(UpdaterTest, InstallsAVerifiedDownloadInPlaceOfTheExecutable) {
  // Both signature forms, over the raw bytes and prehashed, must verify.
  for (const bool prehashed : {false, true}) {
    SCOPED_TRACE(prehashed ? "prehashed" : "plain");
    // Rewrites the old file so the second pass starts from the same state as the first.
    folder_.write("dorvale", "old executable 1.1.0", 0755);
    fetcher_->serve(kDownload, kNewExecutable);
    auto installed = updater().download_and_install(update_signed(prehashed), *run_time_);
    ASSERT_TRUE(installed) << installed.error().text;
    EXPECT_EQ(dorvale::test::read_file(target_), kNewExecutable);
    // The replaced file keeps the old file's 0755 mode.
    EXPECT_EQ(dorvale::test::mode_of(target_), 0755u);
    // Only "dorvale" remains, so no temporary or backup file is left beside it.
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"dorvale"});
  }
}

TEST_F(UpdaterTest, RefusesToInstallWhatItCannotVerify) {
  struct Case {
    std::string name;
    std::function<void(AvailableUpdate&, std::string& pubkey, FakeFetcher&)> alter;
    std::string expected_error;
  };
  // Each case adds one fault to a valid setup. The expected texts tell apart wrong bytes, a wrong
  // key, a signature or public key that cannot be parsed, a failed fetch and a non-https url.
  const std::vector<Case> cases = {
      {"tampered download",
       [](AvailableUpdate&, std::string&, FakeFetcher& f) {
         f.serve(kDownload, kNewExecutable + "\n# extra");
       },
       "the update's signature does not match the downloaded file"},
      {"signed by another key",
       [](AvailableUpdate& update, std::string&, FakeFetcher&) {
         update.signature = dorvale::test::sign(SigningKey::generate(),
                                                dorvale::test::bytes_of(kNewExecutable), true)
                                .file_base64();
       },
       "the update was signed with another key than the configured one"},
      {"no signature",
       [](AvailableUpdate& update, std::string&, FakeFetcher&) { update.signature = ""; },
       "invalid update signature: expected an untrusted comment, a signature, a trusted comment "
       "and a global signature"},
      {"signature not Base64",
       [](AvailableUpdate& update, std::string&, FakeFetcher&) { update.signature = "RWQ=*"; },
       "invalid update signature: not Base64 text"},
      {"no public key configured",
       [](AvailableUpdate&, std::string& pubkey, FakeFetcher&) { pubkey = ""; },
       "invalid update public key: expected a comment line and a key line"},
      {"download fails",
       [](AvailableUpdate&, std::string&, FakeFetcher& f) {
         f.fail(kDownload, "cannot download " + kDownload + ": Timeout was reached");
       },
       "cannot download " + kDownload + ": Timeout was reached"},
      {"plain http download",
       [](AvailableUpdate& update, std::string&, FakeFetcher& f) {
         update.url = "http://updates.example/dorvale-1.2.0";
         f.serve(update.url, kNewExecutable);
       },
       "refused to download the update from http://updates.example/dorvale-1.2.0: only https "
       "is allowed"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    // Each case starts from a fresh fetcher that serves the right bytes and from a prehashed
    // signature by key_, so only what alter changes can fail.
    fetcher_ = std::make_shared<FakeFetcher>();
    fetcher_->serve(kDownload, kNewExecutable);
    AvailableUpdate update = update_signed(true);
    std::string pubkey = key_.public_key_setting();
    test_case.alter(update, pubkey, *fetcher_);

    UpdaterSettings settings;
    settings.endpoints = {kEndpoint};
    settings.pubkey = pubkey;
    settings.current_version = "1.1.0";
    settings.install_target = target_;
    auto installed = Updater(settings, fetcher_).download_and_install(update, *run_time_);

    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().text, test_case.expected_error);
    // A refusal must leave the old file in place and add no file, whether it comes before or after
    // the download.
    EXPECT_EQ(dorvale::test::read_file(target_), "old executable 1.1.0");
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"dorvale"});
    for (const auto& url : fetcher_->requested) EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
  }
}

TEST_F(UpdaterTest, AnUnknownExecutableIsNeitherDownloadedNorReplaced) {
  UpdaterSettings settings;
  settings.pubkey = key_.public_key_setting();
  settings.current_version = "1.1.0";
  // install_target holds an Error instead of a path, and download_and_install answers with that
  // error's text.
  settings.install_target =
      dorvale::platform::Error{"the running executable /opt/dorvale has been removed or replaced"};
  fetcher_->serve(kDownload, kNewExecutable);
  auto installed =
      Updater(settings, fetcher_).download_and_install(update_signed(true), *run_time_);
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().text,
            "the running executable /opt/dorvale has been removed or replaced");
  // The target is checked before the download, so nothing is fetched.
  EXPECT_TRUE(fetcher_->requested.empty());
}

TEST_F(UpdaterTest, NothingIsInstalledOnceTheApplicationIsEnding) {
  struct Case {
    std::string name;
    bool stop_before;  // else the stop comes while the download is under way
  };
  for (const auto& [name, stop_before] :
       std::vector<Case>{{"stopped before", true}, {"stopped during the download", false}}) {
    SCOPED_TRACE(name);
    // A fresh StopControl for each case, so the first case's stop does not carry into the second.
    run_time_ = std::make_shared<StopControl>();
    fetcher_->serve(kEndpoint, manifest("1.2.0"));
    fetcher_->serve(kDownload, kNewExecutable);
    if (stop_before) {
      run_time_->stop();
    } else {
      // The hook stops the run time while the download's get is under way, and the install must
      // still be refused.
      fetcher_->during_get = [run_time = run_time_] { run_time->stop(); };
    }

    auto installed = updater().download_and_install(update_signed(true), *run_time_);

    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().text, "cannot install the update: the application is ending");
    EXPECT_EQ(dorvale::test::read_file(target_), "old executable 1.1.0");
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"dorvale"});
    // Clears the hook, which also releases its copy of the StopControl, before the next case.
    fetcher_->during_get = nullptr;
  }
}

TEST_F(UpdaterTest, ACheckOnceTheApplicationIsEndingFetchesNothing) {
  fetcher_->serve(kEndpoint, manifest("1.2.0"));
  // The stop comes before the check begins.
  run_time_->stop();
  auto found = updater({kEndpoint, "https://mirror.example/latest.json"}).check(*run_time_);
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().text, "the application is ending");
  // Neither endpoint is requested: a stopped run time ends the check before the first fetch
  // instead of falling through to the mirror.
  EXPECT_TRUE(fetcher_->requested.empty());
}

}  // namespace
