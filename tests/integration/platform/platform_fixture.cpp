/*
 * Helpers for in-process window tests: a GLib main-loop pump, window specs, Brotli-packed app
 * files, grants, and script evaluation in either world. Every waiting helper comes down to
 * pump_until, which iterates the default main context until a condition holds or a deadline
 * passes. run_script_within starts an evaluation through the window's web view; its callback
 * stores the JSON result under a mutex that the pump's condition polls, and wait_for_script,
 * invoke_from_page and PlatformTest::open_window build on it. PlatformTest gives each test its own
 * XDG data and cache homes, and its destructor drops the application and waits for the engine's
 * child processes before deleting that home.
 */
#include "platform_fixture.hpp"

#include <brotli/encode.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>

#include "integration/support/test_home.hpp"
#include "platform/assets.hpp"
#include "platform/plugins/leftover_children.hpp"

namespace dorvale::platform::testing {

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  // A short timer keeps the blocking iteration from sleeping past a condition that another
  // thread makes true.
  const guint ticker = g_timeout_add(
      10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  // Checked before the first iteration, so a condition already true returns at once without
  // running the loop.
  bool reached = done();
  while (!reached && std::chrono::steady_clock::now() < until) {
    // May block until some source is ready; the 10 ms ticker keeps each wait short, so the
    // deadline and the condition are rechecked often.
    g_main_context_iteration(nullptr, TRUE);
    reached = done();
  }
  // Removed on both outcomes so no timer outlives the call.
  g_source_remove(ticker);
  return reached;
}

WindowSpec app_window(const std::string& label) {
  WindowSpec spec;
  spec.label = label;
  spec.url = WindowUrl::app("index.html");
  spec.title = label;
  return spec;
}

WindowSpec external_window(const std::string& label, const std::string& url) {
  WindowSpec spec;
  spec.label = label;
  spec.url = WindowUrl::external(url);
  spec.title = label;
  return spec;
}

void on_worker(const std::function<void()>& fn) {
  std::atomic<bool> done = false;
  std::thread worker([&] {
    fn();
    done = true;
  });
  // This thread keeps pumping because the calls fn makes marshal to the main loop; waiting in join
  // alone would leave them unserved.
  if (!pump_until([&] { return done.load(); })) {
    ADD_FAILURE() << "the worker did not finish in time";
    // After recording the failure it keeps pumping, because join must not run while fn may still
    // wait on this loop, and the worker's lambda refers to done on this stack.
    pump_until([&] { return done.load(); }, std::chrono::hours(1));
  }
  worker.join();
}

std::shared_ptr<const AssetProvider> make_assets(const std::map<std::string, std::string>& files) {
  // Holds the keys and compressed bytes together with the provider in one shared block, so they
  // live exactly as long as the returned pointer.
  struct Owned {
    std::vector<std::string> keys;
    std::vector<std::vector<std::uint8_t>> compressed;
    std::optional<AssetProvider> provider;
  };
  auto owned = std::make_shared<Owned>();
  owned->keys.reserve(files.size());
  owned->compressed.reserve(files.size());
  std::vector<EmbeddedAsset> assets;
  for (const auto& [key, content] : files) {
    // Sized to Brotli's worst case plus slack; the encoder then overwrites size with the bytes it
    // wrote, and resize trims the buffer to that.
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(content.size()) + 16);
    std::size_t size = out.size();
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                          content.size(), reinterpret_cast<const std::uint8_t*>(content.data()),
                          &size, out.data());
    out.resize(size);
    owned->keys.push_back(key);
    owned->compressed.push_back(std::move(out));
  }
  // The asset list is built only after every key and buffer is in place in owned.
  for (std::size_t i = 0; i < owned->keys.size(); ++i) {
    assets.push_back({owned->keys[i], owned->compressed[i]});
  }
  owned->provider.emplace(std::move(assets), std::vector<std::string>{});
  // Aliasing constructor: the pointer addresses the provider but shares ownership of the whole
  // Owned block.
  return std::shared_ptr<const AssetProvider>(owned, &*owned->provider);
}

void grant(std::map<std::string, std::vector<PermissionGrant>>& grants,
           const std::vector<std::string>& commands, const std::string& window,
           const std::string& url_pattern) {
  PermissionGrant entry;
  entry.context =
      url_pattern.empty() ? PermissionGrant::Context::Local : PermissionGrant::Context::Remote;
  entry.url_pattern = url_pattern;
  entry.windows = {window};
  // The same entry is appended under each command, so repeated calls for one command add grants
  // rather than replace them.
  for (const auto& command : commands) grants[command].push_back(entry);
}

Result<Value> run_script(Window& window, const std::string& body, World world) {
  return run_script_within(window, body, world, kDeadline);
}

Result<Value> run_script_within(Window& window, const std::string& body, World world,
                                std::chrono::milliseconds deadline) {
  // Shared with the callback, which may fire after this function has returned on timeout; the
  // mutex guards result between the callback and the polling condition.
  struct Outcome {
    std::mutex mutex;
    std::optional<Result<std::string>> result;
  };
  auto outcome = std::make_shared<Outcome>();
  auto started = window.with_webview([outcome, body, world](NativeWebView& view) {
    // The flag is true only for World::Page; World::Bridge passes false.
    view.evaluate_for_result(body, world == World::Page, [outcome](Result<std::string> json) {
      std::lock_guard lock(outcome->mutex);
      outcome->result = std::move(json);
    });
  });
  if (!started) return started.error();
  const bool answered = pump_until(
      [&] {
        std::lock_guard lock(outcome->mutex);
        return outcome->result.has_value();
      },
      deadline);
  // A late answer still lands in outcome, which the callback keeps alive through its shared
  // pointer.
  if (!answered) return Error{"the script did not answer in time"};
  std::lock_guard lock(outcome->mutex);
  if (!*outcome->result) return outcome->result->error();
  // Parsed without throwing: invalid text yields a discarded value, reported together with the raw
  // text.
  const Value value = Value::parse(outcome->result->value(), nullptr, false);
  if (value.is_discarded()) return Error{"not JSON: " + outcome->result->value()};
  return value;
}

bool wait_for_script(Window& window, const std::string& condition, World world) {
  const auto until = std::chrono::steady_clock::now() + kDeadline;
  while (std::chrono::steady_clock::now() < until) {
    // WebKit now and then drops an evaluation that meets a navigation: such a poll is
    // given up after a while and asked again.
    const auto answer = run_script_within(window, condition, world, 5s);
    // Only a JSON true counts; false, an error or any other value falls through to another poll.
    if (answer && *answer == true) return true;
    // Pumps for about 20 ms between polls, since this condition never holds.
    pump_until([] { return false; }, 20ms);
  }
  return false;
}

Result<Value> invoke_from_page(Window& window, const std::string& command,
                               const std::string& args_js, World world) {
  // Json(command).dump() quotes the command as a JS string literal, while args_js goes in raw as
  // an expression; undefined becomes '(undefined)' so the resolved key survives JSON
  // serialization.
  return run_script(window,
                    "try {"
                    "  const value = await window.__NATIVE_BRIDGE__.core.invoke(" +
                        Json(command).dump() + ", " + args_js +
                        ");"
                        "  return { resolved: value === undefined ? '(undefined)' : value };"
                        "} catch (reason) {"
                        "  return { rejected: String(reason), type: typeof reason };"
                        "}",
                    world);
}

PlatformTest::PlatformTest() {
  // Inside the test process's home, which goes when the tests end: a death test's child, which
  // runs the test binary anew and this constructor with it, makes its home there too and
  // leaves it when it exits.
  const std::string name = std::string("dorvale-platform-test-") +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                           std::to_string(::getpid());
  home_ = test_support::test_process_home() / name;
  std::filesystem::create_directories(home_);
  // Set in the constructor, before any test builds its application, so web data and cache land
  // under this test's home.
  setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
}

PlatformTest::~PlatformTest() {
  // The application goes first, before the wait for the engine's processes below.
  app_.reset();
  // The web engine's processes (network, web content) are this process's children and end once
  // the application's web context has gone; the network process writes the storage folder under
  // the data home as it ends. The home goes when nothing is left to write there.
  if (!pump_until([] { return plugins::current_children().empty(); })) {
    ADD_FAILURE() << "the web engine's processes still run after the application has gone";
  }
  // Removal errors are ignored so the destructor neither throws nor fails the test over leftovers.
  std::error_code ignored;
  std::filesystem::remove_all(home_, ignored);
}

AppContext PlatformTest::make_context(const std::map<std::string, std::string>& files,
                                      std::map<std::string, std::vector<PermissionGrant>> grants) {
  AppContext context;
  context.config.package.product_name = "Platform Test";
  context.config.package.version = "9.8.7";
  context.config.package.identifier = "com.example.platform-test";
  context.permissions = PermissionModel(std::move(grants));
  context.assets = make_assets(files);
  return context;
}

bool PlatformTest::build(AppBuilder builder, AppContext context) {
  auto built = std::move(builder).build(std::move(context));
  if (!built) {
    ADD_FAILURE() << "build failed: " << built.error().text;
    return false;
  }
  // Reached only on success; on failure app_ keeps whatever it held.
  app_ = std::move(built).value();
  return true;
}

WindowPtr PlatformTest::open_window(WindowSpec spec, World ready_world) {
  auto created = handle().create_window(std::move(spec));
  if (!created) {
    ADD_FAILURE() << "create_window failed: " << created.error().text;
    return nullptr;
  }
  WindowPtr window = created.value();
  // In the page's world of an outside page there is no bridge to wait for.
  const std::string condition =
      std::string("return location.href !== 'about:blank' && document.readyState === 'complete'") +
      (ready_world == World::Bridge ? " && typeof window.__NATIVE_BRIDGE__ === 'object'" : "");
  // about:blank is excluded because a fresh view first shows a blank, already complete document; a
  // failed wait is recorded but the window is still returned.
  const bool ready = wait_for_script(*window, condition, ready_world);
  if (!ready) ADD_FAILURE() << "the page of " << window->label() << " did not become ready";
  return window;
}

}  // namespace dorvale::platform::testing
