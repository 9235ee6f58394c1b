#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Catalogs/bundled_resource.h"
#include "TolvCore/Settings/settings_enumerations.h"
#include "TolvType/Backdrops/backdrop_vector_renderer.h"

namespace tolv::app {

// The backdrop catalog "backdrops.json" (described in backdrop_manifest.md):
// what picture each backdrop shows and where crops of it centre, and the
// layout metrics of the views that show backdrops. Lengths are points.
struct BackdropManifest {
  // One backdrop's picture: an image file of the bundle's "backdrops" folder
  // or a procedural scene, which wins when both are given.
  struct Item {
    std::string id;  // a `Backdrop` raw value
    std::optional<std::string> file;
    std::optional<BackdropVectorSpec> vector;
    // Fractions of the picture from its left and its top edge.
    double focusX = 0;
    double focusY = 0;
    // The vertical focus of wide, low crops (the candidate strip, the status
    // bar).
    double stripY = 0;
    std::string tone;  // "dark" for a dark picture
    bool operator==(const Item&) const = default;
  };
  // The scenery band of the settings sidebar.
  struct Sidebar {
    double bandHeight = 0;
    double minBandHeight = 0;
    double fadeAbove = 0;
    double fadeBelow = 0;
    double darkScrim = 0;
    bool operator==(const Sidebar&) const = default;
  };
  // The floating status bar; tints and highlight are opacities 0…1.
  struct StatusBar {
    double height = 0;
    double horizontalPadding = 0;
    double dragHandleWidth = 0;
    double gap = 0;
    double iconButtonWidth = 0;
    double cornerRadius = 0;
    double punctMinWidth = 0;
    double punctPillHeight = 0;
    double tintLight = 0;
    double tintDark = 0;
    double highlight = 0;
    bool operator==(const StatusBar&) const = default;
  };
  // The backdrop cards of the appearance settings page.
  struct Thumbnail {
    double width = 0;
    double height = 0;
    double radius = 0;
    bool operator==(const Thumbnail&) const = default;
  };

  static constexpr std::string_view resourceName = "backdrops.json";

  // Kept with the catalog; the setting has its own factory default.
  std::string defaultId;
  std::vector<Item> items;
  Sidebar sidebar;
  StatusBar statusBar;
  Thumbnail thumbnail;

  // The shipped catalog, decoded on first use; a missing or broken one stops
  // the program.
  static const BackdropManifest& shared();
  // Decodes JSON text: every required member present with its type, a seed
  // that fits 32 unsigned bits; members not described are ignored. Kinds and
  // colours of scenes are checked only when a scene is drawn.
  static core::Result<BackdropManifest, core::ResourceError> decode(std::string_view json);

  // The first item, in file order, whose id is the backdrop's raw value
  // (exact, case-sensitive); none when the backdrop has no picture.
  const Item* item(core::Backdrop backdrop) const;

  bool operator==(const BackdropManifest&) const = default;
};

}  // namespace tolv::app
