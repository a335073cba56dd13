#pragma once

#include <mutex>
#include <string_view>
#include <utility>

#include "session/service_site.hpp"

namespace dorvale {

enum class LoginState { LoggedIn, LoggedOut, Unknown };

constexpr std::string_view login_state_text(LoginState state) {
  switch (state) {
    case LoginState::LoggedIn:
      return "logged_in";
    case LoginState::LoggedOut:
      return "logged_out";
    case LoginState::Unknown:
      break;
  }
  return "unknown";
}

/// The user's login state at the service, behind a mutex held for one read or one write.
/// It also carries the (immutable) site whose navigations tell the state.
class SessionState {
 public:
  explicit SessionState(ServiceSite site = {}) : site_(std::move(site)) {}

  LoginState get() const {
    std::lock_guard lock(mutex_);
    return state_;
  }
  void set(LoginState state) {
    std::lock_guard lock(mutex_);
    state_ = state;
  }
  const ServiceSite& site() const { return site_; }

 private:
  mutable std::mutex mutex_;
  LoginState state_ = LoginState::Unknown;
  const ServiceSite site_;
};

}  // namespace dorvale
