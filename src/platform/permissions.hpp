#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dorvale::platform {

/// Where a calling page comes from, as the native side knows it (the web view's current URL).
struct PageOrigin {
  bool local = false;  // one of the application's own pages
  std::string url;     // the page's URL
};

struct PermissionGrant {
  enum class Context { Local, Remote };
  Context context = Context::Local;
  std::string url_pattern;  // remote grants only
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
};

/// Resolved grants: for every command the grants that allow it. A command without grants is
/// denied; there are no deny entries.
class PermissionModel {
 public:
  PermissionModel() = default;
  explicit PermissionModel(std::map<std::string, std::vector<PermissionGrant>> grants);

  bool allows(std::string_view command, std::string_view window_label,
              std::string_view webview_label, const PageOrigin& origin) const;

  const std::map<std::string, std::vector<PermissionGrant>>& grants() const { return grants_; }

 private:
  std::map<std::string, std::vector<PermissionGrant>> grants_;
};

/// Glob match of a label pattern ("*" any run, "?" one character).
bool glob_match(std::string_view pattern, std::string_view text);

/// Match of a URL against a pattern such as "https://example.com/*": the schemes must be
/// equal, the host must match the pattern's host as a glob (ASCII case ignored), the ports must
/// be equal (a pattern or URL that names none stands for its scheme's well-known port: 443 for
/// https, 80 for http), and the path must match the pattern's path as a glob (a pattern without
/// a path, "https://*", takes any path). A pattern without an authority ("mailto:*") matches
/// everything after the scheme as one glob. A URL or pattern that does not parse as an absolute
/// URL never matches; a stray "%" in it is read as itself.
bool url_pattern_match(std::string_view pattern, std::string_view url);

/// Whether a pattern parses as an absolute URL (the check made when the model is built).
bool url_pattern_valid(std::string_view pattern);

}  // namespace dorvale::platform
