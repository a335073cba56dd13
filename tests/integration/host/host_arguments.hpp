#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "platform/config.hpp"
#include "platform/result.hpp"
#include "session/service_site.hpp"

namespace dorvale::test_host {

/// What the test host takes from its command line. Absent options keep the product's values.
struct HostArguments {
  /// --service-base-url URL: the imitation site; its host is taken from the URL.
  std::optional<ServiceSite> service_site;
  /// --updater-endpoint URL and --updater-pubkey B64: either one replaces the product's
  /// updater settings; the one not given is left empty.
  std::optional<platform::UpdaterConfig> updater;
  /// --control-port-file PATH: where the control channel's port is written once it listens.
  /// Without it the host offers no control channel.
  std::optional<std::filesystem::path> control_port_file;
  /// --fail-context: building the application context fails.
  bool fail_context = false;
};

/// Reads the arguments after the program name.
platform::Result<HostArguments> parse_host_arguments(std::span<const std::string_view> arguments);

/// One line per option, for the usage text.
inline constexpr std::string_view HOST_USAGE =
    "usage: dorvale_test_host [--service-base-url URL] [--updater-endpoint URL]\n"
    "                         [--updater-pubkey BASE64] [--control-port-file PATH]\n"
    "                         [--fail-context]\n";

}  // namespace dorvale::test_host
