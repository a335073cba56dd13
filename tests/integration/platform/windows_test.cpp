// Windows: hidden hosting and snapshots, show and hide, labels, gone windows, close requests.
#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <optional>

#include "platform/app_handle.hpp"
#include "platform/gobject_ptr.hpp"
#include "platform_fixture.hpp"
#include "test_pages.hpp"

namespace dorvale::platform::testing {
namespace {

// Colour channels 0–255, compared exactly; tests expect the page's CSS colours pixel for pixel.
struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Lets gtest print an Rgb in failure messages instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Rgb& rgb) {
  return out << "rgb(" << rgb.r << ", " << rgb.g << ", " << rgb.b << ")";
}

/// A decoded PNG.
struct Picture {
  int width = 0;
  int height = 0;
  platform::CairoSurfacePtr surface;

  // Reads one pixel of a cairo 32-bit image surface: rows are `stride` bytes apart and each pixel
  // is 4 bytes, a native-endian word with red in bits 16–23, green in 8–15 and blue in 0–7. For
  // example, 0xFF0A78C8 reads as (10, 120, 200).
  Rgb at(int x, int y) const {
    const auto* row =
        cairo_image_surface_get_data(surface.get()) +
        static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface.get());
    std::uint32_t pixel = 0;
    // memcpy reads the 4 bytes as a word without depending on the row pointer's alignment.
    std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof pixel);
    return {static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
            static_cast<int>(pixel & 0xff)};
  }
};

struct PngReader {
  // The PNG bytes not yet handed to cairo; each read shortens it.
  std::string_view rest;
};

cairo_status_t read_png(void* closure, unsigned char* data, unsigned int length) {
  auto& reader = *static_cast<PngReader*>(closure);
  // A read asking for more than remains fails, so truncated data leaves the surface in an error
  // state rather than half filled.
  if (reader.rest.size() < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader.rest.data(), length);
  reader.rest.remove_prefix(length);
  return CAIRO_STATUS_SUCCESS;
}

/// The DevTools call's outcome: its result JSON text, or its error.
Result<std::string> devtools_call(Window& window, const std::string& method,
                                  const std::string& params) {
  // Shared with the callbacks by shared_ptr, so a completion that arrives after this function gave
  // up waiting still writes to live memory.
  struct Outcome {
    std::mutex mutex;
    std::optional<Result<std::string>> result;
    bool completed_inside_call = false;
  };
  auto outcome = std::make_shared<Outcome>();
  // Starts the call inside `with_webview`; the completion callback stores either the error text or
  // the result JSON under the mutex.
  auto started = window.with_webview([outcome, method, params](NativeWebView& view) {
    auto call = view.call_devtools_protocol_method(
        method, params, [outcome](std::optional<std::string> error, std::string result) {
          std::lock_guard lock(outcome->mutex);
          if (error) {
            outcome->result = Error{*error};
          } else {
            outcome->result = std::move(result);
          }
        });
    std::lock_guard lock(outcome->mutex);
    // Recorded right after the call returns: if the callback already ran inside
    // `call_devtools_protocol_method`, the result is set here, and the check below then fails the
    // test.
    outcome->completed_inside_call = outcome->result.has_value();
    // A call that could not start stores its own error, which also ends the wait below.
    if (!call) outcome->result = Error{"not started: " + call.error().text};
  });
  if (!started) return started.error();
  const bool done = pump_until([&] {
    std::lock_guard lock(outcome->mutex);
    return outcome->result.has_value();
  });
  // `done` is false only when the wait gave up with no result stored.
  if (!done) return Error{"no completion in time"};
  std::lock_guard lock(outcome->mutex);
  EXPECT_FALSE(outcome->completed_inside_call) << "the completion must come later";
  return *outcome->result;
}

/// Captures the window and decodes the PNG.
Result<Picture> screenshot(Window& window) {
  // A PNG-format screenshot is the only DevTools call accepted; the test below lists the rejected
  // forms.
  const auto result = devtools_call(window, "Page.captureScreenshot", R"({"format":"png"})");
  if (!result) return result.error();
  const Value json = Value::parse(*result, nullptr, false);
  // The answer must be an object with exactly one key, "data", holding the base64 PNG.
  if (!json.is_object() || json.size() != 1 || !json["data"].is_string()) {
    return Error{"unexpected result: " + *result};
  }
  gsize size = 0;
  // g_base64_decode returns a newly allocated buffer and writes its length to `size`; GCharPtr
  // frees it.
  platform::GCharPtr png(
      reinterpret_cast<gchar*>(g_base64_decode(json["data"].get<std::string>().c_str(), &size)));
  PngReader reader{std::string_view(png.get(), size)};
  Picture picture;
  // cairo pulls the bytes through `read_png`. On failure it returns a surface in an error state
  // rather than null, hence the status check.
  picture.surface.reset(cairo_image_surface_create_from_png_stream(&read_png, &reader));
  if (cairo_surface_status(picture.surface.get()) != CAIRO_STATUS_SUCCESS) {
    return Error{"not a PNG"};
  }
  picture.width = cairo_image_surface_get_width(picture.surface.get());
  picture.height = cairo_image_surface_get_height(picture.surface.get());
  return picture;
}

// The colours in app.css: the page background and the #root box.
constexpr Rgb kPageBlue{10, 120, 200};
constexpr Rgb kBoxYellow{250, 200, 20};

using Event = std::pair<std::string, WindowEventKind>;

class WindowTest : public PlatformTest {
 protected:
  void SetUp() override {
    std::map<std::string, std::vector<PermissionGrant>> grants;
    // Grants the event-listen and window commands that the pages below invoke through the bridge.
    grant(grants,
          {"plugin:event|listen", "plugin:event|unlisten", "plugin:window|close",
           "plugin:window|decline_close", "plugin:window|destroy"},
          "*");
    AppBuilder builder;
    // Records each window event as (label, kind) in arrival order, so tests can compare whole
    // sequences.
    builder.on_window_event([this](AppHandle&, Window& window, WindowEvent event) {
      events_.add({window.label(), event.kind});
    });
    ASSERT_TRUE(build(std::move(builder), make_context(app_files(), std::move(grants))));
  }

  // A fixed 1440×720 size, so screenshot dimensions and pixel positions can be checked.
  static WindowSpec hidden_window(const std::string& label) {
    WindowSpec spec = app_window(label);
    spec.width = 1440;
    spec.height = 720;
    spec.visible = false;
    return spec;
  }

  /// The page listens to its window's close requests through the bridge, counting them and
  /// keeping what each carries.
  static bool listen_to_close_requests(Window& window) {
    // The handler is registered on the bridge before `plugin:event|listen` is invoked. The
    // listener id returned is kept in `window.closeListener` for a later unlisten.
    const auto listening = run_script(
        window,
        "window.closeRequests = 0;"
        "window.closePayloads = [];"
        "window.__NATIVE_BRIDGE__.event.on('window:close-requested', (event, payload) => {"
        "  window.closeRequests += 1; window.closePayloads.push(payload); });"
        "window.closeListener = await window.__NATIVE_BRIDGE__.core.invoke('plugin:event|listen',"
        "  { event: 'window:close-requested' });"
        "return true;");
    // False both when the script fails and when it returns anything other than JSON true.
    return listening && *listening == true;
  }

  Recorder<Event> events_;
};

// #root covers 50% by 50%, that is 720×360 from the top left, so (20, 20) falls inside the yellow
// box and (1400, 700) on the blue page.
TEST_F(WindowTest, HiddenWindowLoadsRunsScriptsAndSnapshots) {
  const auto window = open_window(hidden_window("hidden"));
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->is_visible());
  EXPECT_EQ(run_script(*window, "return window.moduleRan").value(), true);

  const auto picture = screenshot(*window);
  ASSERT_TRUE(picture) << picture.error().text;
  EXPECT_EQ(picture->width, 1440);
  EXPECT_EQ(picture->height, 720);
  EXPECT_EQ(picture->at(1400, 700), kPageBlue);
  EXPECT_EQ(picture->at(20, 20), kBoxYellow);  // the box covers the top-left quarter
}

// Even a well-formed "{}" is refused, as is "png", which is not JSON; each error repeats the
// method or the params text exactly as sent.
TEST_F(WindowTest, DevToolsCallServesOnlyThePngScreenshot) {
  const auto window = open_window(hidden_window("hidden"));
  ASSERT_NE(window, nullptr);
  struct Case {
    std::string method;
    std::string params;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"Page.navigate", R"({"format":"png"})", "unsupported DevTools method: Page.navigate"},
      {"Page.captureScreenshot", R"({"format":"jpeg"})",
       R"(unsupported parameters for Page.captureScreenshot: {"format":"jpeg"})"},
      {"Page.captureScreenshot", R"({"format":"png","quality":5})",
       R"(unsupported parameters for Page.captureScreenshot: {"format":"png","quality":5})"},
      {"Page.captureScreenshot", "{}", "unsupported parameters for Page.captureScreenshot: {}"},
      {"Page.captureScreenshot", "png", "unsupported parameters for Page.captureScreenshot: png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.params);
    const auto result = devtools_call(*window, c.method, c.params);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, c.error);
  }
}

// Script state set while hidden must survive show and hide, and a screenshot must work in both
// states.
TEST_F(WindowTest, ShowAndHideKeepThePageAndItsScriptState) {
  const auto window = open_window(hidden_window("moving"));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(run_script(*window, "window.token = 'kept'; return true;"));

  ASSERT_TRUE(window->show());
  EXPECT_TRUE(window->is_visible());
  EXPECT_EQ(run_script(*window, "return window.token").value(), "kept");
  ASSERT_TRUE(window->set_focus());
  auto picture = screenshot(*window);
  ASSERT_TRUE(picture) << picture.error().text;
  EXPECT_EQ(picture->at(20, 20), kBoxYellow);

  ASSERT_TRUE(window->hide());
  EXPECT_FALSE(window->is_visible());
  EXPECT_EQ(run_script(*window, "return window.token").value(), "kept");
  picture = screenshot(*window);
  ASSERT_TRUE(picture) << picture.error().text;
  EXPECT_EQ(picture->width, 1440);
  EXPECT_EQ(picture->height, 720);
  EXPECT_EQ(picture->at(20, 20), kBoxYellow);
}

// A label is taken only while its window exists: a duplicate is refused, and after destroy the
// label can be used again.
TEST_F(WindowTest, LabelsAreUnique) {
  auto first = handle().create_window(app_window("twin"));
  ASSERT_TRUE(first) << first.error().text;
  const auto second = handle().create_window(app_window("twin"));
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().text, "a window with label `twin` already exists");
  EXPECT_EQ(handle().get_window("twin"), first.value());

  ASSERT_TRUE(first.value()->destroy());
  EXPECT_EQ(handle().get_window("twin"), nullptr);
  const auto third = handle().create_window(app_window("twin"));
  ASSERT_TRUE(third) << third.error().text;
  // The old handle stays with the window it named.
  EXPECT_FALSE(first.value()->show());
}

// After destroy, each operation must fail with the same error, and the getters must report an
// empty URL and not visible.
TEST_F(WindowTest, AGoneWindowRefusesEveryOperation) {
  const auto window = open_window(app_window("gone"));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->destroy());

  struct Case {
    std::string name;
    std::function<Result<void>(Window&)> operation;
  };
  const std::vector<Case> cases = {
      {"navigate", [](Window& w) { return w.navigate("dorvale://localhost/index.html"); }},
      {"show", [](Window& w) { return w.show(); }},
      {"hide", [](Window& w) { return w.hide(); }},
      {"set_focus", [](Window& w) { return w.set_focus(); }},
      {"close", [](Window& w) { return w.close(); }},
      {"destroy", [](Window& w) { return w.destroy(); }},
      {"eval", [](Window& w) { return w.eval("1"); }},
      {"with_webview", [](Window& w) { return w.with_webview([](NativeWebView&) {}); }},
  };
  // From a worker, as commands call them.
  on_worker([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const auto result = c.operation(*window);
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().text, "window `gone` no longer exists");
    }
    EXPECT_EQ(window->url(), "");
    EXPECT_FALSE(window->is_visible());
  });
}

// The events are checked straight after `on_worker`, with no wait, so the close must have
// requested and destroyed the window by the time it returns.
TEST_F(WindowTest, CloseRequestWithoutListenerDestroysTheWindow) {
  const auto window = open_window(app_window("plain"));
  ASSERT_NE(window, nullptr);
  on_worker([&] { EXPECT_TRUE(window->close()); });
  EXPECT_EQ(events_.values(), (std::vector<Event>{{"plain", WindowEventKind::CloseRequested},
                                                  {"plain", WindowEventKind::Destroyed}}));
  EXPECT_EQ(handle().get_window("plain"), nullptr);
}

// The bystander has a bridge handler but never invoked `plugin:event|listen`, so it must receive
// nothing, and only the listening window is kept open.
TEST_F(WindowTest, CloseRequestGoesToAListeningPageOnly) {
  const auto guarded = open_window(app_window("guarded"));
  const auto bystander = open_window(app_window("bystander"));
  ASSERT_NE(guarded, nullptr);
  ASSERT_NE(bystander, nullptr);
  ASSERT_TRUE(listen_to_close_requests(*guarded));
  ASSERT_TRUE(run_script(*bystander,
                         "window.closeRequests = 0;"
                         "window.__NATIVE_BRIDGE__.event.on('window:close-requested', () => {"
                         "  window.closeRequests += 1; });"
                         "return true;"));

  ASSERT_TRUE(guarded->close());
  EXPECT_TRUE(wait_for_script(*guarded, "return window.closeRequests === 1"));
  EXPECT_EQ(events_.values(), (std::vector<Event>{{"guarded", WindowEventKind::CloseRequested}}));
  EXPECT_EQ(handle().get_window("guarded"), guarded);
  EXPECT_EQ(run_script(*bystander, "return window.closeRequests").value(), 0);

  // The page decides: it destroys its window.
  // (Not evaluated for a result: the window may be gone before the result comes back.)
  ASSERT_TRUE(guarded->eval("window.__NATIVE_BRIDGE__.core.invoke('plugin:window|destroy', {})"));
  // Destruction happens asynchronously after the page's invoke, so the test waits for the label to
  // disappear.
  ASSERT_TRUE(pump_until([&] { return handle().get_window("guarded") == nullptr; }));
  EXPECT_EQ(events_.values(), (std::vector<Event>{{"guarded", WindowEventKind::CloseRequested},
                                                  {"guarded", WindowEventKind::Destroyed}}));
}

TEST_F(WindowTest, PageCanStopListeningOrAskToClose) {
  const auto window = open_window(app_window("asker"));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(listen_to_close_requests(*window));

  // The page's own close request goes to its listener.
  ASSERT_TRUE(run_script(*window,
                         "await window.__NATIVE_BRIDGE__.core.invoke('plugin:window|close', {});"
                         "return true;"));
  // A close asked for by the page itself also reaches its listener, and the window stays.
  EXPECT_TRUE(wait_for_script(*window, "return window.closeRequests === 1"));

  // Once it stops listening, a close request closes.
  ASSERT_TRUE(run_script(*window,
                         "await window.__NATIVE_BRIDGE__.core.invoke('plugin:event|unlisten',"
                         "  { event: 'window:close-requested', id: window.closeListener });"
                         "return true;"));
  // With no listener left, close destroys at once; the label is checked with no wait.
  ASSERT_TRUE(window->close());
  EXPECT_EQ(handle().get_window("asker"), nullptr);
}

// Each close request carries a payload of exactly one key, an unsigned `request` number, and a
// later request has a larger number.
TEST_F(WindowTest, CloseRequestsAreNumberedForThePagesAnswer) {
  const auto window = open_window(app_window("asker"));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(listen_to_close_requests(*window));
  ASSERT_TRUE(window->close());
  ASSERT_TRUE(window->close());
  ASSERT_TRUE(wait_for_script(*window, "return window.closeRequests === 2"));
  const auto payloads = run_script(*window, "return window.closePayloads");
  ASSERT_TRUE(payloads) << payloads.error().text;
  ASSERT_EQ(payloads->size(), 2u) << payloads->dump();
  const Value& first = (*payloads)[0];
  const Value& second = (*payloads)[1];
  ASSERT_TRUE(first.is_object() && first.size() == 1 && first["request"].is_number_unsigned())
      << first.dump();
  ASSERT_TRUE(second.is_object() && second.size() == 1 && second["request"].is_number_unsigned())
      << second.dump();
  EXPECT_LT(first["request"].get<std::uint64_t>(), second["request"].get<std::uint64_t>());

  // The page keeps its window in answer to a request by its number; any number is an answer
  // (one that is not the latest changes nothing), anything else is refused.
  const std::string error_start =
      "invalid args `request` for command `plugin:window|decline_close`: ";
  struct Case {
    std::string args;
    Value outcome;
  };
  // `invoke_from_page` reports a resolved promise as {"resolved": value} and a rejection as
  // {"rejected": text, "type": typeof}; both valid numbers resolve, while a missing key, a string,
  // a negative number and a fraction are each rejected.
  const std::vector<Case> cases = {
      {"{ request: " + second["request"].dump() + " }", {{"resolved", nullptr}}},
      {"{ request: " + first["request"].dump() + " }", {{"resolved", nullptr}}},
      {"{}",
       {{"rejected",
         error_start + "command plugin:window|decline_close missing required key request"},
        {"type", "string"}}},
      {"{ request: '1' }",
       {{"rejected", error_start + "invalid type: string \"1\", expected u64"},
        {"type", "string"}}},
      {"{ request: -1 }",
       {{"rejected", error_start + "invalid type: integer `-1`, expected u64"},
        {"type", "string"}}},
      {"{ request: 1.5 }",
       {{"rejected", error_start + "invalid type: floating point `1.5`, expected u64"},
        {"type", "string"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const auto outcome = invoke_from_page(*window, "plugin:window|decline_close", c.args);
    ASSERT_TRUE(outcome) << outcome.error().text;
    EXPECT_EQ(*outcome, c.outcome);
  }
}

TEST_F(WindowTest, OnlyTheAnswerToTheLatestCloseRequestEndsTheClose) {
  // Two close requests reach the page, which keeps its window in answer to one of them; then
  // it is busy for a spell that outlasts the close deadline and WebKit's own time for an
  // answer (3 s each). A close that the page has answered is over; one that it still holds
  // goes on without it, and the window closes.
  constexpr const char* kBusySpell =
      "const end = Date.now() + 9000; while (Date.now() < end) {} window.spellOver = true;";
  struct Case {
    const char* label;
    bool answers_latest;
  };
  for (const auto& [label, answers_latest] :
       {Case{"answers-latest", true}, Case{"answers-earlier", false}}) {
    SCOPED_TRACE(label);
    const auto window = open_window(app_window(label));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(listen_to_close_requests(*window));
    ASSERT_TRUE(window->close());
    ASSERT_TRUE(window->close());
    ASSERT_TRUE(wait_for_script(*window, "return window.closeRequests === 2"));
    // Index 1 is the second, latest request; index 0 is the earlier one.
    const auto answered = invoke_from_page(*window, "plugin:window|decline_close",
                                           std::string("{ request: window.closePayloads[") +
                                               (answers_latest ? "1" : "0") + "].request }");
    ASSERT_TRUE(answered) << answered.error().text;
    ASSERT_EQ(*answered, (Value{{"resolved", nullptr}}));

    // `eval` does not wait for a result, so the busy loop runs while the test waits below.
    ASSERT_TRUE(window->eval(kBusySpell));
    if (answers_latest) {
      // When the latest request was answered, the window outlives the busy spell.
      EXPECT_TRUE(wait_for_script(*window, "return window.spellOver === true"));
      EXPECT_EQ(handle().get_window(label), window);
    } else {
      // When only the earlier request was answered, the latest one times out and the window is
      // destroyed.
      EXPECT_TRUE(pump_until([&] { return handle().get_window(label) == nullptr; }));
    }
  }
}

TEST_F(WindowTest, ReloadForgetsTheCloseListeners) {
  const auto window = open_window(app_window("reloaded"));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(listen_to_close_requests(*window));
  ASSERT_TRUE(run_script(*window, "window.marker = 1; return true;"));
  // After the reload, the undefined marker shows a new document, and the close below destroys at
  // once because the old page's listener is gone.
  ASSERT_TRUE(window->eval("location.reload()"));
  ASSERT_TRUE(wait_for_script(*window,
                              "return window.marker === undefined &&"
                              " document.readyState === 'complete'"));
  ASSERT_TRUE(window->close());
  EXPECT_EQ(handle().get_window("reloaded"), nullptr);
}

// The promise never settles, so only the window's destruction can produce the answer, and it must
// be an error.
TEST_F(WindowTest, AnEvaluationStillRunningWhenTheWindowGoesIsAnswered) {
  const auto window = open_window(app_window("short-lived"));
  ASSERT_NE(window, nullptr);
  auto answer = std::make_shared<std::optional<Result<std::string>>>();
  auto started = std::make_shared<bool>(false);
  // `started` is set after the evaluation is issued; waiting for it puts the destroy after the
  // evaluation has begun.
  ASSERT_TRUE(window->with_webview([answer, started](NativeWebView& view) {
    view.evaluate_for_result("await new Promise(() => {});", false,
                             [answer](Result<std::string> result) { *answer = std::move(result); });
    *started = true;
  }));
  ASSERT_TRUE(pump_until([&] { return *started; }));
  ASSERT_TRUE(window->destroy());
  ASSERT_TRUE(pump_until([&] { return answer->has_value(); }));
  ASSERT_FALSE(**answer);
  EXPECT_EQ((*answer)->error().text, "the window closed before the script answered");
}

TEST_F(WindowTest, CloseButtonIsACloseRequest) {
  WindowSpec spec = app_window("buttoned");
  spec.title = "close button test";
  const auto window = open_window(spec);
  ASSERT_NE(window, nullptr);
  GtkWindow* toplevel = nullptr;
  // The list holds no references to its windows, so freeing the list cells is all that is needed;
  // the title is unique to this test.
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    GtkWindow* candidate = GTK_WINDOW(item->data);
    const char* title = gtk_window_get_title(candidate);
    if (title != nullptr && std::string_view(title) == "close button test") toplevel = candidate;
  }
  g_list_free(toplevels);
  ASSERT_NE(toplevel, nullptr);

  // gtk_window_close acts as the window-manager close button would, and must be recorded as a
  // close request followed by destruction.
  gtk_window_close(toplevel);
  ASSERT_TRUE(pump_until([&] { return handle().get_window("buttoned") == nullptr; }));
  EXPECT_EQ(events_.values(), (std::vector<Event>{{"buttoned", WindowEventKind::CloseRequested},
                                                  {"buttoned", WindowEventKind::Destroyed}}));
}

}  // namespace
}  // namespace dorvale::platform::testing
