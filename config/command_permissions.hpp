#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/permissions.hpp"
#include "session/service_site.hpp"

// Which window and which page may call which command.
namespace dorvale {

/// A named permission and the commands it allows.
struct Permission {
  std::string identifier;
  std::vector<std::string> commands;
};

/// A set of permissions under one key.
struct PermissionManifest {
  std::string key;
  std::vector<Permission> permissions;
};

/// The application's own manifest, "__app-acl__": one "allow-<command>" permission per own
/// command, nothing denied, no scopes, no default set.
PermissionManifest app_permission_manifest();

/// The framework and plugin operations that the front end calls from the main window.
std::vector<std::string> main_window_service_commands();

/// The resolved grants for the given service site: the own commands from the main window's own
/// pages, the two report commands from the service window (its site's pages over its scheme and
/// the application's own pages), and the services of `main_window_service_commands`.
std::map<std::string, std::vector<platform::PermissionGrant>> resolved_grants(
    const ServiceSite& site);

}  // namespace dorvale
