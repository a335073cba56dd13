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

TEST(AppPagesTargetTest, OnlyTheApplicationsOwnPagesAreItsOwn) {
  struct Case {
    const char* uri;
    const char* dev_server_url;
    bool app_page;
  };
  const Case cases[] = {
      {"dorvale://localhost/index.html", "", true},
      {"dorvale://localhost/assets/index.js", "", true},
      {"DORVALE://localhost/index.html", "", true},
      {"Dorvale://LOCALHOST/index.html", "", true},
      {"dorvale://other.example/index.html", "", true},
      {"dorvale://localhost:8080/", "", true},
      {"dorvale:index.html", "", true},
      {"blob:dorvale://localhost/6b2c4a1e", "", true},
      {"BLOB:DORVALE://localhost/6b2c4a1e", "", true},
      {"http://localhost:5173/", "http://localhost:5173", true},
      {"http://localhost:5173/src/main.tsx", "http://localhost:5173/", true},
      {"blob:http://localhost:5173/6b2c4a1e", "http://localhost:5173", true},
      {"http://localhost:5173/", "", false},
      {"http://localhost:51730/", "http://localhost:5173", false},
      {"https://crowdworks.jp/login/", "", false},
      {"https://crowdworks.jp/dorvale://localhost/", "", false},
      {"blob:https://crowdworks.jp/6b2c4a1e", "", false},
      {"about:blank", "", false},
      {"data:text/html,dorvale://localhost/", "", false},
      {"dorvalex://localhost/index.html", "", false},
      {"x-dorvale://localhost/index.html", "", false},
      {"dorvale", "", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(leads_to_app_pages(c.uri, c.dev_server_url), c.app_page);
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
