/*
 * Builds windows full of kit controls and compares what assistive technology would read with an
 * expected text, one line per element. The walk starts at the window's accessible interface and
 * follows its children, so a wrong role, a lost name, a changed order or an extra element all show
 * up as a difference in the text. Controls have to be shown and their events processed before the
 * walk, because invisible elements are skipped. The second test also switches the interface
 * language and has to put it back.
 */
#include <string>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QVBoxLayout>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Kit/Dropdown/we_action_dropdown.h"
#include "TolvType/Kit/Dropdown/we_dropdown.h"
#include "TolvType/Kit/Mongol/mongol_vertical_paragraph.h"
#include "TolvType/Kit/Mongol/mongol_vertical_text.h"
#include "TolvType/Kit/Sheets/we_sheet_center.h"
#include "TolvType/Kit/Sheets/we_sheet_layer.h"
#include "TolvType/Kit/Sheets/we_sheet_title.h"
#include "TolvType/Kit/key_chip.h"
#include "TolvType/Kit/kit_queue.h"
#include "TolvType/Kit/sidebar_item_view.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_check_box.h"
#include "TolvType/Kit/we_group_label.h"
#include "TolvType/Kit/we_info_tip.h"
#include "TolvType/Kit/we_progress_bar.h"
#include "TolvType/Kit/we_quantity_control.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_segmented.h"
#include "TolvType/Kit/we_slider.h"
#include "TolvType/Kit/we_spinner.h"
#include "TolvType/Kit/we_switch.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/we_text_editor.h"
#include "TolvType/Kit/we_text_field.h"
#include "TolvType/Kit/we_tryout_card.h"

namespace tolv::app {
namespace {

// Null means that the element gets no line of its own. A role missing here therefore disappears
// from the tree while its children still appear, so a control that takes on a new role needs a
// case here.
const char* roleName(QAccessible::Role role) {
  switch (role) {
    case QAccessible::CheckBox:
      return "toggle";
    case QAccessible::Button:
      return "button";
    case QAccessible::StaticText:
      return "text";
    case QAccessible::Slider:
      return "slider";
    case QAccessible::ProgressBar:
      return "progress";
    case QAccessible::EditableText:
      return "field";
    case QAccessible::Grouping:
      return "group";
    case QAccessible::Heading:
      return "heading";
    case QAccessible::Dialog:
      return "dialog";
    default:
      return nullptr;
  }
}

// One line per element a user meets: role, name, value and flags, indented
// under the elements that contain it. Invisible elements and their children
// are left out, and so are plain containers.
void dump(QAccessibleInterface* node, int depth, std::string& out) {
  // Returning here drops the whole subtree, not just this element. In a window that was never
  // shown this would happen at the root and leave the tree empty.
  if (node == nullptr || node->state().invisible) return;
  const char* role = roleName(node->role());
  // Children of an element without a line stay at this depth, so wrapping a control in another
  // layout container leaves the expected text unchanged.
  int childDepth = depth;
  if (role != nullptr) {
    std::string line(static_cast<std::size_t>(depth) * 2, ' ');
    line += std::string(role) + " \"" + node->text(QAccessible::Name).toStdString() + "\"";
    // Values are printed for these three roles alone; for others, such as a text field, a value
    // would have to be checked elsewhere.
    if (node->role() == QAccessible::Slider || node->role() == QAccessible::ProgressBar ||
        node->role() == QAccessible::Button) {
      if (const QString value = node->text(QAccessible::Value); !value.isEmpty())
        line += " = " + value.toStdString();
    }
    const QAccessible::State state = node->state();
    if (state.checked) line += " [checked]";
    if (state.selected) line += " [selected]";
    if (state.busy) line += " [busy]";
    if (state.modal) line += " [modal]";
    out += line + "\n";
    childDepth = depth + 1;
  }
  // Children are taken in the order of the accessible interface, so the text pins the reading
  // order as well.
  for (int i = 0; i < node->childCount(); ++i) dump(node->child(i), childDepth, out);
}

TEST(AccessibilityTree, EveryControlHasItsRoleAndName) {
  platform::ManualScheduler queue;
  // Declared after the queue and before the window: on return the window and its widgets go first,
  // then the scope, then the queue it was given.
  ScopedKitQueue scope(queue);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto add = [&](QWidget* widget) { layout->addWidget(widget); };

  add(new WeGroupLabel("General", "Applies to every language"));
  // The switch has an empty label of its own. The expected line `toggle "Sound"` holds if the row
  // hands its title on to the control inside it.
  add(new WeRow("Sound", {}, new WeSwitch("", WeBinding<bool>::to(std::make_shared<WeState<bool>>(true)))));
  add(new WeCheckBox("Shift", WeBinding<bool>::to(std::make_shared<WeState<bool>>(true)), true));
  add(new WeCheckBox("Caps Lock", WeBinding<bool>::to(std::make_shared<WeState<bool>>(false)), false));
  add(new WeButton("Export", WeButtonStyle{}));
  add(new WeButton("Save", WePrimaryButtonStyle{}));
  add(new KeyChip("Ctrl+Space"));
  add(new WeSegmented<int>({{1, "Phrases"}, {2, "Clipboard"}},
                           WeBinding<int>::to(std::make_shared<WeState<int>>(2))));
  // The formatter turns the stored 4 into 4 * 10, so the slider reads as "40 %" and not as the raw
  // number. Its name comes from the row, as with the switch.
  add(new WeRow("Opacity", {},
                new WeSlider(WeBinding<std::int64_t>::to(std::make_shared<WeState<std::int64_t>>(4)), 0, 10,
                             "", true, [](std::int64_t v) { return QString("%1 %").arg(v * 10); })));
  // One control that reads as a group: the two step buttons and the field sit one level deeper,
  // and each carries the group's name.
  add(new WeQuantityControl(WeBinding<std::int64_t>::to(std::make_shared<WeState<std::int64_t>>(2)), {1, 9},
                            "Pages"));
  add(new WeSpinner(16, Qt::gray, "Loading"));
  // A spinner without a name is decoration and must add no line; the expected text has a single
  // busy entry, the one for "Loading".
  add(new WeSpinner(16, Qt::gray, ""));
  // Without a formatter the value is the bare 3, not a share of 10.
  add(new WeProgressBar(3, 10, "Recognising"));
  add(new WeTextField("Search", WeBinding<QString>::to(std::make_shared<WeState<QString>>()), {}));
  add(new WeTextEditor("Write here", WeBinding<QString>::to(std::make_shared<WeState<QString>>()),
                       {.label = "Notes"}));
  add(new WeInfoTip("What this does", 12));
  window.show();
  QApplication::processEvents();

  std::string tree;
  dump(QAccessible::queryAccessibleInterface(&window), 0, tree);
  EXPECT_EQ(tree,
            "text \"General\"\n"
            "button \"Applies to every language\"\n"
            "text \"Sound\"\n"
            "toggle \"Sound\" [checked]\n"
            "button \"Shift\" [selected]\n"
            "button \"Caps Lock\"\n"
            "button \"Export\"\n"
            "button \"Save\"\n"
            "text \"Ctrl+Space\"\n"
            "button \"Phrases\"\n"
            "button \"Clipboard\" [selected]\n"
            "text \"Opacity\"\n"
            "slider \"Opacity\" = 40 %\n"
            "group \"Pages\"\n"
            "  button \"Pages \u22121\"\n"
            "  field \"Pages\"\n"
            "  button \"Pages +1\"\n"
            "progress \"Loading\" [busy]\n"
            "progress \"Recognising\" = 3\n"
            "field \"Search\"\n"
            "field \"Notes\"\n"
            "button \"What this does\"\n");
}

TEST(AccessibilityTree, DropdownsSheetsVerticalTextAndSidebarHaveTheirRolesAndNames) {
  // Comes before the language is applied and the dropdowns are built, since both may read
  // resources.
  core::testing::installBuildBundle();
  // The try-out card brings its own text, so the expected "Try typing here" depends on the
  // language being set before the card is built.
  core::L10n::apply(core::UiLanguage::en);
  platform::ManualScheduler queue;
  ScopedKitQueue scope(queue);
  QWidget window;
  window.resize(600, 800);
  auto* layout = new QVBoxLayout(&window);
  auto add = [&](QWidget* widget) { layout->addWidget(widget); };

  add(new WeDropdown<int>("Candidate layout", {{1, "Horizontal"}, {2, "Vertical"}},
                          WeBinding<int>::to(std::make_shared<WeState<int>>(2))));
  // The label is drawn vertically on screen, yet its value has to reach a screen reader as
  // ordinary text.
  add(new WeDropdown<int>("Script", {{1, "ᠮᠣᠩᠭᠣᠯ"}}, WeBinding<int>::to(std::make_shared<WeState<int>>(1))));
  add(new WeActionDropdown("Backup", {}, {}));
  add(new MongolVerticalText("ᠮᠣᠩᠭᠣᠯ", 16, 100));
  // The line break stays inside one element, which is why the expected text holds a raw newline in
  // the middle of a name.
  add(new MongolVerticalParagraph("ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ\nᠦᠰᠦᠭ", 16, 40));
  add(new SidebarItemView("keyboard", "Input", true, {}));
  add(new SidebarItemView("doc.on.doc", "Phrases", false, {}));
  add(new WeTryoutCard);
  auto* sheetHost = new QWidget;
  sheetHost->setMinimumSize(400, 200);
  add(sheetHost);
  WeSheetCenter center;
  // The layer has to be there with its host before the sheet is presented, and it shows what the
  // center holds as a modal dialog. The dialog itself has no name; the title is read as a heading
  // inside it.
  new WeSheetLayer(center, sheetHost);
  center.present(QUuid::createUuid(), weSheetTitle("Pair a device"), {});
  window.show();
  QApplication::processEvents();

  std::string tree;
  dump(QAccessible::queryAccessibleInterface(&window), 0, tree);
  EXPECT_EQ(tree,
            "button \"Candidate layout\" = Vertical\n"
            "button \"Script\" = ᠮᠣᠩᠭᠣᠯ\n"
            "button \"Backup\"\n"
            "text \"ᠮᠣᠩᠭᠣᠯ\"\n"
            "text \"ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ\nᠦᠰᠦᠭ\"\n"
            "button \"Input\" [selected]\n"
            "button \"Phrases\"\n"
            "text \"Try typing here\"\n"
            "field \"Try typing here\"\n"
            "dialog \"\" [modal]\n"
            "  heading \"Pair a device\"\n");
  // The language is global to the process, so later tests would otherwise run in English. The
  // check above is an EXPECT, which lets a failing tree still reach this line; an ASSERT would
  // return before it.
  core::L10n::apply(core::UiLanguage::zh);
}

}  // namespace
}  // namespace tolv::app
