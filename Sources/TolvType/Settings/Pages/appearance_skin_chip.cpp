/*
 * Builds the chip of a candidate skin: a tile with a rendered sample, set into the frame and label
 * of ChoiceCard. A prominent chip is taller and lays the sample over a swatch canvas, while any
 * other paints a plain chip background. The tile makes both widgets, and the chip keeps pointers
 * to them.
 */
#include "TolvType/Settings/Pages/appearance_skin_chip.h"

#include <string>
#include <utility>

#include <QPainter>
#include <QRegion>
#include <QVBoxLayout>

#include "TolvCore/Base/raw_values.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Settings/Pages/candidate_previews.h"

namespace tolv::app {
namespace {

constexpr double kRadius = 8;

// The tile: its background and the sample 4 points inside it, cut to the
// rounded corners.
class SkinTile final : public QWidget {
 public:
  SkinTile(core::CandidateSkin skin, bool prominent)
      : sample_(CandidatePreviews::process().makeSkinSample(skin)),
        canvas_(prominent ? CandidatePreviews::process().makeSwatch(skin) : nullptr) {
    setFixedHeight(prominent ? SkinChip::kProminentHeight : SkinChip::kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The canvas is parented first because later siblings are stacked on top; the other way round
    // it would cover the sample.
    if (canvas_) canvas_->setParent(this);
    sample_->setParent(this);
  }

  QWidget* sample() const { return sample_; }
  QWidget* canvas() const { return canvas_; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (canvas_) canvas_->setGeometry(rect());
    constexpr int kInset = 4;
    sample_->setGeometry(rect().adjusted(kInset, kInset, -kInset, -kInset));
    // Child widgets are not clipped by a painter path, so a mask cuts the canvas and the sample to
    // the corners. It depends on the size and is rebuilt on each resize.
    setMask(QRegion(continuousRoundedRect(QRectF(rect()), kRadius).toFillPolygon().toPolygon()));
  }
  void paintEvent(QPaintEvent*) override {
    // The canvas fills the whole tile, so a background would be hidden.
    if (canvas_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), kRadius), resolved(kitPalette().chipBG, *this));
  }

 private:
  QWidget* sample_;
  QWidget* canvas_;
};

}  // namespace

SkinChip::SkinChip(core::CandidateSkin skin, const QString& name, bool selected, bool prominent,
                   std::function<void()> action, QWidget* parent)
    : ChoiceCard(name, new ChoiceThumbFrame(new SkinTile(skin, prominent), kRadius, kitPalette), 2, selected,
                 std::move(action), parent),
      skin_(skin) {
  // The cast relies on the SkinTile passed to the frame in the initializer list above.
  const auto& tile = static_cast<const SkinTile&>(*frame()->thumbnail());
  sample_ = tile.sample();
  canvas_ = tile.canvas();
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setObjectName(QStringLiteral("candidate-skin-") +
                QString::fromStdString(std::string(core::rawValue(skin))));
}

}  // namespace tolv::app
