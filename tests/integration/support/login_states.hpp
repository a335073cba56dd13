#pragma once

// The login-state event as the main page sees it: a recorder the tests install in the page,
// and the payloads it kept.

#include <string_view>

namespace dorvale::test_support {

/// Keeps the payloads of the login-state event in the page's `window.loginStates`, in order,
/// from now on; answers true.
inline constexpr std::string_view RECORD_LOGIN_STATES_SCRIPT = R"js(
  window.loginStates = [];
  window.__NATIVE_BRIDGE__.event.on("crowdworks-login-state",
                                    (name, payload) => window.loginStates.push(payload));
  return true;
)js";

/// The payloads recorded since RECORD_LOGIN_STATES_SCRIPT ran.
inline constexpr std::string_view RECORDED_LOGIN_STATES_SCRIPT = "return window.loginStates;";

}  // namespace dorvale::test_support
