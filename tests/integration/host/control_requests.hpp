#pragma once

#include <functional>
#include <string_view>

#include "platform/app_handle.hpp"
#include "platform/json.hpp"

// The requests of the control channel, one JSON object per line:
//   {"id": n, "op": "eval", "window": "main", "world": "page" | "bridge", "script": "..."}
//     runs the script as the body of an async function in that window and world;
//     answers {"id": n, "ok": true, "value": <its awaited value>}
//   {"id": n, "op": "windows"}
//     answers {"id": n, "ok": true, "value": [{"label", "visible", "url"}, ...]}
// Every failure answers {"id": n, "ok": false, "error": "<text>"} (id null when the request
// had none or could not be read).
namespace dorvale::test_host {

using Answer = std::function<void(platform::Json response)>;

/// Handles one request line on the main thread. `answer` is called exactly once, at once or
/// later on the main thread (an evaluation answers when the script has settled).
void handle_request_line(platform::AppHandle& app, std::string_view line, Answer answer);

}  // namespace dorvale::test_host
