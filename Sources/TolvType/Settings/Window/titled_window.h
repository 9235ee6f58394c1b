#pragma once

#include <array>
#include <functional>

#include <QPointer>
#include <QWidget>

#include "TolvType/Settings/Window/window_button.h"

namespace tolv::app {

// What a titled window lets the user do through its standard buttons; a
// button whose ability is missing stays in place, disabled.
struct WindowStyle {
  bool closable = true;
  bool miniaturizable = true;
  bool resizable = true;
};

// A top-level window whose content reaches the top edge: there is no title
// bar of the window manager and the title is not drawn; only the minimise,
// zoom and close buttons float over the content's top corner on the trailing
// side (the right, the left when the content reads right to left), close
// outermost.
// As the window manager's frame is gone, a press that the content leaves
// alone moves the window from its top strip and resizes it from its edges.
// Closing only hides it; it is never deleted by a close.
class TitledWindow final : public QWidget {
 public:
  explicit TitledWindow(WindowStyle style = {}, QWidget* parent = nullptr);

  // Told after the window was closed by any means.
  std::function<void()> willClose;

  // Takes `content`, which fills the whole window below the buttons.
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }

  // None when the button of that type was removed.
  WindowButton* standardWindowButton(WindowButtonType type) const;

  // Where the buttons sit: this far from the top and the trailing edge, this
  // far apart.
  static constexpr int kButtonMargin = 8;
  static constexpr int kButtonSpacing = 6;
  // The strip along the top that moves the window, and the width of the
  // edges that resize it.
  static constexpr int kTitleBarHeight = 28;
  static constexpr int kResizeMargin = 5;

  // The edges a press at `position` resizes, none when the window cannot be
  // resized or the press is inside.
  Qt::Edges resizeEdgesAt(QPoint position) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void placeButtons();

  bool resizable_;
  std::array<QPointer<WindowButton>, 3> buttons_;
  QWidget* content_ = nullptr;
};

}  // namespace tolv::app
