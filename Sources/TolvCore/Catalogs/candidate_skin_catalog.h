#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TolvCore/Base/candidate_skin.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Catalogs/bundled_resource.h"

namespace tolv::core {

// The bubble drawing of a bubble skin. Lengths in points, opacity 0…1.
struct CandidateBubbleSpec {
  enum class Style { cloud, glass, paper };

  Style style = Style::cloud;
  double radius = 0;
  double tailWidth = 0;
  double tailHeight = 0;
  double edgeInset = 0;
  double ornamentSize = 0;
  double restingOpacity = 0;
  // The least the candidate window keeps around and between bubbles.
  double minVerticalPadding = 0;
  double minItemGap = 0;

  bool operator==(const CandidateBubbleSpec&) const = default;
};

template <>
struct RawValues<CandidateBubbleSpec::Style> {
  static constexpr std::array<std::pair<CandidateBubbleSpec::Style, std::string_view>, 3> rows{{
      {CandidateBubbleSpec::Style::cloud, "cloud"},
      {CandidateBubbleSpec::Style::glass, "glass"},
      {CandidateBubbleSpec::Style::paper, "paper"},
  }};
};

// The metrics every skin's surface shares. Lengths in points; alphas and
// factors 0…1.
struct CandidateSurfaceSpec {
  // One value per appearance.
  template <class T>
  struct ByMode {
    T light{};
    T dark{};
    const T& get(bool isDark) const { return isDark ? dark : light; }
    bool operator==(const ByMode&) const = default;
  };
  struct Sheen {
    double top = 0;
    double bottom = 0;
    bool operator==(const Sheen&) const = default;
  };
  struct Shadow {
    double offsetY = 0;
    double blur = 0;
    double light = 0;
    double dark = 0;
    bool operator==(const Shadow&) const = default;
  };
  struct Selection {
    double inset = 0;
    // How far the selection gradient's second stop moves from the accent.
    double shade = 0;
    double highlight = 0;
    bool operator==(const Selection&) const = default;
  };
  // The backdrop strip, which the candidate window places.
  struct Strip {
    double width = 0;
    double anchorSpan = 0;
    double heightStep = 0;
    // Scrim over backdrop skins in dark appearance.
    double darkScrim = 0;
    bool operator==(const Strip&) const = default;
  };

  double radius = 0;
  // Room for the shadow between the window's edge and the drawn surface.
  double inset = 0;
  // Fill opacity of skins without a backdrop.
  double bgAlpha = 0;
  ByMode<Sheen> sheen;
  ByMode<double> highlight;
  Shadow shadow;
  // How far a hovered candidate's fill moves from the background toward the
  // highlight colour.
  ByMode<double> hover;
  Selection selection;
  Strip strip;

  bool operator==(const CandidateSurfaceSpec&) const = default;
};

// The shipped "candidate-skins.json" (described in candidate_skin_catalog.md):
// the shared surface and one entry per skin, in the skins' order.
struct CandidateSkinCatalog {
  // Colours are "#RRGGBB" texts, checked when a skin is resolved.
  struct Palette {
    std::string bg;
    std::string border;
    std::string text;
    std::string index;
    std::string accent;
    std::string accentText;
    std::optional<std::string> frost;
    std::optional<double> frostAlpha;
    bool operator==(const Palette&) const = default;
  };
  struct Entry {
    std::string id;
    std::optional<CandidateBubbleSpec> bubble;
    // Read for the format's sake; the skin itself fixes its backdrop.
    std::optional<std::string> backdrop;
    // Relative vertical position of the backdrop strip.
    std::optional<double> stripY;
    Palette light;
    Palette dark;
    bool operator==(const Entry&) const = default;
  };

  static constexpr std::string_view resourceName = "candidate-skins.json";

  CandidateSurfaceSpec surface;
  std::vector<Entry> skins;

  // The shipped catalog, decoded on first use; a missing or broken one stops
  // the program.
  static const CandidateSkinCatalog& shared();
  // Decodes and checks JSON text: every listed member of its type, and the
  // entries' ids exactly the skins' identifiers in declaration order.
  static Result<CandidateSkinCatalog, ResourceError> decode(std::string_view json);

  // The first entry whose id is the skin's identifier.
  const Entry* entry(CandidateSkin skin) const;
};

// The skin's bubble drawing from the shipped catalog; none for a flat skin.
const std::optional<CandidateBubbleSpec>& bubble(CandidateSkin skin);
// The shipped catalog's surface.
const CandidateSurfaceSpec& surface();

}  // namespace tolv::core
