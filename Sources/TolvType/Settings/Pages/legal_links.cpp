/*
 * Makes one button per entry of kDocuments and, on a click, builds that document's address and
 * hands it to the callback; opening it is left to the owner.
 */
#include "TolvType/Settings/Pages/legal_links.h"

#include <utility>

#include <QHBoxLayout>
#include <QUrl>

#include "TolvType/Settings/Pages/page_support.h"
#include "TolvType/Kit/we_button.h"

namespace tolv::app {

std::string LegalLinks::address(std::string_view document) {
  return std::string(kDocumentsBase) + "/ime/legal/" + std::string(document) + ".html";
}

LegalLinks::LegalLinks(std::function<void(const std::string&)> openURL, QWidget* parent) : QWidget(parent) {
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(10);
  for (const std::string_view document : kDocuments) {
    auto* button = new WeButton(localized("welcome." + std::string(document)), WeButtonStyle{});
    // The name may be kept as a view because it points at a string literal in kDocuments.
    connect(button, &WeButton::clicked, this, [openURL, document] {
      const std::string url = address(document);
      // Strict parsing rejects a malformed address instead of repairing it, and the second test
      // avoids calling an empty function, which would throw.
      if (QUrl(QString::fromStdString(url), QUrl::StrictMode).isValid() && openURL) openURL(url);
    });
    line->addWidget(button, 0, Qt::AlignVCenter);
  }
}

}  // namespace tolv::app
