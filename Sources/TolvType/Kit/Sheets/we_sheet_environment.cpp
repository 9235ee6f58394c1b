/*
 * Finds the sheet center or the close action of a view by walking up its parents, where the
 * nearest match wins. A host's choice is stored as a child object of the subtree's root, so it is
 * deleted with that root and needs no registry. A card is checked before a binding on the same
 * widget.
 */
#include "TolvType/Kit/Sheets/we_sheet_environment.h"

#include <QPointer>
#include <QWidget>

#include "TolvType/Kit/Sheets/we_sheet_center.h"
#include "TolvType/Kit/Sheets/we_sheet_layer.h"

namespace tolv::app {
namespace {

// The center a host set for a subtree, kept on the subtree's root.
class CenterBinding final : public QObject {
 public:
  CenterBinding(QWidget* subtree, WeSheetCenter& center) : QObject(subtree), center_(&center) {}
  WeSheetCenter* center() const { return center_; }

 private:
  QPointer<WeSheetCenter> center_;
};

const CenterBinding* bindingOf(const QWidget* widget) {
  // Looks at direct children only: a binding deeper down belongs to a smaller subtree.
  for (const QObject* child : widget->children())
    if (const auto* binding = dynamic_cast<const CenterBinding*>(child)) return binding;
  return nullptr;
}

}  // namespace

WeSheetCenter& weSheetCenter(const QWidget* view) {
  for (const QWidget* widget = view; widget != nullptr; widget = widget->parentWidget()) {
    if (const auto* card = dynamic_cast<const WeSheetCard*>(widget)) return card->center();
    // A binding whose center has been destroyed is passed over and the walk goes on upwards.
    if (const auto* binding = bindingOf(widget); binding != nullptr && binding->center() != nullptr)
      return *binding->center();
  }
  return WeSheetCenter::shared();
}

void setWeSheetCenter(QWidget* subtree, WeSheetCenter& center) {
  // The old binding goes first, since bindingOf returns the first one it finds.
  delete bindingOf(subtree);
  new CenterBinding(subtree, center);
}

WeSheetDismissAction weSheetDismiss(const QWidget* view) {
  for (const QWidget* widget = view; widget != nullptr; widget = widget->parentWidget()) {
    if (const auto* card = dynamic_cast<const WeSheetCard*>(widget))
      return {[center = QPointer<WeSheetCenter>(&card->center())] {
                if (center) center->close();
              },
              true};
  }
  return {};
}

}  // namespace tolv::app
