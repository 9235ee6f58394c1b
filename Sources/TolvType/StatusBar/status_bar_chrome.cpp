// How the status bar's surface is coloured: the theme's sidebar colour with a
// border, or the backdrop's picture under a veil of that colour with a thin
// highlight along the top edge in light appearances.
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "TolvType/Backdrops/backdrop_images.h"
#include "TolvType/Backdrops/backdrop_manifest.h"
#include "TolvType/Kit/ZaRI/shell_palette.h"
#include "TolvType/StatusBar/status_bar.h"
#include "TolvType/StatusBar/status_bar_views.h"

namespace tolv::app {

// Resolves theme, appearance and backdrop into a set of colours and an optional picture, which
// paintChrome() hands to the container and the tint view. The tint is the background colour with
// the manifest's alpha for the appearance, and the highlight is white with alpha 0 when dark. A
// backdrop without a manifest item yields no picture; the background then shows alone and the tint
// view is hidden.
StatusBar::Chrome StatusBar::chrome(bool dark, core::AppTheme theme, core::Backdrop backdrop, QSizeF size,
                                    qreal scale) {
  const BackdropManifest& manifest = BackdropManifest::shared();
  const auto& block = manifest.statusBar;
  const auto appearance = dark ? ZaRI::Appearance::darkAqua : ZaRI::Appearance::aqua;
  const ZaRI::ShellPalette palette = ZaRI::palette(theme);
  Chrome result;
  result.background = palette.sidebarBG.resolved(appearance);
  result.border = palette.buttonBorder.resolved(appearance);
  result.tint = result.background;
  result.tint.setAlphaF(static_cast<float>(dark ? block.tintDark : block.tintLight));
  if (const auto* item = manifest.item(backdrop)) {
    result.image = BackdropImages::shared().cover(backdrop, size, scale, item->focusX, item->focusY);
  }
  result.highlight = QColor(255, 255, 255);
  result.highlight.setAlphaF(dark ? 0.0F : static_cast<float>(block.highlight));
  return result;
}

void StatusBar::paintChrome(StatusBarContainer& view, StatusBarTintView* tint, bool dark,
                            core::AppTheme theme, core::Backdrop backdrop) {
  // A widget has no window handle until its native window exists, so the primary screen's ratio
  // serves until then, and 2 if there is no screen.
  qreal scale = 2;
  if (const QWindow* handle = view.window()->windowHandle()) {
    scale = handle->devicePixelRatio();
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    scale = screen->devicePixelRatio();
  }
  Chrome colours = chrome(dark, theme, backdrop, QSizeF(view.size()), scale);
  // Noted before the picture is moved into the container's chrome.
  const bool hasImage = colours.image.has_value();
  view.setChrome({colours.background, colours.border, std::move(colours.image), Layout::cornerRadius()});
  if (tint == nullptr) return;
  tint->setVisible(hasImage);
  tint->setColors(colours.tint, colours.highlight, Layout::cornerRadius());
}

}  // namespace tolv::app
