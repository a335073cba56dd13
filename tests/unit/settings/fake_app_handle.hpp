#pragma once

#include <string>
#include <utility>

#include "unit/support/windowless_app.hpp"

namespace dorvale::testing {

/// An application handle for the settings commands: only the identifier matters.
class FakeAppHandle final : public WindowlessApp {
 public:
  explicit FakeAppHandle(std::string identifier) {
    config().package.identifier = std::move(identifier);
  }
};

}  // namespace dorvale::testing
