#pragma once

// The application under the test host with its main page rendered, and what the shell tests
// ask of that page and of the files the host leaves behind.

#include <filesystem>
#include <optional>
#include <string>

#include "integration/support/control_client.hpp"
#include "integration/support/host_process.hpp"
#include "platform/result.hpp"

namespace dorvale::test_support {

/// True once the front end has rendered into its root and the bridge is there.
inline constexpr const char* PAGE_RENDERED_SCRIPT = R"js(
  const root = document.getElementById("root");
  return root !== null && root.childElementCount > 0 &&
    typeof window.__NATIVE_BRIDGE__?.core?.invoke === "function";
)js";

/// The test host and a control client on it.
struct RenderedHost {
  HostProcess host;
  ControlClient client;
};

/// Starts the test host with fresh folders (so no settings file yet), connects to it and waits
/// until its main page has rendered. A failure carries the host's error stream.
platform::Result<RenderedHost> start_rendered_host();

/// Clicks the navigation link with the label `label`; false when there is none.
std::string click_nav_link_script(const std::string& label);

/// Where the host keeps its settings file.
std::filesystem::path settings_file_of(const HostProcess& host);

/// The whole file, or nothing when it cannot be read.
std::optional<std::string> read_text_file(const std::filesystem::path& path);

}  // namespace dorvale::test_support
