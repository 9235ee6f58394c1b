/*
 * Paints a backdrop's picture into a thumbnail of the manifest's fixed size and wraps it in the
 * frame, label and button behaviour of ChoiceCard. The picture is requested anew in each paint,
 * and the result of that request is what BackdropCard::showsPicture() later reports. The card
 * width is worked out apart from any card, so that a caller can measure all the labels first and
 * give every card the same width.
 */
#include "TolvType/Settings/Pages/appearance_backdrop_card.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QFontMetricsF>
#include <QPainter>

#include "TolvCore/Base/raw_values.h"
#include "TolvType/Backdrops/backdrop_images.h"
#include "TolvType/Backdrops/backdrop_manifest.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Settings/Pages/page_support.h"

namespace tolv::app {
namespace {

class BackdropThumbnail final : public QWidget {
 public:
  explicit BackdropThumbnail(core::Backdrop backdrop) : backdrop_(backdrop) {
    const auto& thumbnail = BackdropManifest::shared().thumbnail;
    setFixedSize(static_cast<int>(std::round(thumbnail.width)),
                 static_cast<int>(std::round(thumbnail.height)));
  }

  // False until the first paint, because only paintEvent() sets it.
  bool showsPicture() const { return showsPicture_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto& manifest = BackdropManifest::shared();
    const QRectF tile(rect());
    const auto outline = continuousRoundedRect(tile, manifest.thumbnail.radius);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    std::optional<QImage> picture;
    // Either a missing manifest item or an empty result from cover() leaves `picture` unset, and
    // both end in the plain tile below.
    if (const auto* item = manifest.item(backdrop_)) {
      picture = BackdropImages::shared().cover(backdrop_, tile.size(), devicePixelRatioF(), item->focusX,
                                               item->focusY);
    }
    showsPicture_ = picture.has_value();
    if (picture) {
      painter.setClipPath(outline);
      painter.drawImage(tile, *picture);
      return;
    }
    const auto colors = kitPalette();
    painter.fillPath(outline, resolved(colors.sidebarBG, *this));
    strokeInside(painter, outline, resolved(colors.buttonBorder, *this), 1);
  }

 private:
  core::Backdrop backdrop_;
  bool showsPicture_ = false;
};

}  // namespace

BackdropCard::BackdropCard(core::Backdrop backdrop, bool selected, std::function<void()> action,
                           QWidget* parent)
    : ChoiceCard(localized(core::l10nKey(backdrop)),
                 new ChoiceThumbFrame(new BackdropThumbnail(backdrop),
                                      BackdropManifest::shared().thumbnail.radius, kitPalette),
                 2, selected, std::move(action), parent),
      backdrop_(backdrop) {
  setObjectName(QStringLiteral("backdrop-") + QString::fromStdString(std::string(core::rawValue(backdrop))));
}

bool BackdropCard::showsPicture() const {
  // The unchecked cast holds because the constructor puts a BackdropThumbnail in the frame; a
  // different thumbnail type there would break it.
  return static_cast<const BackdropThumbnail*>(frame()->thumbnail())->showsPicture();
}

double BackdropCard::cardWidth(const QStringList& labels) {
  return cardWidth(labels, BackdropManifest::shared());
}

double BackdropCard::cardWidth(const QStringList& labels, const BackdropManifest& manifest) {
  const QFontMetricsF metrics(kitSystemFont(12));
  // With a widest label of 60.3 and a thumbnail 60 wide, the text asks for 61 + 16 = 77 and the
  // frame for 60 + 8 = 68, so the card is 77 wide. An empty list leaves `widest` at 0, and the
  // result is then the larger of 16 and the framed thumbnail.
  double widest = 0;
  for (const QString& label : labels) widest = std::max(widest, std::ceil(metrics.horizontalAdvance(label)));
  return std::max(widest + 16, manifest.thumbnail.width + 2 * ChoiceThumbFrame::kMargin);
}

}  // namespace tolv::app
