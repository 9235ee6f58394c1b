/*
 * Builds the images painted behind the candidates and keeps them in two small caches. base looks
 * for a finished strip and, on a miss, asks frosted for the veiled picture slice, falls back to
 * the plain background and adds the sheen. frosted has its own cache with taller, stepped heights,
 * so strips of slightly different heights can share one slice. Both follow the same path: make the
 * key, look it up under the lock, draw without it, then lock again to store.
 */
#include "TolvType/CandidatePanel/candidate_backdrop_strip.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "TolvCore/Catalogs/candidate_skin_catalog.h"
#include "TolvType/Backdrops/backdrop_images.h"
#include "TolvType/Backdrops/backdrop_manifest.h"
#include "TolvType/CandidatePanel/candidate_canvas.h"
#include "TolvType/CandidatePanel/candidate_theme.h"

namespace tolv::app {
namespace {

using RGB = core::SkinColors::RGB;

// Rounds to the nearest step, so tiny differences share a key: 0.3334 and 0.3331 in thousandths
// are both 333.
int quantised(double value, double steps) { return static_cast<int>(std::round(value * steps)); }

// A missing frost colour counts as white, so it shares its key with an explicit white.
RGB frostOf(const core::SkinColors& colors) { return colors.frost.value_or(RGB::white); }

// A lookup that counts as a use: the pair found moves to the end.
template <class K>
std::optional<QImage> take(std::vector<std::pair<K, QImage>>& cache, const K& key) {
  // The caller must hold the lock, because even a lookup reorders the vector. Finding B in A, B, C
  // leaves A, C, B, which is why the result is read from the back.
  const auto found = std::ranges::find(cache, key, &std::pair<K, QImage>::first);
  if (found == cache.end()) return std::nullopt;
  std::rotate(found, found + 1, cache.end());
  return cache.back().second;
}

// The caller must hold the lock. The front is the least recently used entry, as take and this
// function both put theirs at the end.
template <class K>
void keep(std::vector<std::pair<K, QImage>>& cache, K key, const QImage& image) {
  if (cache.size() >= CandidateBackdropStrip::kLimit) cache.erase(cache.begin());
  cache.emplace_back(std::move(key), image);
}

// Gives a null image when the size cannot be allocated; callers test for that after drawing and
// before storing.
QImage bitmap(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// A painter on `image` whose y axis grows upwards, in pixels.
void turnUpwards(QPainter& painter, const QImage& image) {
  painter.translate(0, image.height());
  painter.scale(1, -1);
}

}  // namespace

CandidateBackdropStrip& CandidateBackdropStrip::shared() {
  static CandidateBackdropStrip strips;
  return strips;
}

std::optional<QImage> CandidateBackdropStrip::base(const core::SkinColors& colors, double height,
                                                   double scale) {
  // At least one pixel high, even for a height of 0.
  const int pixelHeight = std::max(1, static_cast<int>(std::round(height * scale)));
  const int pixelWidth = static_cast<int>(std::ceil(core::surface().strip.width * scale));
  const RGB frost = frostOf(colors);
  BaseKey key{
      colors.backdrop,
      {quantised(colors.background.r, 1000), quantised(colors.background.g, 1000),
       quantised(colors.background.b, 1000), quantised(colors.backgroundAlpha, 1000),
       quantised(frost.r, 1000), quantised(frost.g, 1000), quantised(frost.b, 1000),
       quantised(colors.frostAlpha, 1000), quantised(colors.scrim, 1000), quantised(colors.sheenTop, 1000),
       quantised(colors.sheenBottom, 1000), quantised(colors.stripY, 1000)},
      pixelHeight,
      scale};
  {
    // The guard ends with this block: frosted locks the same non-recursive mutex, so holding it
    // further would deadlock.
    std::lock_guard guard(lock_);
    if (auto image = take(bases_, key)) return image;
  }
  if (pixelWidth <= 0) return std::nullopt;

  QImage image = bitmap(pixelWidth, pixelHeight);
  {
    QPainter painter(&image);
    turnUpwards(painter, image);
    const QRectF whole(0, 0, pixelWidth, pixelHeight);
    // Passes the rounded pixel height back in points, so that the slice is measured against the
    // strip's real height.
    const auto slice =
        colors.backdrop ? frosted(*colors.backdrop, colors, pixelHeight / scale, scale) : std::nullopt;
    if (slice) {
      // Centred vertically, the odd pixel going to the top.
      const int below = (slice->height() - pixelHeight) / 2;
      CandidateCanvas::drawImage(painter, QRectF(0, -below, slice->width(), slice->height()), *slice);
    } else {
      painter.fillRect(whole, CandidateCanvas::color(colors.background, colors.backgroundAlpha));
    }
    // The sheen goes over slice and plain background alike, and belongs to this strip's exact
    // height, so it is not part of the shared slice.
    Theme::drawSheen(painter, whole, colors);
  }
  if (image.isNull()) return std::nullopt;
  std::lock_guard guard(lock_);
  keep(bases_, std::move(key), image);
  return image;
}

std::optional<QImage> CandidateBackdropStrip::frosted(core::Backdrop backdrop, const core::SkinColors& colors,
                                                      double height, double scale) {
  const double strip = core::surface().strip.heightStep;
  const double pixels = std::max(height * scale, 1.0);
  // At least 1, since the next line divides by it. With a step of 20 pixels, a height of 45
  // becomes 60.
  const double step = std::max(std::round(strip * scale), 1.0);
  const int pixelHeight = static_cast<int>(std::ceil(pixels / step) * step);
  const int pixelWidth = static_cast<int>(std::ceil(core::surface().strip.width * scale));
  const RGB frost = frostOf(colors);
  // The horizontal focus needs no place in the key: it comes from the fixed catalog and follows
  // from the backdrop.
  Key key{backdrop,
          colors.stripY,
          {quantised(frost.r, 255), quantised(frost.g, 255), quantised(frost.b, 255),
           quantised(colors.frostAlpha, 255)},
          colors.scrim,
          pixelHeight,
          scale};
  {
    std::lock_guard guard(lock_);
    if (auto image = take(entries_, key)) return image;
  }

  const auto* item = BackdropManifest::shared().item(backdrop);
  // Failures are not cached, so the next call tries again.
  if (item == nullptr) return std::nullopt;
  const auto cover = BackdropImages::shared().cover(backdrop, QSizeF(pixelWidth / scale, pixelHeight / scale),
                                                    scale, item->focusX, colors.stripY);
  if (!cover) return std::nullopt;

  // Takes its size from the picture received, and is painted with y downwards; base turns it when
  // drawing.
  QImage image = bitmap(cover->width(), cover->height());
  {
    QPainter painter(&image);
    const QRectF whole(0, 0, image.width(), image.height());
    painter.drawImage(whole, *cover);
    if (colors.scrim > 0) painter.fillRect(whole, CandidateCanvas::color(RGB::black, colors.scrim));
    // Frost goes over the scrim, so the scrim darkens the picture but not the frost.
    painter.fillRect(whole, CandidateCanvas::color(frost, colors.frostAlpha));
  }
  if (image.isNull()) return std::nullopt;
  std::lock_guard guard(lock_);
  keep(entries_, std::move(key), image);
  return image;
}

std::vector<CandidateBackdropStrip::Key> CandidateBackdropStrip::frostedKeys() {
  std::lock_guard guard(lock_);
  std::vector<Key> keys;
  for (const auto& entry : entries_) keys.push_back(entry.first);
  return keys;
}

std::vector<CandidateBackdropStrip::BaseKey> CandidateBackdropStrip::baseKeys() {
  std::lock_guard guard(lock_);
  std::vector<BaseKey> keys;
  for (const auto& entry : bases_) keys.push_back(entry.first);
  return keys;
}

// Images already handed out stay valid, as QImage shares its pixels by reference count. A strip
// being drawn meanwhile is still stored afterwards.
void CandidateBackdropStrip::clear() {
  std::lock_guard guard(lock_);
  entries_.clear();
  bases_.clear();
}

}  // namespace tolv::app
