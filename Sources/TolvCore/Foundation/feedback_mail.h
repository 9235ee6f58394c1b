#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolv::core {

// The feedback action's e-mail draft: subject, body with the environment, a
// "mailto" link (RFC 6068) and a plain-text copy for when no mail client opens.
class FeedbackMail {
 public:
  struct Context {
    std::string osVersion;
    std::string engineVersion;
    std::string imeLanguage;
    std::string uiLanguage;
    std::string diagnosticsSummary;
  };

  // The product's feedback mailbox.
  static constexpr std::string_view address = "feedback@sarvelun.cn";

  static std::string subject(std::string_view versionName, std::int64_t versionCode);
  static std::string body(const Context& context);
  // "mailto:<to>?subject=…&body=…" with every byte outside the unreserved
  // characters percent-encoded ("@" kept in the address) and line breaks as
  // "%0D%0A"; none when a text is not valid UTF-8.
  static std::optional<std::string> mailtoURL(std::string_view subject, std::string_view body, std::string_view to);
  static std::string clipboardTemplate(std::string_view subject, std::string_view body, std::string_view to);
};

}  // namespace tolv::core
