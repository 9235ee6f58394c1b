#pragma once

#include <QMargins>
#include <QWidget>

#include "TolvType/Kit/ZaRI/shell_palette.h"

namespace tolv::app {

// The thin border of a rounded panel (a list, a sheet), drawn over the
// panel's content so that scrolled or filled content never covers it: a
// 1-point line of a palette colour inside the edge of a rounded rectangle
// with continuous corners, over the widget it lies on less `inset`. Takes no
// input.
class WeOutlineOverlay final : public QWidget {
 public:
  using Ink = ZaRI::DynamicColor ZaRI::ShellPalette::*;

  WeOutlineOverlay(QWidget* over, qreal radius, Ink ink, QMargins inset = {});

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  qreal radius_;
  Ink ink_;
  QMargins inset_;
};

}  // namespace tolv::app
