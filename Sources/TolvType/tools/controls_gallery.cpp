// Renders every control of the kit, in the light and in the dark appearance
// of the current app theme, into PNG files for review:
//
//   tolv_controls_gallery OUTPUT_FOLDER
//
// writes OUTPUT_FOLDER/controls-light.png and OUTPUT_FOLDER/controls-dark.png
// and prints the theme and the size of each image. Runs on any Qt platform,
// the offscreen one included; the bundle comes from TOLV_BUNDLE, from around
// the program or, run from the build tree, from that build (status 1 without
// one).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>

#include "Platform/tool_bundle.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Fonts/font_provider.h"
#include "TolvType/Settings/WeControls/key_chip.h"
#include "TolvType/Settings/WeControls/kit_symbols.h"
#include "TolvType/Settings/WeControls/tip_placement.h"
#include "TolvType/Settings/WeControls/we_button.h"
#include "TolvType/Settings/WeControls/we_card.h"
#include "TolvType/Settings/WeControls/we_check_box.h"
#include "TolvType/Settings/WeControls/we_divider.h"
#include "TolvType/Settings/WeControls/we_group_label.h"
#include "TolvType/Settings/WeControls/we_info_tip.h"
#include "TolvType/Settings/WeControls/we_page.h"
#include "TolvType/Settings/WeControls/we_progress_bar.h"
#include "TolvType/Settings/WeControls/we_quantity_control.h"
#include "TolvType/Settings/WeControls/we_row.h"
#include "TolvType/Settings/WeControls/we_segmented.h"
#include "TolvType/Settings/WeControls/we_slider.h"
#include "TolvType/Settings/WeControls/we_spinner.h"
#include "TolvType/Settings/WeControls/we_switch.h"
#include "TolvType/Settings/WeControls/we_symbol.h"
#include "TolvType/Settings/WeControls/we_text_editor.h"
#include "TolvType/Settings/WeControls/we_text_field.h"
#include "TolvType/Settings/WeControls/we_tip_bubble.h"

namespace {

using namespace tolv::app;

constexpr int kWidth = 760;

template <class T>
WeBinding<T> state(T value) {
  return WeBinding<T>::to(std::make_shared<WeState<T>>(std::move(value)));
}

// Lays several controls side by side, as one row's trailing view.
QWidget* side(std::initializer_list<QWidget*> widgets) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  for (QWidget* widget : widgets) row->addWidget(widget);
  return box;
}

// Every symbol of the kit, as a row shows its icon.
QWidget* symbols() {
  auto* strip = new QWidget;
  auto* layout = new QHBoxLayout(strip);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  for (const QString& name : kitSymbolNames())
    layout->addWidget(new WeSymbol(name, 15, &ZaRI::ShellPalette::textPrimary));
  return strip;
}

QWidget* sized(QWidget* widget, int width) {
  widget->setFixedWidth(width);
  return widget;
}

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

std::unique_ptr<WePage> gallery() {
  auto page = std::make_unique<WePage>("Controls");

  page->add(
      new WeGroupLabel("Toggles, buttons and key chips", "Switches, check boxes and buttons of every look"));
  page->add(card({
      new WeRow("Switch", {.caption = "On and off"},
                side({new WeSwitch("", state(true)), new WeSwitch("", state(false))})),
      new WeRow(
          "Check boxes", {.icon = "keyboard"},
          side({new WeCheckBox("Shift", state(true), true), new WeCheckBox("Caps Lock", state(false), true),
                new WeCheckBox("", state(true), false)})),
      new WeRow("Buttons", {.tip = "Standard, compact and primary"},
                side({new WeButton("Export", WeButtonStyle{}),
                      new WeButton("Clear", WeButtonStyle{.compact = true}),
                      new WeButton("Save", WePrimaryButtonStyle{})})),
      new WeRow("Key chips", {}, side({new KeyChip("⌃ Space"), new KeyChip("⇧"), new KeyChip("⌘ ⌥ K")})),
      new WeRow("Row icons", {.icon = "flame"}, symbols()),
  }));

  page->add(new WeGroupLabel("Segmented controls"));
  page->add(card({
      new WeRow("Tabs", {},
                new WeSegmented<int>({{0, "Phrases"}, {1, "Clipboard"}, {2, "History"}}, state(0))),
      new WeRow("Compact", {},
                new WeInlineSegmented<int>({{0, "Row"}, {1, "Column"}, {2, "ᠮᠣᠩᠭᠣᠯ"}}, state(1))),
  }));

  page->add(new WeGroupLabel("Sliders"));
  auto* rtl = new WeSlider(state<std::int64_t>(3), 0, 10, "", true);
  rtl->setLayoutDirection(Qt::RightToLeft);
  auto* disabled = new WeSlider(state<std::int64_t>(6), 0, 10, "Disabled", false);
  disabled->setEnabled(false);
  page->add(card({
      new WeRow("Steps", {.caption = "Eleven dots, four reached"},
                sized(new WeSlider(state<std::int64_t>(3), 0, 10, "", true), 220)),
      new WeRow("Right to left", {}, sized(rtl, 220)),
      new WeRow("Disabled", {}, sized(disabled, 220)),
  }));

  page->add(new WeGroupLabel("Quantity, spinners and progress"));
  auto* spinnerSmall = new WeSpinner(12, QColor(0x2E, 0x6B, 0xE6), "Loading");
  auto* spinnerLarge = new WeSpinner(24, QColor(0x87, 0x8D, 0x98), "");
  for (auto* spinner : {spinnerSmall, spinnerLarge}) spinner->setClock([] { return 0.3; });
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
  focused->setChromeFocused(true);
  auto* clear = new WeButton("Clear", WeButtonStyle{.compact = true});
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
  const QString tip = "A tooltip wraps at 260 points when its text is longer than that, as this one is.";
  page->add(card({
      new WeRow("Bubble", {.tip = "Info tip"},
                new WeTipBubble(tip, tipTextWidth(WeTipBubble::measuredWidth(tip)))),
      new WeRow("Info button", {}, new WeInfoTip("What this does", 12)),
  }));
  return page;
}

bool render(const std::filesystem::path& file, const QPalette& appearance) {
  auto page = gallery();
  page->setPalette(appearance);
  page->resize(kWidth, 800);
  page->show();
  QApplication::processEvents();
  // The page shows everything at once: as tall as its content.
  const int height = page->widget()->heightForWidth(kWidth);
  page->resize(kWidth, height);
  QApplication::processEvents();
  const QImage image = page->grab().toImage();
  std::printf("%s\t%dx%d\n", file.filename().c_str(), image.width(), image.height());
  return image.save(QString::fromStdString(file.string()), "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  if (!tolv::platform::installToolBundle(argv[0])) return 1;
  const std::filesystem::path folder(argv[1]);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), error.message().c_str());
    return 1;
  }
  FontProvider::shared().registerBundledFonts();
  const auto theme = tolv::core::ImeSettings::shared()->get(tolv::core::ImeSettings::Key::appTheme);
  std::printf("theme\t%s\n", std::string(tolv::core::rawValue(theme)).c_str());
  if (!render(folder / "controls-light.png", QPalette(QColor(0xEC, 0xEC, 0xEC))) ||
      !render(folder / "controls-dark.png", QPalette(QColor(0x1E, 0x1E, 0x1E)))) {
    std::fprintf(stderr, "cannot write the images into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
