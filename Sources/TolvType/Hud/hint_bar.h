#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QRect>
#include <QString>

#include "TolvCore/Base/language.h"
#include "TolvType/CandidatePanel/candidate_panel.h"
#include "TolvType/Hud/hud_presentation.h"
#include "TolvType/Kit/kit_symbols.h"

class QWidget;

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::app {

class LanguageHintPill;

// The hint that floats for a moment near the caret, or near the bottom of
// the screen under the pointer, to confirm a change of state: the input
// language, punctuation, full-width letters, a removed candidate, an added
// phrase. One panel, made on the first hint and reused; a new hint replaces
// the one on screen and restarts its timer of 1.2 s. The panel never takes
// the focus and lets the mouse through. Main thread only.
class HintBar {
 public:
  struct Environment {
    CandidatePanel::Environment screens;
    HudPresentation::Environment presentation;
    std::function<bool()> reduceTransparency = [] { return false; };
  };
  static constexpr int kDisplayMs = 1200;
  static constexpr qreal kMinimumWidth = 72;
  static constexpr qreal kMaximumWidth = 360;
  // Without an anchor the pill's bottom edge sits this fraction of the
  // visible screen's height above its bottom.
  static constexpr qreal kBottomFraction = 0.18;

  // The process's hint bar, over the shared settings, the system's screens
  // and the main queue.
  static HintBar& shared();

  HintBar(core::ImeSettings& settings, Environment environment);
  ~HintBar();
  HintBar(const HintBar&) = delete;
  HintBar& operator=(const HintBar&) = delete;

  // The language switched to, unless "switch_hud" is off: the display name
  // with a globe, or for Latin mode "hud.latin" with a keyboard.
  void flashLanguage(core::Language language, std::optional<QRectF> anchor);
  // Shows `text` with an optional symbol at the caret rectangle `anchor`, or
  // without one (or with the empty rectangle at the origin) near the bottom
  // of the screen under the pointer.
  void flash(const std::string& text, std::optional<KitSymbol> symbol, std::optional<QRectF> anchor);

  // The pill's size: its fitting width rounded up and kept within 72…360
  // points, and its fitting height.
  static QSizeF size(const LanguageHintPill& pill);
  // Where a pill of `size` goes for `anchor`.
  QRect frame(QSizeF size, std::optional<QRectF> anchor) const;

  // The panel and its pill, none before the first hint.
  QWidget* panel() const;
  LanguageHintPill* pill() const { return pill_; }
  // Increased by one for every hint.
  std::uint64_t presentation() const { return presentation_; }

 private:
  core::ImeSettings& settings_;
  Environment environment_;
  std::unique_ptr<QWidget> panel_;
  LanguageHintPill* pill_ = nullptr;
  std::optional<std::uint64_t> hideTask_;
  std::uint64_t presentation_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tolv::app
