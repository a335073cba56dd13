/*
 * Checks describe_load_failure, which turns a load's GError and the page address into a message.
 * It returns std::nullopt when the load ended by cancellation, a policy change or a plug-in taking
 * over rather than by failure.
 */
#include "platform/webkit/load_failure.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

namespace dorvale::platform::webkit {
namespace {

using ErrorPtr = std::unique_ptr<GError, decltype(&g_error_free)>;

TEST(LoadFailureTest, FailuresAreDescribedAndLoadsEndedOnPurposeAreNot) {
  struct Case {
    const char* name;
    GQuark domain;
    int code;
    const char* message;
    std::optional<std::string> described;
  };
  // The first three cases are real failures from the GIO, TLS and engine network domains; the last
  // three are a cancellation, a policy interruption and a plug-in taking over, which get no
  // message.
  const Case cases[] = {
      {"no connection", G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED,
       "Could not connect to 127.0.0.1: Connection refused",
       "Could not connect to 127.0.0.1: Connection refused (https://example.test/timesheets)"},
      {"TLS", G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, "Unacceptable TLS certificate",
       "Unacceptable TLS certificate (https://example.test/timesheets)"},
      {"engine's own", WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT, "",
       "the page could not be loaded (https://example.test/timesheets)"},
      {"stopped or overtaken", WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED,
       "Load request cancelled", std::nullopt},
      {"refused response", WEBKIT_POLICY_ERROR,
       WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, "Frame load was interrupted",
       std::nullopt},
      {"plug-in", WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD, "Plug-in handled load",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // g_error_new_literal takes the message as plain text, not as a format, and ErrorPtr frees
    // each error with g_error_free at the end of its pass.
    const ErrorPtr error(g_error_new_literal(c.domain, c.code, c.message), &g_error_free);
    // Per these cases, a non-empty message is kept and the address is appended in parentheses,
    // while an empty one gives way to a generic text.
    EXPECT_EQ(describe_load_failure(error.get(), "https://example.test/timesheets"), c.described);
  }
}

}  // namespace
}  // namespace dorvale::platform::webkit
