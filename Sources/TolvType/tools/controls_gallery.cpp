// Renders every control of the kit, in the light and in the dark appearance
// of the current app theme, into PNG files for review:
//
//   tolv_controls_gallery OUTPUT_FOLDER
//
// writes OUTPUT_FOLDER/controls-light.png and OUTPUT_FOLDER/controls-dark.png,
// and a paragraph of traditional Mongolian in vertical columns with a
// selected range into OUTPUT_FOLDER/mongolian-paragraph-light.png and
// OUTPUT_FOLDER/mongolian-paragraph-dark.png, and prints the theme and the
// size of each image. Runs on any Qt platform,
// the offscreen one included; the bundle comes from TOLV_BUNDLE, from around
// the program or, run from the build tree, from that build (status 1 without
// one).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "Platform/Bundle/tool_output_folder.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Kit/Dropdown/we_action_dropdown.h"
#include "TolvType/Kit/Dropdown/we_dropdown.h"
#include "TolvType/Kit/Dropdown/we_dropdown_list.h"
#include "TolvType/Kit/Dropdown/we_dropdown_session.h"
#include "TolvType/Kit/Mongol/mongol_vertical_paragraph.h"
#include "TolvType/Kit/Mongol/mongol_vertical_text.h"
#include "TolvType/Kit/Sheets/we_sheet_center.h"
#include "TolvType/Kit/Sheets/we_sheet_layer.h"
#include "TolvType/Kit/Sheets/we_sheet_title.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/Kit/key_chip.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/kit_symbols.h"
#include "TolvType/Kit/sidebar_item_view.h"
#include "TolvType/Kit/tip_placement.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_card.h"
#include "TolvType/Kit/we_check_box.h"
#include "TolvType/Kit/we_divider.h"
#include "TolvType/Kit/we_group_label.h"
#include "TolvType/Kit/we_info_tip.h"
#include "TolvType/Kit/we_page.h"
#include "TolvType/Kit/we_progress_bar.h"
#include "TolvType/Kit/we_quantity_control.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_segmented.h"
#include "TolvType/Kit/we_slider.h"
#include "TolvType/Kit/we_spinner.h"
#include "TolvType/Kit/we_switch.h"
#include "TolvType/Kit/we_symbol.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/we_text_editor.h"
#include "TolvType/Kit/we_text_field.h"
#include "TolvType/Kit/we_tip_bubble.h"
#include "TolvType/Kit/we_tryout_card.h"

namespace {

using namespace tolv::app;

// Width in logical pixels of the whole gallery page; render() derives the page's height from it.
constexpr int kWidth = 760;

constexpr char kParagraph[] =
    "ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ ᠢ ᠳᠡᠭᠡᠷᠡ ᠡᠴᠡ ᠳᠣᠣᠰ\u202Fᠢ ᠪᠢᠴᠢᠵᠦ᠂ ᠮᠥᠷ ᠢ ᠵᠡᠭᠦᠨ ᠡᠴᠡ ᠪᠠᠷᠠᠭᠤᠨ\u202Fᠢ ᠴᠢᠭᠯᠠᠯ ᠢᠶᠠᠷ ᠳᠠᠷᠠᠭᠠᠯᠠᠨ᠎ᠠ᠃\n"
    "ᠬᠣᠶᠠᠷ ᠳᠤᠭᠠᠷ ᠮᠥᠷ";

// Lets the kit's short transitions (sheets coming in) run to their end.
void settle() {
  // Processes events for the full time by the clock, even when nothing is moving, because
  // animations advance through timers that need both the event loop and real time to pass.
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 2 * WeSheetLayer::kTransitionMilliseconds) QApplication::processEvents();
}

// The sidebar's background, behind its entries.
class SidebarStrip final : public QWidget {
 protected:
  // The colour is looked up at each paint and not in a constructor: gallery() builds the strip
  // before render() gives the page its palette.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), resolved(kitPalette().sidebarBG, *this));
  }
};

// Each call makes a state of its own, so no two controls move together. The type follows the
// argument: state(3) would bind an int, which is why the sliders and the quantity control name
// std::int64_t.
template <class T>
WeBinding<T> state(T value) {
  return WeBinding<T>::to(std::make_shared<WeState<T>>(std::move(value)));
}

// Lays several controls side by side, as one row's trailing view.
QWidget* side(std::initializer_list<QWidget*> widgets) {
  // The box is returned without a parent, for the row that receives it to place. The layout makes
  // the given widgets children of the box, so they are deleted with it.
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  for (QWidget* widget : widgets) row->addWidget(widget);
  return box;
}

// Every symbol of the kit, as a row shows its icon.
QWidget* symbols() {
  // Symbols fill the grid row by row: index 20 lands in row 20 / 17 = 1, column 20 % 17 = 3.
  constexpr int kColumns = 17;
  auto* strip = new QWidget;
  auto* layout = new QGridLayout(strip);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  for (std::size_t index = 0; index < KitSymbol::kNames.size(); ++index) {
    // The result is dereferenced without a test, so each entry of kNames has to be a name that
    // named() finds.
    const auto symbol = KitSymbol::named(KitSymbol::kNames[index]);
    layout->addWidget(new WeSymbol(*symbol, 15, &ZaRI::ShellPalette::textPrimary),
                      static_cast<int>(index) / kColumns, static_cast<int>(index) % kColumns);
  }
  return strip;
}

// Returns the widget it was given, so that a width can be set inside the nested row expressions of
// gallery().
QWidget* sized(QWidget* widget, int width) {
  widget->setFixedWidth(width);
  return widget;
}

// An open list as its panel shows it: a separator, the selected entry, the
// highlighted one and a traditional Mongolian one.
QWidget* openList() {
  const std::vector<WeDropdownItem> items = {
      {"Horizontal"}, {"Vertical"}, {"Follow the language", false, true}, {"ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ"}};
  // Entries count from 0: 1 selects "Vertical", and the hover below highlights 2, "Follow the
  // language". The count comes from the items, so adding one keeps the session in step, but
  // inserting one before these two moves both marks.
  auto session = std::make_shared<WeDropdownSession>(static_cast<int>(items.size()), 1);
  session->hover(2);
  return new WeDropdownList(items, session, 220, 340, {});
}

// A window's content under a confirmation sheet of its own center.
QWidget* sheetOver() {
  auto* box = new QWidget;
  // The fixed size gives the sheet a small window of its own to cover; without it the box would
  // shrink to the one button.
  box->setFixedSize(440, 240);
  auto* center = new WeSheetCenter;
  center->setParent(box);
  auto* under = new QVBoxLayout(box);
  under->addWidget(new WeButton("A control under the sheet", WeButtonStyle{}));
  auto* sheet = new QWidget;
  auto* stack = new QVBoxLayout(sheet);
  stack->setContentsMargins(20, 18, 20, 18);
  stack->setSpacing(10);
  stack->addWidget(weSheetTitle("Clear the clipboard history?"));
  stack->addWidget(new WeText("Every entry is removed from this device.", kitSystemFont(12),
                              &ZaRI::ShellPalette::textSecondary));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(new WeButton("Cancel", WeButtonStyle{}));
  buttons->addWidget(new WeButton("Clear", WePrimaryButtonStyle{}));
  stack->addLayout(buttons);
  // The layer is tied to the center before present() is called. The sheet comes in with a
  // transition, so a picture taken right away could catch it half way; render() calls settle()
  // first.
  new WeSheetLayer(*center, box);
  center->present(QUuid::createUuid(), sheet, {});
  return box;
}

// Sidebar entries: selected, under the pointer, and plain.
QWidget* sidebar() {
  auto* strip = new SidebarStrip;
  strip->setFixedWidth(200);
  auto* stack = new QVBoxLayout(strip);
  stack->setContentsMargins(8, 8, 8, 8);
  stack->setSpacing(2);
  stack->addWidget(new SidebarItemView("keyboard", "Input", true, {}));
  auto* hovered = new SidebarItemView("doc.on.doc", "Phrases and clipboard", false, {});
  // Gives the entry its hovered look with no real pointer, which an offscreen platform lacks.
  // sendEvent() delivers the event before it returns and does not take ownership, so an event on
  // the stack is enough; postEvent() would need one on the heap.
  QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
  QApplication::sendEvent(hovered, &enter);
  stack->addWidget(hovered);
  stack->addWidget(new SidebarItemView("character.book.closed", "Word packs", false, {}));
  return strip;
}

QWidget* tryout() {
  auto* card = new WeTryoutCard;
  // Fills the field from code, so the picture shows text in it without any key event or focus.
  card->field()->lineEdit()->setText("nihao");
  return sized(card, 320);
}

// A paragraph with a range selected across its first two columns.
MongolVerticalParagraph* paragraph(int width) {
  // The constant is UTF-8 and is decoded here, so positions in the text count UTF-16 units and not
  // bytes. These letters take one unit each: position 3 is the fourth letter of the six-letter
  // first word, and the selection starts inside a word.
  auto* view = new MongolVerticalParagraph(QString::fromUtf8(kParagraph), 20, 150);
  view->setFixedWidth(width);
  view->select(3, 25);
  return view;
}

// Puts a divider before each row but the first: three rows get two dividers, a single row gets
// none.
WeCard* card(std::initializer_list<QWidget*> rows) {
  auto* result = new WeCard;
  bool first = true;
  for (QWidget* row : rows) {
    if (!first) result->add(new WeDivider);
    result->add(row);
    first = false;
  }
  return result;
}

// Builds the whole page anew on each call, so the light and the dark picture start from the same
// values and share no control state. Widgets need a running QApplication, so main() creates that
// first.
std::unique_ptr<WePage> gallery() {
  auto page = std::make_unique<WePage>("Controls");

  page->add(
      new WeGroupLabel("Toggles, buttons and key chips", "Switches, check boxes and buttons of every look"));
  page->add(card({
      new WeRow("Switch", {.caption = "On and off"},
                side({new WeSwitch("", state(true)), new WeSwitch("", state(false))})),
      new WeRow(
          "Check boxes", {.icon = KitSymbol("keyboard")},
          side({new WeCheckBox("Shift", state(true), true), new WeCheckBox("Caps Lock", state(false), true),
                new WeCheckBox("", state(true), false)})),
      new WeRow("Buttons", {.tip = "Standard, compact and primary"},
                side({new WeButton("Export", WeButtonStyle{}),
                      new WeButton("Clear", WeButtonStyle{.compact = true}),
                      new WeButton("Save", WePrimaryButtonStyle{})})),
      new WeRow("Key chips", {},
                side({new KeyChip("Ctrl+Space"), new KeyChip("Shift"), new KeyChip("Super+Alt+K")})),
      new WeRow("Row icons", {.icon = KitSymbol("flame")}, symbols()),
  }));

  page->add(new WeGroupLabel("Segmented controls"));
  // The bound value picks the segment by its key and not by its label: 0 selects "Phrases" in the
  // first control, 1 selects "Column" in the second.
  page->add(card({
      new WeRow("Tabs", {},
                new WeSegmented<int>({{0, "Phrases"}, {1, "Clipboard"}, {2, "History"}}, state(0))),
      new WeRow("Compact", {},
                new WeInlineSegmented<int>({{0, "Row"}, {1, "Column"}, {2, "ᠮᠣᠩᠭᠣᠯ"}}, state(1))),
  }));

  page->add(new WeGroupLabel("Sliders"));
  auto* rtl = new WeSlider(state<std::int64_t>(3), 0, 10, "", true);
  // Set on the slider itself, the direction holds when it joins the page and leaves the row around
  // it left to right.
  rtl->setLayoutDirection(Qt::RightToLeft);
  auto* disabled = new WeSlider(state<std::int64_t>(6), 0, 10, "Disabled", false);
  // A widget disabled explicitly stays disabled when it is added to an enabled parent.
  disabled->setEnabled(false);
  // Steps run from 0 to 10 inclusive, hence eleven dots; at value 3 the dots 0, 1, 2 and 3 are
  // reached, hence four.
  page->add(card({
      new WeRow("Steps", {.caption = "Eleven dots, four reached"},
                sized(new WeSlider(state<std::int64_t>(3), 0, 10, "", true), 220)),
      new WeRow("Right to left", {}, sized(rtl, 220)),
      new WeRow("Disabled", {}, sized(disabled, 220)),
  }));

  page->add(new WeGroupLabel("Quantity, spinners and progress"));
  auto* spinnerSmall = new WeSpinner(12, QColor(0x2E, 0x6B, 0xE6), "Loading");
  auto* spinnerLarge = new WeSpinner(24, QColor(0x87, 0x8D, 0x98), "");
  // A clock that stands still at 0.3 freezes both spinners at one angle, so the picture does not
  // depend on the moment it is taken.
  for (auto* spinner : {spinnerSmall, spinnerLarge}) spinner->setClock([] { return 0.3; });
  // The three bars cover both ends and the middle of the range: 0, 4 and 10 out of 10.
  page->add(card({
      new WeRow("Quantity", {}, new WeQuantityControl(state<std::int64_t>(3), {1, 10}, "Pages")),
      new WeRow("Spinners", {}, side({spinnerSmall, spinnerLarge})),
      new WeRow("Progress", {},
                side({sized(new WeProgressBar(0, 10, "Empty"), 100),
                      sized(new WeProgressBar(4, 10, "Running"), 100),
                      sized(new WeProgressBar(10, 10, "Done"), 100)})),
  }));

  page->add(new WeGroupLabel("Text fields and editors"));
  auto* focused = new WeTextField("Focused", state(QString("ᠰᠠᠢᠨ ᠪᠠᠢᠨ᠎ᠠ ᠤᠤ")), {});
  // Asks for the focused look directly. Real keyboard focus belongs to one widget at a time and
  // depends on the window being active, which a tool cannot count on.
  focused->setChromeFocused(true);
  auto* clear = new WeButton("Clear", WeButtonStyle{.compact = true});
  // The editor's minimum and maximum height are equal, which pins it at 90, and its text has eight
  // lines ending in a newline. That is more than fits, so there is something to scroll.
  page->add(card({
      new WeRow("Empty field", {}, sized(new WeTextField("Search phrases", state(QString()), {}), 260)),
      new WeRow("With accessory", {},
                sized(new WeTextField("", state(QString("ئۇيغۇرچە")), {.accessory = clear}), 260)),
      new WeRow("Focused", {}, sized(focused, 260)),
      new WeRow("Editor", {.caption = "Scrolls with the thin scroller"},
                sized(new WeTextEditor(
                          "Write here",
                          state(QString("Line of text that wraps at the editor's width.\n").repeated(8)),
                          {.minHeight = 90, .maxHeight = 90}),
                      260)),
      new WeRow(
          "Empty editor", {},
          sized(new WeTextEditor("Write here", state(QString()), {.minHeight = 60, .maxHeight = 60}), 260)),
  }));

  page->add(new WeGroupLabel("Tooltips"));
  // The same string has to go to the measurement and to the bubble, since the bubble's width is
  // worked out from the text beforehand.
  const QString tip = "A tooltip wraps at 260 points when its text is longer than that, as this one is.";
  page->add(card({
      new WeRow("Bubble", {.tip = "Info tip"},
                new WeTipBubble(tip, tipTextWidth(WeTipBubble::measuredWidth(tip)))),
      new WeRow("Info button", {}, new WeInfoTip("What this does", 12)),
  }));

  page->add(new WeGroupLabel("Dropdowns and action menus"));
  // The values are keys of the entries: 2 shows "Vertical" and, for the script below, 1 shows the
  // Mongolian label.
  auto selection = std::make_shared<WeState<int>>(2);
  auto script = std::make_shared<WeState<int>>(1);
  page->add(card({
      new WeRow(
          "Value picker", {},
          new WeDropdown<int>("Layout", {{1, "Horizontal"}, {2, "Vertical"}}, WeBinding<int>::to(selection))),
      new WeRow("Traditional Mongolian", {},
                new WeDropdown<int>("Script", {{1, "ᠮᠣᠩᠭᠣᠯ"}, {2, "Latin"}}, WeBinding<int>::to(script))),
      new WeRow("Action menu", {}, new WeActionDropdown("Backup", {}, {})),
      new WeRow("Open list", {.caption = "Checked, highlighted, a separator and a Mongolian row"},
                openList()),
  }));

  page->add(new WeGroupLabel("In-window sheets"));
  page->add(card({new WeRow("Confirmation", {}, sheetOver())}));

  page->add(new WeGroupLabel("Vertical Mongolian text"));
  // The paragraph gets 300 here, against 220 in renderParagraph(), so the two pictures show the
  // same text with different room.
  page->add(card({
      new WeRow("Column", {},
                side({new MongolVerticalText("ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ", 16, 200),
                      new MongolVerticalText("ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ ᠦᠨ ᠦᠰᠦᠭ", 16, 60)})),
      new WeRow("Paragraph", {.caption = "Columns left to right, a range selected"}, paragraph(300)),
  }));

  page->add(new WeGroupLabel("Sidebar and try-out card"));
  page->add(card({new WeRow("Sidebar", {}, sidebar()), new WeRow("Try-out", {}, tryout())}));
  return page;
}

// The size is printed before the file is written, so a line on the output does not prove that the
// image exists; the returned value does.
bool save(const QImage& image, const std::filesystem::path& file) {
  std::printf("%s\t%dx%d\n", file.filename().c_str(), image.width(), image.height());
  return image.save(QString::fromStdString(file.string()), "PNG");
}

bool render(const std::filesystem::path& file, const QPalette& appearance) {
  auto page = gallery();
  // Set before the page is shown, so that the child widgets inherit the palette before their first
  // paint.
  page->setPalette(appearance);
  // 800 is only a starting height for the first layout; the height of the content replaces it
  // below.
  page->resize(kWidth, 800);
  page->show();
  settle();
  // The page shows everything at once: as tall as its content.
  const int height = page->widget()->heightForWidth(kWidth);
  // The second resize leaves nothing to scroll to, and the event pass after it lets pending layout
  // work finish before the page is drawn.
  page->resize(kWidth, height);
  QApplication::processEvents();
  // grab() draws at the screen's pixel ratio, so the printed size can exceed the logical one: at a
  // ratio of 2 the page of 760 gives an image 1520 wide.
  return save(page->grab().toImage(), file);
}

// The paragraph on its own on a card, narrow enough to scroll.
bool renderParagraph(const std::filesystem::path& file, const QPalette& appearance) {
  // Unlike the page in render(), the card gets no explicit size: showing it lets its layout choose
  // one, so holder.size() is read only after show() and settle().
  WeCard holder;
  holder.setPalette(appearance);
  auto* inner = new QWidget;
  auto* margins = new QVBoxLayout(inner);
  margins->setContentsMargins(16, 12, 16, 12);
  margins->addWidget(paragraph(220));
  holder.add(inner);
  holder.show();
  settle();
  // The image has no alpha channel and starts uninitialised, so it is filled before anything is
  // drawn. It takes the logical size, whatever the screen's pixel ratio.
  QImage image(holder.size(), QImage::Format_RGB32);
  image.fill(resolved(kitPalette().contentBG, holder));
  // Passing DrawChildren alone leaves out the window background that render() paints by default,
  // which would cover the colour just filled in.
  holder.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return save(image, file);
}

}  // namespace

int main(int argc, char** argv) {
  // Qt removes the arguments it knows from argc and argv, so this comes before the folder is read:
  // with "-platform offscreen out", argc falls from 4 to 2.
  QApplication application(argc, argv);
  const auto start = tolv::platform::startOutputFolderTool(argc, argv);
  // The result holds either an exit status, which ends the program here, or the output folder,
  // which is read below.
  if (const int* status = std::get_if<int>(&start)) return *status;
  const auto& folder = std::get<std::filesystem::path>(start);
  // Registered before the first page is built, so that text is measured and drawn with the bundled
  // fonts.
  FontProvider::shared().registerBundledFonts();
  const auto theme = tolv::core::ImeSettings::shared()->get(tolv::core::ImeSettings::Key::appTheme);
  // The copy into a std::string gives printf the terminated text that %s needs; it lives until the
  // call has returned.
  std::printf("theme\t%s\n", std::string(tolv::core::rawValue(theme)).c_str());
  // From this one button colour Qt works out the other roles, text included: 0xEC (236) is bright
  // and gets black text, 0x1E (30) is dark and gets white.
  const QPalette light(QColor(0xEC, 0xEC, 0xEC));
  const QPalette dark(QColor(0x1E, 0x1E, 0x1E));
  // The chain stops at the first image that fails: later ones are not tried, and those already
  // written stay in the folder.
  if (!render(folder / "controls-light.png", light) || !render(folder / "controls-dark.png", dark) ||
      !renderParagraph(folder / "mongolian-paragraph-light.png", light) ||
      !renderParagraph(folder / "mongolian-paragraph-dark.png", dark)) {
    std::fprintf(stderr, "cannot write the images into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
