#include "TolvType/Updater/update_prompt_window.h"

#include <utility>

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Updater/update_prompt_view.h"

namespace tolv::app {
namespace {

constexpr qreal kRadius = 12;

}  // namespace

UpdatePromptWindow::UpdatePromptWindow(UpdatePromptModel& model, std::function<void()> onClose)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_TranslucentBackground);
  const QString title = QString::fromStdString(core::L10n::t("about.appName"));
  setWindowTitle(title);
  setFixedSize(kSize);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(20, 12, 12, 0);
  header->addWidget(
      new WeText(title, kitSystemFont(13, QFont::DemiBold), &ZaRI::ShellPalette::textSecondary, this), 1);
  auto* close = new WeButton(QStringLiteral("✕"), WeButtonStyle{true}, this);
  close->setAccessibleName(QString::fromStdString(core::L10n::t("common.close")));
  connect(close, &WeButton::clicked, this, [onClose = std::move(onClose)] { onClose(); });
  closeButton_ = close;
  header->addWidget(close);
  column->addLayout(header);
  view_ = new UpdatePromptView(model, this);
  column->addWidget(view_);
}

void UpdatePromptWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto palette = kitPalette();
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
  painter.fillPath(card, resolved(palette.contentBG, *this));
  painter.setPen(QPen(resolved(palette.hairline, *this), 1));
  painter.drawPath(card);
}

}  // namespace tolv::app
