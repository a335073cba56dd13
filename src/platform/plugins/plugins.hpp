#pragma once

#include <memory>

#include "platform/plugin.hpp"

// The five plugin services. Each owns the commands "plugin:<name>|<operation>":
//   opener     open_url {url}                       (scope-checked)
//   clipboard  write_text {text}
//   updater    check -> null | {rid, version, currentVersion, notes, date}
//              download_and_install {rid}
//   process    restart
//   dialog     open {title, directory, multiple, defaultPath?} -> path | null
namespace dorvale::platform::plugins {

std::unique_ptr<Plugin> make_opener_plugin();
std::unique_ptr<Plugin> make_clipboard_plugin();
std::unique_ptr<Plugin> make_updater_plugin();
std::unique_ptr<Plugin> make_process_plugin();
std::unique_ptr<Plugin> make_dialog_plugin();

}  // namespace dorvale::platform::plugins
