#include "platform/webkit/content_policy.hpp"

#include <gtest/gtest.h>

#include "platform/webkit/bridge_script.hpp"

namespace dorvale::platform::webkit {
namespace {

TEST(AttachmentTest, ReadsTheDispositionTypeAsTheWebViewDoes) {
  struct Case {
    const char* value;
    bool attachment;
  };
  const Case cases[] = {
      {"attachment", true},
      {"attachment; filename=\"notes.txt\"", true},
      {"  ATTACHMENT ;filename=x", true},
      {"Attachment", true},
      {"\tattachment\t", true},
      {"inline", false},
      {"inline; filename=\"attachment.txt\"", false},
      {"attachments", false},
      {"form-data; name=attachment", false},
      {"", false},
      {";attachment", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(is_attachment(c.value), c.attachment);
  }
}

TEST(BridgeKeyTest, OnlyTheWindowsOwnKeyPasses) {
  const std::string key = new_bridge_key();
  EXPECT_EQ(key.size(), 64u);
  EXPECT_NE(key, new_bridge_key());
  EXPECT_NE(bridge_script(key).find("\"" + key + "\""), std::string::npos);

  struct Case {
    Json message;
    bool passes;
  };
  const std::vector<Case> cases = {
      {{{"command", "echo"}, {"bridgeKey", key}}, true},
      {{{"command", "echo"}}, false},
      {{{"command", "echo"}, {"bridgeKey", key.substr(1)}}, false},
      {{{"command", "echo"}, {"bridgeKey", key + "0"}}, false},
      {{{"command", "echo"}, {"bridgeKey", ""}}, false},
      {{{"command", "echo"}, {"bridgeKey", nullptr}}, false},
      {{{"command", "echo"}, {"bridgeKey", Json::array({key})}}, false},
      {Json(key), false},
      {Json(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.dump());
    EXPECT_EQ(carries_bridge_key(c.message, key), c.passes);
  }
}

}  // namespace
}  // namespace dorvale::platform::webkit
