/*
 * Checks for which fcitx5 versions a separator needs a text of its own, including strings that are
 * no three-part version.
 */
#include "Platform/InputMethod/fcitx5/addon/service_menu.h"

#include <gtest/gtest.h>

namespace tolv::fcitx5addon {
namespace {

TEST(ServiceMenu, DrawsASeparatorAsARuleOnlyWhereTheTrayShowsItAsText) {
  struct Case {
    const char* version;
    bool rule;
  };
  const Case cases[] = {
      {"5.0.21", true}, {"5.0.9", true}, {"4.9.99", true},    {"5.0.22", false}, {"5.1.0", false},
      {"6.0.0", false}, {"5.0", false},  {"5.0.21.1", false}, {"", false},       {"5.0.x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    const auto title = ServiceMenu::separatorTitle(c.version);
    EXPECT_EQ(!title.empty(), c.rule);
    if (c.rule) {
      // find_first_not_of compares bytes, so this rejects any byte that is not part of the UTF-8
      // form of "─".
      EXPECT_EQ(title.find_first_not_of("─"), std::string::npos) << title;
    }
  }
}

}  // namespace
}  // namespace tolv::fcitx5addon
