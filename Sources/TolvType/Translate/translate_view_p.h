#pragma once

#include <functional>
#include <string>
#include <utility>

#include <QAbstractButton>
#include <QFont>
#include <QString>
#include <QWidget>

#include "TolvType/Kit/ZaRI/shell_palette.h"
#include "TolvType/Kit/kit_accessibility.h"
#include "TolvType/Kit/kit_symbols.h"
#include "TolvType/Kit/we_binding.h"
#include "TolvType/Translate/translate_model.h"

// Pieces shared by the translation view's files.
namespace tolv::app::translate_view {

using Ink = ZaRI::DynamicColor ZaRI::ShellPalette::*;

QString text(const char* key);
// Whether the translation language `code` is written right to left.
bool readsRightToLeft(const std::string& code);
// The font of the small labels: 11 points in the interface's font.
QFont captionFont();

// A binding to a published value of the model, observed through `changed`.
template <class T>
WeBinding<T> bound(TranslateModel& model, std::function<T()> get, std::function<void(const T&)> set) {
  return WeBinding<T>(std::move(get), std::move(set),
                      [&model](QObject* context, std::function<void()> onChange) {
                        QObject::connect(&model, &TranslateModel::changed, context, std::move(onChange));
                      });
}

// A rounded (radius 8) surface in a palette colour, outlined 1 wide when it
// has a border colour.
class RoundedSurface final : public QWidget {
 public:
  explicit RoundedSurface(Ink fill, Ink border = nullptr, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Ink fill_;
  Ink border_;
};

// A 1-point line in the hairline colour across the given axis.
class Hairline final : public QWidget {
 public:
  explicit Hairline(Qt::Orientation orientation, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A plain button showing a kit symbol, hit anywhere in its frame.
class SymbolButton final : public QAbstractButton, public KitAccessible {
 public:
  SymbolButton(KitSymbol symbol, qreal size, Ink ink, QString title, QWidget* parent = nullptr);

  QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
  QString accessibleTitle() const override { return title_; }
  bool hasAccessibleAction() const override { return true; }
  void performAccessibleAction() override { click(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

 private:
  KitSymbol symbol_;
  qreal size_;
  Ink ink_;
  QString title_;
};

}  // namespace tolv::app::translate_view
