/*
 * Checks the clipboard plugin's "write_text" command through `call_plugin`. A string `text` must
 * land unchanged on the GTK CLIPBOARD selection, and the call answers null at once. A call whose
 * `text` is missing or null must be refused with the exact argument-error text.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "integration/plugins/plugin_call.hpp"
#include "platform/gobject_ptr.hpp"
#include "platform/plugins/plugins.hpp"

using dorvale::platform::Json;
using dorvale::platform::GCharPtr;
using dorvale::test::call_plugin;

namespace {

TEST(ClipboardPlugin, WrittenTextIsOnTheDesktopClipboard) {
  const auto plugin = dorvale::platform::plugins::make_clipboard_plugin();
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  // Non-ASCII text, newlines, tabs, quotes and backslashes must all survive the round trip byte
  // for byte.
  for (const std::string text : {"本日の作業\n・勤怠表の確認\n・日報の作成", "plain ASCII",
                                 "tab\there, \"quotes\" and \\"}) {
    SCOPED_TRACE(text);
    const auto answer = call_plugin(*plugin, "write_text", {{"text", text}});
    ASSERT_TRUE(answer->answered);
    ASSERT_TRUE(answer->ok) << answer->value.dump();
    EXPECT_TRUE(answer->value.is_null());

    // Runs a nested main loop until the clipboard owner supplies the text, or returns null; the
    // copy is newly allocated and freed by GCharPtr.
    const GCharPtr read(gtk_clipboard_wait_for_text(clipboard));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::string(read.get()), text);
  }
}

TEST(ClipboardPlugin, RefusesAWriteWithoutText) {
  const auto plugin = dorvale::platform::plugins::make_clipboard_plugin();
  struct Case {
    Json args;
    std::string expected_error;
  };
  // Both refusals are answered during the call itself, with no main-loop turn needed.
  for (const auto& [args, expected_error] : std::vector<Case>{
           {Json::object(), "invalid args `text` for command `write_text`: missing field `text`"},
           {{{"text", nullptr}},
            "invalid args `text` for command `write_text`: invalid type: null, expected a string"},
       }) {
    const auto answer = call_plugin(*plugin, "write_text", args);
    ASSERT_TRUE(answer->answered);
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->value, expected_error);
  }
}

}  // namespace
