#pragma once

#include <optional>

#include <QString>
#include <QWidget>

#include "TolvType/Kit/kit_symbols.h"

namespace tolv::app {

class WeInfoTip;
class WeSymbol;
class WeText;

// What a row shows beside its title; each is left out when empty.
struct WeRowOptions {
  std::optional<KitSymbol> icon = {};
  QString caption = {};  // a line below the title
  QString tip = {};      // the text of an info tip after the title
};

// One labelled setting in a card: an optional icon in a 22-point column, the
// title (wrapping, with an info tip when `tip` is not empty) over an optional
// caption, then at least 12 points of room and the trailing control. The
// control learns the row's title through `weRowTitle`, so a control without
// a label of its own is announced by it.
class WeRow final : public QWidget {
 public:
  using Options = WeRowOptions;

  WeRow(QString title, Options options = {}, QWidget* trailing = nullptr, QWidget* parent = nullptr);

  const QString& title() const { return title_; }
  bool hasCaption() const { return !options_.caption.isEmpty(); }
  QWidget* trailing() const { return trailing_; }
  WeText* titleText() const { return titleText_; }
  WeText* captionText() const { return captionText_; }
  WeInfoTip* infoTip() const { return infoTip_; }
  WeSymbol* icon() const { return icon_; }

 private:
  QString title_;
  Options options_;
  QWidget* trailing_ = nullptr;
  WeText* titleText_ = nullptr;
  WeText* captionText_ = nullptr;
  WeInfoTip* infoTip_ = nullptr;
  WeSymbol* icon_ = nullptr;
};

// The title of the row whose trailing control holds `widget`; empty outside
// any row.
QString weRowTitle(const QWidget* widget);

}  // namespace tolv::app
