#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QUuid>

#include "TolvType/Kit/we_binding.h"

class QWidget;

namespace tolv::app {

class WeSheetCenter;

// Asks for an in-window sheet on behalf of a view while `isPresented` is
// true, through the view's sheet center: the sheet's view is built anew each
// time it is presented; the view takes no input while the sheet is asked for;
// the sheet is removed when the view leaves the screen (the binding stays
// true, so it comes back with the view) and when the binding turns false.
// Every close of the sheet (Escape, its own close action, another sheet
// taking its place) sets the binding to false. Lives as long as the view.
// The layer that shows the sheet must not lie inside the view, which it
// disables.
class WeSheetModifier final : public QObject {
 public:
  using Builder = std::function<QWidget*()>;

  static WeSheetModifier* apply(QWidget* view, WeBinding<bool> isPresented, Builder sheet);

  const QUuid& id() const { return id_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WeSheetModifier(QWidget* view, WeBinding<bool> isPresented, Builder sheet);

  void sync(bool presented);
  void follow();

  QPointer<QWidget> view_;
  WeBinding<bool> isPresented_;
  Builder sheet_;
  QUuid id_;
  bool last_ = false;
  QPointer<WeSheetCenter> presentedOn_;
};

// Gives `view` a sheet shown while `isPresented` is true.
inline WeSheetModifier* weSheet(QWidget* view, WeBinding<bool> isPresented, WeSheetModifier::Builder sheet) {
  return WeSheetModifier::apply(view, std::move(isPresented), std::move(sheet));
}

}  // namespace tolv::app
