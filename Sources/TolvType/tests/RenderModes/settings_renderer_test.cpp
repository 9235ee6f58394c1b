#include <gtest/gtest.h>

#include "TolvType/RenderModes/settings_renderer.h"

namespace tolv::app {
namespace {

TEST(SettingsRendererWindowHeight, TakesAPositiveDecimalNumberElseTheUsualHeight) {
  struct Case {
    const char* value;
    int height;
  };
  const Case cases[] = {
      {nullptr, 720},
      {"900", 900},
      {"900.6", 901},
      {"1e3", 1000},
      {"abc", 720},
      {"", 720},
      {"900px", 720},
      {" 900", 720},
      {"0", 720},
      {"-300", 720},
      // Beyond what a widget or an int holds, and no size at all.
      {"inf", 720},
      {"nan", 720},
      {"1e300", 720},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    EXPECT_EQ(SettingsRenderer::windowHeight(c.value), c.height);
  }
}

}  // namespace
}  // namespace tolv::app
