// Start-up, memory and command round trip of the application against the floor: a bare
// WebKitGTK window (one GtkWindow, one web view) loading a small page from disk.
//
// usage: bench_startup --host PATH --bare PATH --page PATH [--runs N] [--calls N] [--batches N]
//                      [--settle-ms N]
//
// Each round starts the application (the test host, for its control channel) and the bare
// window once, in turns whose order alternates, one process at a time, and measures:
//   - the time from just before the process is spawned to the first contentful paint of its
//     page (performance.timeOrigin + the paint entry's startTime, on the wall clock);
//   - the proportional set size (PSS) of its process tree (the web and network processes
//     included) right after that paint has been seen, and the part of it no other process
//     maps (PSS shares a library's pages among every process on the machine that maps them, so
//     it moves with whatever else runs there);
//   - `settle-ms` (10 s) later, the mean round trip of `calls` sequential awaited calls from
//     the page (the median of `batches` such batches, after 1000 untimed): get_login_state through
//     the application's bridge, against a script-message handler with reply that answers at once.
// The first round warms the caches and is not counted. For the rest it prints the medians, the
// ratio of the application's median to the floor's, and the median of the ratios of the two
// runs of each round (the machine's load drifts less within a round than across the run).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/json.hpp"
#include "platform/result.hpp"
#include "startup/child_process.hpp"
#include "startup/probes.hpp"
#include "startup/process_tree.hpp"
#include "startup/script_channel.hpp"
#include "startup/statistics.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using dorvale::platform::Error;
using dorvale::platform::Json;
using dorvale::platform::Result;
namespace bench = dorvale::bench;

constexpr auto PHASE_DEADLINE = std::chrono::seconds(60);
constexpr auto BLANK_PAGE_PAUSE = std::chrono::milliseconds(20);
constexpr int WARM_UP_CALLS = 1000;
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_FAILED = 1;

constexpr std::string_view USAGE =
    "usage: bench_startup --host PATH --bare PATH --page PATH [--runs N] [--calls N]\n"
    "                     [--batches N] [--settle-ms N]\n";

struct Options {
  fs::path host;
  fs::path bare;
  fs::path page;
  int runs = 11;
  int calls = 1000;
  int batches = 3;
  int settle_ms = 10000;
};

Result<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if (i + 1 >= argc) return Error{"missing value after " + std::string(name)};
    const std::string value = argv[++i];
    if (name == "--host") {
      options.host = fs::absolute(value);
    } else if (name == "--bare") {
      options.bare = fs::absolute(value);
    } else if (name == "--page") {
      options.page = fs::absolute(value);
    } else if (name == "--runs" || name == "--calls" || name == "--batches" ||
               name == "--settle-ms") {
      const int number = std::atoi(value.c_str());
      if (number <= 0) return Error{std::string(name) + " wants a positive number"};
      (name == "--runs"      ? options.runs
       : name == "--calls"   ? options.calls
       : name == "--batches" ? options.batches
                             : options.settle_ms) = number;
    } else {
      return Error{"unknown option " + std::string(name)};
    }
  }
  if (options.host.empty() || options.bare.empty() || options.page.empty()) {
    return Error{"--host, --bare and --page are needed"};
  }
  return options;
}

/// A fresh folder for the children's home, configuration, data and cache; removed at the end.
class ScratchFolder {
 public:
  static Result<ScratchFolder> create() {
    std::string name = (fs::temp_directory_path() / "dorvale-startup-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) return Error{"cannot make a temporary folder"};
    return ScratchFolder(name);
  }
  ScratchFolder(ScratchFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  ScratchFolder& operator=(ScratchFolder&&) = delete;
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  explicit ScratchFolder(fs::path path) : path_(std::move(path)) {}
  fs::path path_;
};

/// This process's environment with the children's folders in `scratch`; both children get
/// the same one. Nothing else is set: each runs the web view the way it does by default (the
/// application turns WebKit's DMA-BUF renderer off unless the variable is set; the bare
/// window keeps WebKitGTK's default).
std::vector<std::string> child_environment(const fs::path& scratch) {
  const std::vector<std::pair<std::string, std::string>> fixed = {
      {"HOME", scratch.string()},
      {"XDG_CONFIG_HOME", (scratch / "config").string()},
      {"XDG_DATA_HOME", (scratch / "data").string()},
      {"XDG_CACHE_HOME", (scratch / "cache").string()},
  };
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const auto& [fixed_name, ignored] : fixed) replaced = replaced || name == fixed_name;
    if (!replaced) entries.emplace_back(text);
  }
  for (const auto& [name, value] : fixed) entries.push_back(name + "=" + value);
  return entries;
}

enum class Target { App, Bare };

const char* target_name(Target target) { return target == Target::App ? "app" : "bare"; }

struct Figures {
  double paint_ms = 0;
  double pss_mib = 0;
  double private_mib = 0;
  double round_trip_ms = 0;
};

/// Waits until the page has painted; answers the paint probe's value.
Result<Json> wait_for_paint(bench::ScriptChannel& channel,
                            std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    auto answer = channel.eval(bench::PAINT_PROBE, deadline);
    if (!answer) return Error{"paint probe: " + answer.error().text};
    if (!answer->is_null()) return answer;
    std::this_thread::sleep_for(BLANK_PAGE_PAUSE);
  }
}

Result<Figures> measure(Target target, const Options& options,
                        const std::vector<std::string>& environment, const fs::path& scratch,
                        bool describe) {
  const fs::path port_file = scratch / "control-port";
  std::error_code ignored;
  fs::remove(port_file, ignored);
  const bool app = target == Target::App;
  const std::vector<std::string> arguments =
      app ? std::vector<std::string>{"--control-port-file", port_file.string()}
          : std::vector<std::string>{options.page.string()};
  auto child = bench::ChildProcess::spawn(app ? options.host : options.bare, arguments, environment,
                                          app ? bench::Streams::Inherited : bench::Streams::Piped);
  if (!child) return child.error();

  const auto deadline = std::chrono::steady_clock::now() + PHASE_DEADLINE;
  bench::FileDescriptor socket;
  std::optional<bench::ScriptChannel> channel;
  if (app) {
    auto connected = bench::connect_to_port_file(port_file, *child, deadline);
    if (!connected) return connected.error();
    socket = std::move(connected).value();
    channel.emplace(socket.get(), socket.get(), Json{{"window", "main"}, {"world", "page"}});
  } else {
    channel.emplace(child->output(), child->input(), Json::object());
  }

  auto painted = wait_for_paint(*channel, deadline);
  if (!painted) return painted.error();
  const auto memory = bench::tree_memory(child->pid());
  if (!memory) return memory.error();
  const double started_ms =
      std::chrono::duration<double, std::milli>(child->started().time_since_epoch()).count();

  Figures figures;
  figures.paint_ms = painted->value("paint", 0.0) - started_ms;
  figures.pss_mib = static_cast<double>(memory->pss_kib) / 1024.0;
  figures.private_mib = static_cast<double>(memory->private_kib) / 1024.0;
  if (describe) {
    std::fprintf(stderr, "%s page: %s, heading: %s\n", target_name(target),
                 painted->value("url", std::string()).c_str(),
                 painted->value("heading", Json()).dump().c_str());
  }

  // The round trip is timed once each has settled: right after its first paint the
  // application is still starting (its first commands, the front end's compiling).
  std::this_thread::sleep_for(std::chrono::milliseconds(options.settle_ms));
  const std::string probe = bench::round_trip_probe(app ? bench::BRIDGE_CALL : bench::BARE_CALL,
                                                    WARM_UP_CALLS, options.calls, options.batches);
  auto round_trip = channel->eval(probe, std::chrono::steady_clock::now() + PHASE_DEADLINE);
  if (!round_trip) return Error{"round trip: " + round_trip.error().text};
  std::vector<double> means;
  for (const auto& mean : round_trip->is_array() ? *round_trip : Json::array()) {
    if (mean.is_number()) means.push_back(mean.get<double>());
  }
  if (means.size() != static_cast<std::size_t>(options.batches)) {
    return Error{"round trip: not one mean per batch: " + round_trip->dump()};
  }
  figures.round_trip_ms = bench::median(std::move(means));
  return figures;
}

/// One measure of every counted round: the application's and the floor's, in round order.
struct Column {
  std::vector<double> app;
  std::vector<double> bare;
};

void print_row(const char* label, const Column& column, const char* format) {
  const double app_median = bench::median(column.app);
  const double bare_median = bench::median(column.bare);
  std::vector<double> round_ratios;
  for (std::size_t i = 0; i < column.app.size() && i < column.bare.size(); ++i) {
    round_ratios.push_back(column.app[i] / column.bare[i]);
  }
  std::printf("%-32s", label);
  std::printf(format, app_median);
  std::printf(format, bare_median);
  std::printf("%10.2fx%10.2fx\n", app_median / bare_median, bench::median(round_ratios));
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = parse_options(argc, argv);
  if (!parsed) {
    std::fprintf(stderr, "%s\n%.*s", parsed.error().text.c_str(), static_cast<int>(USAGE.size()),
                 USAGE.data());
    return EXIT_USAGE;
  }
  const Options& options = parsed.value();
  if (auto reaper = bench::become_subreaper(); !reaper) {
    std::fprintf(stderr, "%s\n", reaper.error().text.c_str());
    return EXIT_FAILED;
  }
  auto scratch = ScratchFolder::create();
  if (!scratch) {
    std::fprintf(stderr, "%s\n", scratch.error().text.c_str());
    return EXIT_FAILED;
  }
  const auto environment = child_environment(scratch->path());

  std::vector<Figures> app_runs;
  std::vector<Figures> bare_runs;
  // Round 0 warms the caches (disk, fonts, the web views' data folders) and is not counted.
  for (int round = 0; round <= options.runs; ++round) {
    const bool app_first = round % 2 == 1;
    for (const Target target :
         {app_first ? Target::App : Target::Bare, app_first ? Target::Bare : Target::App}) {
      auto figures = measure(target, options, environment, scratch->path(), round == 0);
      if (!figures) {
        std::fprintf(stderr, "%s, round %d: %s\n", target_name(target), round,
                     figures.error().text.c_str());
        return EXIT_FAILED;
      }
      std::fprintf(stderr,
                   "round %2d %-4s  paint %7.1f ms  PSS %6.1f MiB (private %6.1f)  "
                   "round trip %.3f ms%s\n",
                   round, target_name(target), figures->paint_ms, figures->pss_mib,
                   figures->private_mib, figures->round_trip_ms, round == 0 ? "  (warm-up)" : "");
      if (round == 0) continue;
      (target == Target::App ? app_runs : bare_runs).push_back(*figures);
    }
  }

  const auto column = [&app_runs, &bare_runs](double Figures::*field) {
    Column values;
    for (const auto& run : app_runs) values.app.push_back(run.*field);
    for (const auto& run : bare_runs) values.bare.push_back(run.*field);
    return values;
  };
  std::printf("\n%d rounds; round trip: mean of %d sequential calls, median of %d batches\n",
              options.runs, options.calls, options.batches);
  std::printf("%-32s%10s%10s%11s%11s\n", "", "app", "bare", "app/bare", "per round");
  print_row("start to first paint (ms)", column(&Figures::paint_ms), "%10.1f");
  print_row("PSS of the process tree (MiB)", column(&Figures::pss_mib), "%10.1f");
  print_row("  of which private (MiB)", column(&Figures::private_mib), "%10.1f");
  print_row("command round trip (ms)", column(&Figures::round_trip_ms), "%10.3f");
  return 0;
}
