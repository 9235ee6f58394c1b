#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QRectF>
#include <QSizeF>
#include <QString>

#include "TolvCore/Base/language.h"
#include "TolvType/CandidatePanel/candidate_panel.h"

class QWidget;

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::app {

class CandidateChromeView;

// The window that shows the composition for a client that cannot show it
// in its own text (terminals typing through X's input methods): the
// composition in the candidate window's font and skin, just above the
// caret, so that the candidate window below the caret stays clear. It never
// takes the focus; its title is the composition, for tools that read
// windows. One per process, made on first use. Main thread only.
class CompositionWindow {
 public:
  // The process's window, over the shared settings and the system's screens.
  static CompositionWindow& shared();

  CompositionWindow(std::shared_ptr<core::ImeSettings> settings, CandidatePanel::Environment environment);
  ~CompositionWindow();
  CompositionWindow(const CompositionWindow&) = delete;
  CompositionWindow& operator=(const CompositionWindow&) = delete;

  // Shows `composition`, typed in `language`, at the caret rectangle
  // `anchor` (the pointer stands in for an unknown caret); an empty
  // composition hides the window.
  void show(const std::string& composition, core::Language language, std::optional<QRectF> anchor);
  void hide();

  // The top-left corner of a window of `size` for the caret `anchor`: the
  // window's bottom 2 points above the caret, left edges aligned, else below
  // the caret; moved inside the screen's visible frame.
  static QPointF place(QSizeF size, const QRectF& anchor, const CandidatePanel::Screen& screen);

  QWidget* window() const;
  bool isVisible() const;
  const QString& composition() const { return composition_; }

 private:
  class TextView;

  std::shared_ptr<core::ImeSettings> settings_;
  CandidatePanel::Environment environment_;
  std::unique_ptr<QWidget> window_;
  CandidateChromeView* chrome_ = nullptr;
  TextView* text_ = nullptr;
  QString composition_;
};

}  // namespace tolv::app
