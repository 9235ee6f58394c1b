#include "TolvType/Controller/qt_wayland_input.h"

#include <gtest/gtest.h>

namespace tolv::app::QtWaylandInput {
namespace {

// A Qt program types through QT_IM_MODULE's module, else through a text
// input the compositor offers and the installed Qt speaks: GNOME's offers
// only version 3, which Qt takes from 6.8 on, KWin's version 2 as well.
TEST(QtWaylandInput, WarnsWhereAQtProgramWouldGetNoInputMethod) {
  const std::vector<std::string> gnome{"zwp_text_input_manager_v3"};
  const std::vector<std::string> kwin{"zwp_text_input_manager_v2", "zwp_text_input_manager_v3"};
  struct Case {
    const char* name;
    Session session;
    bool warns;
  };
  const Case cases[] = {
      {"GNOME with Qt 6.4", {true, "", gnome, 6, 4}, true},
      {"GNOME with Qt 6.8", {true, "", gnome, 6, 8}, false},
      {"GNOME with the module named", {true, "ibus", gnome, 6, 4}, false},
      {"KWin", {true, "", kwin, 6, 4}, false},
      {"a compositor without text input", {true, "", std::vector<std::string>{}, 6, 4}, true},
      {"a compositor that did not answer", {true, "", std::nullopt, 6, 4}, false},
      {"X11", {false, "", std::nullopt, 6, 4}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto line = warning(c.session, "ibus");
    ASSERT_EQ(line.has_value(), c.warns);
    if (line) {
      EXPECT_TRUE(line->starts_with("  △ Qt 程序在本 Wayland 会话中得不到输入法")) << *line;
      EXPECT_NE(line->find("QT_IM_MODULE=ibus，"), std::string::npos) << *line;
    }
  }
  EXPECT_NE(warning({true, "", gnome, 6, 4}, "fcitx")->find("QT_IM_MODULE=fcitx，"), std::string::npos);
}

}  // namespace
}  // namespace tolv::app::QtWaylandInput
