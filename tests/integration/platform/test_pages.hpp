#pragma once

#include <map>
#include <string>

// Pages shared by the platform tests.
namespace dorvale::platform::testing {

/// The application's own page: a module script and a style sheet, both `crossorigin`, as the
/// front end's build writes them.
inline std::map<std::string, std::string> app_files() {
  return {
      {"/index.html",
       "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>app page</title>"
       "<script type=\"module\" crossorigin src=\"/assets/app.js\"></script>"
       "<link rel=\"stylesheet\" crossorigin href=\"/assets/app.css\"></head>"
       "<body><div id=\"root\"></div></body></html>"},
      {"/assets/app.js",
       "document.getElementById('root').textContent = 'ready';\n"
       "window.moduleRan = true;\n"},
      {"/assets/app.css",
       "html, body { margin: 0; height: 100%; background: rgb(10, 120, 200); }\n"
       "#root { width: 50%; height: 50%; background: rgb(250, 200, 20); }\n"},
  };
}

}  // namespace dorvale::platform::testing
