/*
 * Builds a clickable settings row from a caller's widget and a round mark. The selected state is
 * not stored: the mark asks the row's callback each time it paints, and the model's change signal
 * makes it paint again. A click runs the caller's action.
 */
#include "TolvType/Settings/Pages/radio_row.h"

#include <utility>

#include <QHBoxLayout>
#include <QPainter>

#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_symbols.h"
#include "TolvType/Settings/settings_model.h"

namespace tolv::app {
namespace {

constexpr int kMarkSide = 16;

class RadioMark final : public QWidget {
 public:
  explicit RadioMark(const RadioRow& row) : row_(row) {
    setFixedSize(kMarkSide, kMarkSide);
    // Clicks on the mark pass through to the row beneath, which is the button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto palette = kitPalette();
    // The inset leaves a circle 14 wide in the 16-wide mark, so the outer half of the 1.3-wide
    // outline is not clipped.
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (row_.isSelected()) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(resolved(palette.accent, *this));
      painter.drawEllipse(circle);
      paintKitSymbol(painter, "checkmark", circle.adjusted(3, 3, -3, -3), resolved(palette.accentFg, *this));
    } else {
      painter.setPen(QPen(resolved(palette.buttonBorder, *this), 1.3));
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(circle);
    }
  }

 private:
  const RadioRow& row_;
};

}  // namespace

RadioRow::RadioRow(QString title, QWidget* content, std::function<bool()> isSelected,
                   std::function<void()> action, SettingsModel& model, QWidget* parent)
    : QAbstractButton(parent), title_(std::move(title)), isSelected_(std::move(isSelected)) {
  setText(title_);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 16, 0);
  layout->setSpacing(0);
  layout->addWidget(content, 1);
  mark_ = new RadioMark(*this);
  layout->addWidget(mark_, 0, Qt::AlignVCenter);
  connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
  connect(&model, &SettingsModel::changed, this, [this] { mark_->update(); });
}

// The base class leaves this pure virtual; the child widgets do the drawing.
void RadioRow::paintEvent(QPaintEvent*) {}

}  // namespace tolv::app
