#pragma once

#include <array>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <QImage>

#include "TolvCore/Catalogs/skin_colors.h"

namespace tolv::app {

// The backdrop strip behind the candidates: a slice of the skin's backdrop
// picture the width of the surface's strip, veiled by the skin's scrim and
// frost, with its sheen baked in; or, for a skin without a backdrop, its
// plain background with the sheen. Strips are rebuilt only when a quantised
// key changes (colours in thousandths, frost in 1/255 steps, backdrop heights
// rounded up to the strip's height step) and kept, 16 of each kind, the
// least recently used going first. One lock guards both caches and is never
// held while a strip is drawn, so two callers may build the same strip.
class CandidateBackdropStrip {
 public:
  // The key of a frosted backdrop slice.
  struct Key {
    core::Backdrop backdrop = core::Backdrop::none;
    double stripY = 0;
    std::array<int, 4> frost{};
    double scrim = 0;
    int height = 0;  // pixels
    double scale = 0;
    bool operator==(const Key&) const = default;
  };
  // The key of a finished strip.
  struct BaseKey {
    std::optional<core::Backdrop> backdrop;
    std::array<int, 12> colors{};
    int height = 0;  // pixels
    double scale = 0;
    bool operator==(const BaseKey&) const = default;
  };
  static constexpr std::size_t kLimit = 16;

  static CandidateBackdropStrip& shared();

  // The finished strip for a surface `height` points high at `scale` pixels
  // per point; none when no image can be made.
  std::optional<QImage> base(const core::SkinColors& colors, double height, double scale);
  // The veiled slice of `backdrop`; none when it has no picture or no
  // picture can be made.
  std::optional<QImage> frosted(core::Backdrop backdrop, const core::SkinColors& colors, double height,
                                double scale);

  // The kept keys, least recently used first.
  std::vector<Key> frostedKeys();
  std::vector<BaseKey> baseKeys();
  void clear();

 private:
  std::mutex lock_;
  std::vector<std::pair<Key, QImage>> entries_;
  std::vector<std::pair<BaseKey, QImage>> bases_;
};

}  // namespace tolv::app
