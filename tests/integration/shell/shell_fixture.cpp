/*
 * Helpers for the shell tests: starting the test host, connecting a control client to it and
 * waiting until the main page reports itself rendered. Also builds a script that clicks a
 * navigation link, and reads back the settings file the host writes. start_rendered_host has to
 * succeed before the other helpers have a live host to act on.
 */
#include "integration/shell/shell_fixture.hpp"

#include <fstream>
#include <sstream>
#include <utility>

#include "config/app_config.hpp"
#include "integration/support/wait.hpp"
#include "platform/json.hpp"

namespace dorvale::test_support {

platform::Result<RenderedHost> start_rendered_host() {
  auto started = HostProcess::start();
  if (!started) return started.error();
  auto connected = ControlClient::connect(started.value());
  if (!connected) return connected.error();
  RenderedHost rendered_host{std::move(started).value(), std::move(connected).value()};
  const auto rendered =
      eval_until_equals(rendered_host.client, "main", World::Page, PAGE_RENDERED_SCRIPT, true);
  if (!rendered) {
    return platform::Error{rendered.error().text + "\n" + rendered_host.host.stderr_text()};
  }
  return rendered_host;
}

std::string click_nav_link_script(const std::string& label) {
  return "const link = [...document.querySelectorAll(\"a.app-shell__nav-link\")]\n"
         "  .find((candidate) => candidate.textContent === " +
         platform::Json(label).dump() +
         ");\n"
         "if (!link) return false;\n"
         "link.click();\n"
         "return true;\n";
}

std::filesystem::path settings_file_of(const HostProcess& host) {
  return host.config_home() / APP_IDENTIFIER / "settings.json";
}

std::optional<std::string> read_text_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return std::move(text).str();
}

}  // namespace dorvale::test_support
