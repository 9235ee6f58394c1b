/*
 * Shows the composition as one line of text in a small top-level window near the caret. The
 * constructor nests the widgets once: the window holds the chrome, which is built around the text
 * view. Each show() with text sets that text and its style first, since the size is worked out
 * from them, and only then places the window. hide() also forgets the text, so composition() is
 * empty afterwards.
 */
#include "TolvType/CandidatePanel/composition_window.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

#include "TolvCore/Catalogs/candidate_skin_catalog.h"
#include "TolvCore/Catalogs/skin_colors.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/CandidatePanel/candidate_canvas.h"
#include "TolvType/CandidatePanel/candidate_chrome_view.h"
#include "TolvType/CandidatePanel/candidate_metrics.h"
#include "TolvType/CandidatePanel/candidate_theme.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Kit/ZaRI/font_provider.h"

namespace tolv::app {
namespace {

using Key = core::ImeSettings::Key;

// The gap between the window and the caret.
constexpr double kCaretGap = 2;

}  // namespace

// The composition on the skin's surface, in the candidates' text colour.
class CompositionWindow::TextView final : public QWidget {
 public:
  // Written directly by show(); setting them repaints nothing, so update() has to follow.
  QString text;
  QFont font;
  QColor color;
  double padding = 0;

  // Padding counts twice across but once in height, half above and half below: an advance of 50.3
  // and a height of 20 with padding 6 give 63 by 26.
  QSizeF fittingSize() const {
    const QFontMetricsF metrics(font);
    return {std::ceil(metrics.horizontalAdvance(text) + 2 * padding), std::ceil(metrics.height() + padding)};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(rect()).adjusted(padding, 0, -padding, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     text);
  }
};

CompositionWindow& CompositionWindow::shared() {
  // Never destroyed: its widgets may not outlive the application object.
  static auto* window =
      new CompositionWindow(core::ImeSettings::shared(), CandidatePanel::systemEnvironment());
  return *window;
}

CompositionWindow::CompositionWindow(std::shared_ptr<core::ImeSettings> settings,
                                     CandidatePanel::Environment environment)
    : settings_(std::move(settings)), environment_(std::move(environment)) {
  auto* text = new TextView;
  auto* chrome = new CandidateChromeView(text);
  // A tooltip window, as the candidate window is: never placed or
  // activated by the window manager.
  window_ = std::make_unique<QWidget>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint |
                                                   Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint |
                                                   Qt::NoDropShadowWindowHint);
  window_->setObjectName(QStringLiteral("tolv-composition-window"));
  window_->setAttribute(Qt::WA_ShowWithoutActivating);
  window_->setAttribute(Qt::WA_TranslucentBackground);
  window_->setFocusPolicy(Qt::NoFocus);
  chrome->setParent(window_.get());
  chrome_ = chrome;
  text_ = text;
}

// Defined here, where QWidget is a complete type, because the unique_ptr has to delete one; the
// header only declares the class.
CompositionWindow::~CompositionWindow() = default;

QWidget* CompositionWindow::window() const { return window_.get(); }

bool CompositionWindow::isVisible() const { return window_->isVisible(); }

void CompositionWindow::show(const std::string& composition, core::Language language,
                             std::optional<QRectF> anchor) {
  if (composition.empty()) {
    hide();
    return;
  }
  composition_ = QString::fromStdString(composition);
  // Set before the colours are chosen: isDark() is given the palette of this window.
  window_->setPalette(ZaRI::appearancePalette(settings_->get(Key::appearance)));
  const auto metrics = CandidateMetrics::from(*settings_, std::nullopt);
  const auto colors = core::colors(settings_->get(Key::skin), Theme::isDark(window_->palette()));
  text_->text = composition_;
  text_->font = FontProvider::shared().ctFont(language, metrics.fontSize);
  text_->color = CandidateCanvas::color(colors.text, 1);
  text_->padding = metrics.hPadding / 2;
  // Needs the text, font and padding set above. Half the height is the most a corner can round: at
  // a height of 26 a radius of 16 becomes 13.
  chrome_->setRadius(std::min(metrics.cornerRadius, text_->fittingSize().height() / 2));
  chrome_->setColors(colors);

  const QRectF caret = anchor.value_or(QRectF(environment_.mouseLocation(), QSizeF(1, 18)));
  const auto screens = environment_.screens();
  const auto screen = CandidatePanel::screen(caret.topLeft(), screens);
  const double inset = core::surface().inset;
  const QSizeF size = text_->fittingSize();
  const QPointF origin = place(size, caret, screen);
  // The window is larger than the placed box by the inset on each side: with an inset of 10, a box
  // at (100, 200) puts the window at (90, 190), 20 wider and higher.
  window_->setGeometry(QRect(QPoint(qRound(origin.x() - inset), qRound(origin.y() - inset)),
                             QSize(qRound(size.width() + 2 * inset), qRound(size.height() + 2 * inset))));
  chrome_->setGeometry(window_->rect());
  window_->setWindowTitle(composition_);
  window_->setAccessibleName(composition_);
  if (!window_->isVisible()) window_->show();
  text_->update();
}

void CompositionWindow::hide() {
  composition_.clear();
  if (window_->isVisible()) window_->hide();
}

QPointF CompositionWindow::place(QSizeF size, const QRectF& anchor, const CandidatePanel::Screen& screen) {
  const QRectF& visible = screen.visibleFrame;
  double x = anchor.left();
  // A caret top of 100 and a height of 26 give 72; on a screen whose visible frame starts at 80
  // the window goes below the caret instead.
  double y = anchor.top() - kCaretGap - size.height();
  if (y < visible.top()) y = anchor.bottom() + kCaretGap;
  // std::clamp needs an upper bound no less than the lower one. The inner max sees to that when
  // the window is larger than the visible frame; its left or top edge then stays in view.
  x = std::clamp(x, visible.left(), std::max(visible.left(), visible.right() - size.width()));
  y = std::clamp(y, visible.top(), std::max(visible.top(), visible.bottom() - size.height()));
  return {x, y};
}

}  // namespace tolv::app
