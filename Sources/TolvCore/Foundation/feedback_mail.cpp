/*
 * Builds the texts of a feedback mail and packs them into a link or a clipboard copy. subject()
 * and body() produce plain UTF-8, which mailtoURL() checks, gives CR LF line breaks and
 * percent-encodes, in that order. clipboardTemplate() takes the same texts unencoded, so it needs
 * no valid link.
 */
#include "TolvCore/Foundation/feedback_mail.h"

#include <QString>
#include <QUrl>

#include "TolvCore/Base/utf8_validation.h"

namespace tolv::core {
namespace {

bool isUnreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
         byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// Percent-encodes every byte that is not unreserved or in `keep`.
std::string percentEncoded(std::string_view text, std::string_view keep = {}) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Worst case: each byte becomes three characters.
  out.reserve(text.size() * 3);
  for (const char c : text) {
    // Made unsigned before the shift below: a negative char would give a negative index into kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (isUnreserved(byte) || keep.find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      // High half first: the byte 0xE5 becomes "%E5", so "反" (E5 8F 8D) becomes "%E5%8F%8D".
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

// Mail bodies break lines with CR LF; a lone CR or LF becomes one.
std::string withCrlfLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += "\r\n";
      // Skips the LF of a CR LF pair so that it counts as one break: "a\r\n\nb" becomes
      // "a\r\n\r\nb", not three breaks.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string FeedbackMail::subject(std::string_view versionName, std::int64_t versionCode) {
  return std::string("TolvType macOS 反馈(v") + std::string(versionName) + " 构建 " + std::to_string(versionCode) + ")";
}

std::string FeedbackMail::body(const Context& context) {
  return std::string("请在这里描述你遇到的问题或建议(补充复现步骤会让定位快很多):\n\n\n\n──────── 以下为自动附带的环境信息,请保留 ────────\n系统:") + context.osVersion + "\n引擎:" + context.engineVersion + "\n当前语种:" +
         context.imeLanguage + "\n界面语言:" + context.uiLanguage + "\n" + context.diagnosticsSummary;
}

std::optional<std::string> FeedbackMail::mailtoURL(std::string_view subject, std::string_view body,
                                                   std::string_view to) {
  if (!isValidUtf8(subject) || !isValidUtf8(body) || !isValidUtf8(to)) return std::nullopt;
  // Encoding each text separately keeps an "&", "=" or "?" inside it from being read as part of
  // the link's structure.
  auto url = "mailto:" + percentEncoded(to, "@") + "?subject=" + percentEncoded(withCrlfLineBreaks(subject)) +
             "&body=" + percentEncoded(withCrlfLineBreaks(body));
  if (!QUrl(QString::fromStdString(url), QUrl::StrictMode).isValid()) return std::nullopt;
  return url;
}

std::string FeedbackMail::clipboardTemplate(std::string_view subject, std::string_view body, std::string_view to) {
  return std::string("收件人:") + std::string(to) + "\n主题:" + std::string(subject) + "\n\n" + std::string(body);
}

}  // namespace tolv::core
