// The test-only host: the product's start-up with test settings from the command line and a
// control channel through which the integration tests evaluate scripts in its windows.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "integration/host/control_server.hpp"
#include "integration/host/host_arguments.hpp"
#include "lib/startup.hpp"

namespace {

/// Exit codes of the host's own failures; the application's are 0 and 101.
constexpr int EXIT_BAD_ARGUMENTS = 2;
constexpr int EXIT_CONTROL_CHANNEL_FAILED = 3;

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  auto parsed = dorvale::test_host::parse_host_arguments(arguments);
  if (!parsed) {
    std::fprintf(stderr, "%s\n%.*s", parsed.error().text.c_str(),
                 static_cast<int>(dorvale::test_host::HOST_USAGE.size()),
                 dorvale::test_host::HOST_USAGE.data());
    return EXIT_BAD_ARGUMENTS;
  }
  const dorvale::test_host::HostArguments& host = parsed.value();

  dorvale::LaunchOptions options;
  if (host.service_site) options.service_site = *host.service_site;
  options.updater = host.updater;
  options.fail_context = host.fail_context;

  std::unique_ptr<dorvale::test_host::ControlServer> control;
  if (host.control_port_file) {
    options.on_built = [&control, &port_file = *host.control_port_file](
                           std::shared_ptr<dorvale::platform::AppHandle> app) {
      auto started = dorvale::test_host::ControlServer::start(std::move(app), port_file);
      if (!started) {
        std::fprintf(stderr, "control channel: %s\n", started.error().text.c_str());
        std::exit(EXIT_CONTROL_CHANNEL_FAILED);
      }
      control = std::move(started).value();
    };
  }

  const int code = dorvale::run_application(options);
  control.reset();
  dorvale::end_process(code);
}
