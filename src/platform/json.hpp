#pragma once

#include <nlohmann/json.hpp>

namespace dorvale::platform {

/// JSON values keep the order of their keys: answers and files are written in field order.
using Json = nlohmann::ordered_json;

}  // namespace dorvale::platform
