/*
 * Finds and installs updates. `check` parses the running version, then tries the configured
 * manifest URLs in order until one yields a manifest that parses. It compares that manifest's
 * version with the running one. `download_and_install` validates everything it can before any
 * transfer, downloads the file, verifies its minisign signature, and only then replaces the
 * install target.
 */
#include "platform/plugins/updater.hpp"

#include "platform/plugins/executable_install.hpp"
#include "platform/plugins/minisign.hpp"
#include "platform/plugins/update_manifest.hpp"
#include "platform/semantic_version.hpp"

namespace dorvale::platform::plugins {

Updater::Updater(UpdaterSettings settings, std::shared_ptr<HttpsFetcher> fetcher)
    : settings_(std::move(settings)), fetcher_(std::move(fetcher)) {}

Result<std::optional<AvailableUpdate>> Updater::check() const {
  auto current = parse_semantic_version(settings_.current_version);
  if (!current) return Error{"the running version " + current.error().text};
  if (settings_.endpoints.empty()) return Error{"no update endpoint is configured"};

  // Each failing endpoint overwrites this value, so only the last failure is reported. Because the
  // list is known to be non-empty, the loop either returns or leaves this set.
  Error last_failure{};
  for (const auto& endpoint : settings_.endpoints) {
    if (!is_https_url(endpoint)) {
      last_failure = Error{"refused to check " + endpoint + " for updates: only https is allowed"};
      continue;
    }
    auto body = fetcher_->get(endpoint, settings_.manifest_limits);
    if (!body) {
      last_failure = body.error();
      continue;
    }
    const std::string text(body->begin(), body->end());
    auto manifest = parse_update_manifest(text, kUpdatePlatform);
    if (!manifest) {
      last_failure = manifest.error();
      continue;
    }
    // The first manifest that parses decides the answer. If its version is equal or older, no
    // later endpoint is tried, even one that might offer a newer version.
    if (manifest->parsed_version <= current.value()) return std::optional<AvailableUpdate>();
    return std::optional<AvailableUpdate>(AvailableUpdate{
        .version = manifest->version,
        .current_version = settings_.current_version,
        .notes = manifest->notes,
        .date = manifest->pub_date,
        .url = manifest->url,
        .signature = manifest->signature,
    });
  }
  return last_failure;
}

Result<void> Updater::download_and_install(const AvailableUpdate& update) const {
  // The URL, key, signature and install target are all checked before the download, so a
  // misconfiguration fails without a transfer of up to the download limit.
  if (!is_https_url(update.url)) {
    return Error{"refused to download the update from " + update.url + ": only https is allowed"};
  }
  auto key = minisign::parse_public_key(settings_.pubkey);
  if (!key) return key.error();
  auto signature = minisign::parse_signature(update.signature);
  if (!signature) return signature.error();
  if (!settings_.install_target) return settings_.install_target.error();

  auto file = fetcher_->get(update.url, settings_.download_limits);
  if (!file) return file.error();
  // The signature must verify before the lock is taken and before anything touches the install
  // target.
  if (auto verified = minisign::verify(key.value(), signature.value(), file.value()); !verified) {
    return verified;
  }

  // Serialises installs through this Updater, so concurrent calls never interleave their
  // replacements of the same file.
  std::lock_guard lock(install_mutex_);
  return replace_file_atomically(settings_.install_target.value(), file.value());
}

}  // namespace dorvale::platform::plugins
