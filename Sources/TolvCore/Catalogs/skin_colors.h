#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "TolvCore/Base/candidate_skin.h"
#include "TolvCore/Catalogs/bundled_resource.h"
#include "TolvCore/Catalogs/candidate_skin_catalog.h"
#include "TolvCore/Settings/settings_enumerations.h"

namespace tolv::core {

// The concrete colours and alphas of one skin in one appearance. Channels and
// alphas are fractions 0…1, never rounded back to bytes.
struct SkinColors {
  struct RGB {
    double r = 0;
    double g = 0;
    double b = 0;

    static const RGB white;
    static const RGB black;

    constexpr RGB() = default;
    constexpr RGB(double red, double green, double blue) : r(red), g(green), b(blue) {}
    // 0xRRGGBB: bits 16–23 red, 8–15 green, 0–7 blue.
    explicit constexpr RGB(std::uint32_t packed)
        : r(((packed >> 16) & 0xFF) / 255.0), g(((packed >> 8) & 0xFF) / 255.0), b((packed & 0xFF) / 255.0) {}
    // "#RRGGBB" with six hexadecimal digits of either case; nothing else.
    static std::optional<RGB> fromHex(std::string_view text);

    // r, g, b and a full alpha.
    std::array<double, 4> components() const { return {r, g, b, 1}; }
    // sRGB relative luminance.
    double luminance() const;
    // WCAG 2 contrast ratio, at least 1.
    static double contrast(const RGB& a, const RGB& b);
    // a + (b − a)·t on each channel, t clamped to 0…1.
    static RGB mix(const RGB& a, const RGB& b, double t);

    bool operator==(const RGB&) const = default;
  };

  RGB background;
  // 1 under a backdrop; the surface's fill alpha otherwise.
  double backgroundAlpha = 1;
  RGB border;
  RGB text;
  RGB highlight;
  RGB selectedText;
  RGB indexText;
  std::optional<Backdrop> backdrop;
  double stripY = 0.5;
  std::optional<RGB> frost;
  double frostAlpha = 0;
  double scrim = 0;
  double sheenTop = 0;
  double sheenBottom = 0;
  double highlightAlpha = 0;
  double shadowAlpha = 0;
  double hoverAlpha = 0;
  RGB selectionTop;
  RGB selectionBottom;
  double selectionHighlight = 0;
  std::optional<CandidateBubbleSpec> bubble;

  // The fill of a hovered candidate.
  RGB hover() const { return RGB::mix(background, highlight, hoverAlpha); }

  bool operator==(const SkinColors&) const = default;
};

inline constexpr SkinColors::RGB SkinColors::RGB::white{1, 1, 1};
inline constexpr SkinColors::RGB SkinColors::RGB::black{0, 0, 0};

// The backdrop picture of the five landscape skins; none for every other.
std::optional<Backdrop> backdrop(CandidateSkin skin);

// `skin` of `catalog` resolved for light or dark appearance; an error when the
// catalog has no entry for it or a colour of the palette is no "#RRGGBB".
Result<SkinColors, ResourceError> resolveColors(const CandidateSkinCatalog& catalog, CandidateSkin skin,
                                                bool dark);
// The same on the shipped catalog, where a fault stops the program.
SkinColors colors(CandidateSkin skin, bool dark);

}  // namespace tolv::core
