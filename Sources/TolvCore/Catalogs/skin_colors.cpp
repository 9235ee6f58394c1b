/*
 * Turns one palette of a skin catalog into finished colours. resolveColors picks the light or dark
 * palette, sends its hex texts through a single parser object and takes most alphas from the
 * catalog's shared surface settings. A bad colour does not end the work at once: the parser
 * remembers the first failure, which is returned after the last field in place of the colours.
 * colors runs the same path on the shared catalog. The luminance and mixing arithmetic also shapes
 * the selection gradient.
 */
#include "TolvCore/Catalogs/skin_colors.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tolv::core {
namespace {

// Undoes the sRGB transfer curve for a channel in 0…1, with a straight segment near black and a
// power curve above it; 0.5 becomes about 0.214.
double linearised(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Gives −1 for a character that is no hexadecimal digit, so the result must be tested before it is
// packed.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses the palette's colours one by one, keeping the first that fails.
class PaletteColors {
 public:
  SkinColors::RGB operator()(std::string_view field, const std::string& text) {
    if (const auto rgb = SkinColors::RGB::fromHex(text)) return *rgb;
    // Later failures leave the first one in place, so the message names the earliest bad field in
    // parse order: accent before bg, for instance.
    if (!fault_) fault_ = ResourceError{std::string(field) + ": 颜色无效 " + text};
    // Black fills the gap so that the remaining fields can still be parsed; resolveColors drops it
    // together with the whole result.
    return {};
  }
  const std::optional<ResourceError>& fault() const { return fault_; }

 private:
  std::optional<ResourceError> fault_;
};

}  // namespace

std::optional<SkinColors::RGB> SkinColors::RGB::fromHex(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::uint32_t packed = 0;
  for (const char c : text.substr(1)) {
    const int digit = hexDigit(c);
    if (digit < 0) return std::nullopt;
    // Six digits fill 24 bits, so the shift cannot overflow. "#FF8000" packs to 0xFF8000 and
    // becomes 1, about 0.502 and 0.
    packed = packed * 16 + static_cast<std::uint32_t>(digit);
  }
  return RGB(packed);
}

double SkinColors::RGB::luminance() const {
  return 0.2126 * linearised(r) + 0.7152 * linearised(g) + 0.0722 * linearised(b);
}

double SkinColors::RGB::contrast(const RGB& a, const RGB& b) {
  const double first = a.luminance();
  const double second = b.luminance();
  // The larger luminance goes on top, so the argument order does not matter, and 0.05 keeps the
  // divisor above zero. White against black gives 1.05 / 0.05 = 21.
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

SkinColors::RGB SkinColors::RGB::mix(const RGB& a, const RGB& b, double t) {
  const double factor = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * factor, a.g + (b.g - a.g) * factor, a.b + (b.b - a.b) * factor};
}

std::optional<Backdrop> backdrop(CandidateSkin skin) {
  switch (skin) {
    case CandidateSkin::grassland:
      return Backdrop::grassland;
    case CandidateSkin::snowland:
      return Backdrop::snowland;
    case CandidateSkin::tianshan:
      return Backdrop::tianshan;
    case CandidateSkin::desert:
      return Backdrop::desert;
    case CandidateSkin::starry:
      return Backdrop::starry;
    // A skin that gains a picture needs its own case; left here, it would get the surface's fill
    // alpha and no scrim.
    default:
      return std::nullopt;
  }
}

Result<SkinColors, ResourceError> resolveColors(const CandidateSkinCatalog& catalog, CandidateSkin skin,
                                                bool dark) {
  const auto* entry = catalog.entry(skin);
  if (entry == nullptr) return ResourceError{"缺少皮肤 " + std::string(rawValue(skin))};
  const auto& palette = dark ? entry->dark : entry->light;
  const auto& surface = catalog.surface;
  PaletteColors parse;
  const auto accent = parse("accent", palette.accent);
  const auto accentText = parse("accentText", palette.accentText);

  SkinColors colors;
  const double shade = std::clamp(surface.selection.shade, 0.0, 1.0);
  // Light text sits on a darker accent: darken the lower stop; otherwise
  // lighten the upper one.
  if (accentText.luminance() > accent.luminance()) {
    colors.selectionTop = accent;
    // With shade 0.2, an accent channel of 0.5 drops to 0.4 at the bottom; in the other branch it
    // rises to 0.6 at the top.
    colors.selectionBottom = SkinColors::RGB::mix(accent, SkinColors::RGB::black, shade);
  } else {
    // Equal luminances also end here.
    colors.selectionTop = SkinColors::RGB::mix(accent, SkinColors::RGB::white, shade);
    colors.selectionBottom = accent;
  }
  colors.background = parse("bg", palette.bg);
  colors.border = parse("border", palette.border);
  colors.text = parse("text", palette.text);
  colors.indexText = parse("index", palette.index);
  colors.highlight = accent;
  colors.selectedText = accentText;
  // Must be set before the background alpha and the scrim, which both read it.
  colors.backdrop = backdrop(skin);
  colors.backgroundAlpha = colors.backdrop ? 1 : surface.bgAlpha;
  colors.stripY = entry->stripY.value_or(0.5);
  // A palette without frost is valid, but a frost text that does not parse is a fault like the
  // others.
  if (palette.frost) colors.frost = parse("frost", *palette.frost);
  colors.frostAlpha = palette.frostAlpha.value_or(0);
  colors.scrim = dark && colors.backdrop ? surface.strip.darkScrim : 0;
  colors.sheenTop = surface.sheen.get(dark).top;
  colors.sheenBottom = surface.sheen.get(dark).bottom;
  colors.highlightAlpha = surface.highlight.get(dark);
  colors.shadowAlpha = dark ? surface.shadow.dark : surface.shadow.light;
  colors.hoverAlpha = surface.hover.get(dark);
  colors.selectionHighlight = surface.selection.highlight;
  colors.bubble = entry->bubble;
  // Has to follow the last parse call; a colour parsed after this test could fail unnoticed.
  if (parse.fault()) return *parse.fault();
  return colors;
}

SkinColors colors(CandidateSkin skin, bool dark) {
  auto resolved = resolveColors(CandidateSkinCatalog::shared(), skin, dark);
  // Ends the program on a fault, so the value below is taken only from a successful result.
  if (!resolved) stopForBrokenResource(CandidateSkinCatalog::resourceName, resolved.error());
  return std::move(resolved).value();
}

}  // namespace tolv::core
