/*
 * Exposes the updater to the application as the plugin "updater", with the operations "check" and
 * "download_and_install". `initialize` builds the settings from the app config and the options,
 * and creates shared state. `handle` dispatches each operation onto a task. A check that finds an
 * update stores it under a new resource id and answers that id with the metadata. A later install
 * names the id and gets the stored update back. Tasks capture the state by shared pointer, so they
 * can outlive the call that started them.
 */
#include "platform/plugins/updater_plugin.hpp"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/app.hpp"
#include "platform/plugins/plugin_args.hpp"
#include "platform/plugins/plugins.hpp"
#include "platform/plugins/process_image.hpp"
#include "platform/runtime/stop_control.hpp"

namespace dorvale::platform::plugins {
namespace {

/// The updater and the updates that checks have found, each under its resource id.
class UpdaterState {
 public:
  UpdaterState(UpdaterSettings settings, std::shared_ptr<HttpsFetcher> fetcher)
      : updater_(std::move(settings), std::move(fetcher)) {}

  const Updater& updater() const { return updater_; }

  // Ids start at 1 and only grow. Entries are never removed, so finding the same version twice
  // yields two ids.
  std::uint64_t remember(AvailableUpdate update) {
    std::lock_guard lock(mutex_);
    const std::uint64_t rid = next_rid_++;
    updates_.emplace(rid, std::move(update));
    return rid;
  }

  // Returns a copy, so the caller can keep using the update after the lock is released.
  std::optional<AvailableUpdate> find(std::uint64_t rid) const {
    std::lock_guard lock(mutex_);
    const auto it = updates_.find(rid);
    if (it == updates_.end()) return std::nullopt;
    return it->second;
  }

 private:
  Updater updater_;
  mutable std::mutex mutex_;
  std::map<std::uint64_t, AvailableUpdate> updates_;
  std::uint64_t next_rid_ = 1;
};

// An absent value becomes JSON null, rather than a missing key or an empty string.
Json optional_text(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

/// Checks for, downloads and installs updates. The network work runs on the worker threads;
/// the answers go back through the responders.
class UpdaterPlugin final : public Plugin {
 public:
  explicit UpdaterPlugin(UpdaterPluginOptions options) : options_(std::move(options)) {}

  std::string name() const override { return "updater"; }

  // `handle` refuses every operation until this has run, because `state_` is null before then.
  Result<void> initialize(AppHandle& /*app*/, const AppContext& context) override {
    const auto& config = context.config;
    UpdaterSettings settings;
    settings.endpoints = config.updater.endpoints;
    settings.pubkey = config.updater.pubkey;
    settings.current_version = config.package.version;
    settings.manifest_limits = options_.manifest_limits;
    settings.download_limits = options_.download_limits;
    // When neither an explicit target nor the current executable is available, the error itself is
    // stored. Checks still work, and only `download_and_install` reports it.
    if (options_.install_target) {
      settings.install_target = *options_.install_target;
    } else if (auto image = current_process_image(); image) {
      settings.install_target = image->executable;
    } else {
      settings.install_target = image.error();
    }
    auto fetcher = options_.fetcher;
    if (!fetcher) {
      // The user agent sent with requests is the product name and version joined by a slash.
      fetcher = make_curl_fetcher(config.package.product_name + "/" + config.package.version);
    }
    state_ = std::make_shared<UpdaterState>(std::move(settings), std::move(fetcher));
    return success();
  }

  void handle(const std::string& operation, Invocation invocation) override {
    if (!state_) {
      invocation.responder.reject("the updater plugin was not initialised");
      return;
    }
    if (!invocation.app) {
      invocation.responder.reject("the application is not running");
      return;
    }
    if (operation == "check") {
      check(invocation);
    } else if (operation == "download_and_install") {
      download_and_install(invocation);
    } else {
      invocation.responder.reject(unknown_operation(name(), operation));
    }
  }

 private:
  void check(const Invocation& invocation) {
    // The task owns copies of the state pointer and the responder, so nothing it uses belongs to
    // the plugin.
    invocation.app->spawn_task([state = state_, responder = invocation.responder] {
      // On a pool worker this is the run time's control; on any other thread it is a fresh one
      // that is never stopped.
      auto found = state->updater().check(*runtime::current_stop_control());
      if (!found) {
        responder.reject(found.error().text);
        return;
      }
      if (!found.value()) {
        responder.resolve(nullptr);
        return;
      }
      const AvailableUpdate& update = *found.value();
      Json metadata = Json::object();
      // The update is stored before the answer is sent, so a `download_and_install` that follows
      // the answer always finds the id.
      metadata["rid"] = state->remember(update);
      metadata["version"] = update.version;
      metadata["currentVersion"] = update.current_version;
      metadata["notes"] = optional_text(update.notes);
      metadata["date"] = optional_text(update.date);
      responder.resolve(std::move(metadata));
    });
  }

  void download_and_install(const Invocation& invocation) {
    // The argument parsing and the lookup run on the calling thread, so a bad or unknown rid is
    // rejected at once, without spawning a task.
    auto rid = unsigned_arg(invocation.args, "rid", "download_and_install");
    if (!rid) {
      invocation.responder.reject(rid.error().text);
      return;
    }
    auto update = state_->find(rid.value());
    if (!update) {
      invocation.responder.reject("no update with the resource id " + std::to_string(*rid) +
                                  " was found by a check");
      return;
    }
    invocation.app->spawn_task(
        [state = state_, update = std::move(*update), responder = invocation.responder] {
          auto installed =
              state->updater().download_and_install(update, *runtime::current_stop_control());
          if (installed) {
            responder.resolve(nullptr);
          } else {
            responder.reject(installed.error().text);
          }
        });
  }

  UpdaterPluginOptions options_;
  std::shared_ptr<UpdaterState> state_;
};

}  // namespace

std::unique_ptr<Plugin> make_updater_plugin(UpdaterPluginOptions options) {
  return std::make_unique<UpdaterPlugin>(std::move(options));
}

std::unique_ptr<Plugin> make_updater_plugin() { return make_updater_plugin({}); }

}  // namespace dorvale::platform::plugins
