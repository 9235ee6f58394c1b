#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "TolvCore/Catalogs/bundled_resource.h"

namespace tolv::core {

// Sizes, text size, timings and material opacities of the small floating
// displays (the language hint pill and the voice recording HUD), from the
// shipped "hud.json" (see hud_style.md). Colours are not here: they follow the
// application theme.
struct HudStyle {
  // The voice recording HUD, in points.
  struct Recording {
    double height = 0;  // the least height; text may make it taller
    double radius = 0;
    double inset = 0;
    double waveformWidth = 0;
    double waveformHeight = 0;  // also the height of a bar at full level
    double stopSize = 0;
    bool operator==(const Recording&) const = default;
  };
  // The language hint pill, in points.
  struct LanguageHint {
    double height = 0;  // for text other than traditional Mongolian
    double radius = 0;
    double inset = 0;  // horizontal, between the edge and the content
    bool operator==(const LanguageHint&) const = default;
  };
  struct Typography {
    double size = 0;    // points
    double weight = 0;  // in the schema; the HUD texts are semibold regardless
    bool operator==(const Typography&) const = default;
  };
  struct Motion {
    double enterMs = 0;
    double exitMs = 0;
    double transitionMs = 0;  // the voice HUD's resize
    double offset = 0;        // points a HUD slides up while it fades in
    bool operator==(const Motion&) const = default;
  };
  // Fractions 0…1.
  struct Material {
    double opacity = 0;        // of the theme's card colour over the blur
    double borderOpacity = 0;  // of the theme's primary text colour
    double shadowLight = 0;
    double shadowDark = 0;
    bool operator==(const Material&) const = default;
  };

  static constexpr std::string_view resourceName = "hud.json";
  static constexpr std::int64_t kVersion = 1;
  static constexpr std::string_view kColorSource = "appTheme";

  std::int64_t version = kVersion;
  std::string colorSource{kColorSource};
  Recording recording;
  LanguageHint language;
  Typography typography;
  Motion motion;
  Material material;

  // The shipped style, decoded on first use; a missing or broken one stops
  // the program.
  static const HudStyle& shared();
  // Decodes JSON text: every member present with its type, `version` 1 and
  // `colorSource` "appTheme".
  static Result<HudStyle, ResourceError> decode(std::string_view json);

  bool operator==(const HudStyle&) const = default;
};

}  // namespace tolv::core
