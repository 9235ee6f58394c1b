#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include <QWidget>

namespace tolv::app {

// The two buttons that open the privacy policy and the terms of service in
// the user's browser, in that order; the Welcome and About pages show them.
class LegalLinks final : public QWidget {
 public:
  static constexpr std::array<std::string_view, 2> kDocuments{"privacy", "terms"};
  // The scheme and host the documents are served from.
  static constexpr std::string_view kDocumentsBase = "https://docs.sarvelun.cn";

  // The address of a document: the documents base, "/ime/legal/", the name
  // and ".html".
  static std::string address(std::string_view document);

  // `openURL` gets each address that forms a valid URL.
  explicit LegalLinks(std::function<void(const std::string&)> openURL, QWidget* parent = nullptr);
};

}  // namespace tolv::app
