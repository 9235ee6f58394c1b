#include "Platform/InputMethod/ibus/ibus_enabled_sources_observer.h"

#include <cstdlib>

#include <gio/gio.h>
#include <gtest/gtest.h>

namespace tolv::platform {
namespace {

// IBus's settings in memory: another settings object of this process writes
// the preloaded engines, as the installer or the desktop's panel would.
void setPreloadedEngines(const char* const* names) {
  GSettings* settings = g_settings_new("org.freedesktop.ibus.general");
  g_settings_set_strv(settings, "preload-engines", names);
  g_settings_sync();
  g_object_unref(settings);
}

// Runs the main context until nothing is left to dispatch.
void drainMainContext() {
  for (int turn = 0; turn < 1000 && g_main_context_iteration(nullptr, FALSE); ++turn) {
  }
}

TEST(IBusEnabledSourcesObserver, ReportsEachChangeOfThePreloadedEnginesUntilDestroyed) {
  setenv("GSETTINGS_BACKEND", "memory", 1);
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema =
      source != nullptr ? g_settings_schema_source_lookup(source, "org.freedesktop.ibus.general", TRUE) : nullptr;
  if (schema == nullptr) GTEST_SKIP() << "IBus's settings schema is not installed";
  g_settings_schema_unref(schema);

  int changes = 0;
  {
    IBusEnabledSourcesObserver observer([&] { ++changes; });
    const char* const enabled[] = {"xkb:us::eng", "cn.sarvelun.inputmethod.TolvType", nullptr};
    setPreloadedEngines(enabled);
    drainMainContext();
    EXPECT_EQ(changes, 1);

    const char* const disabled[] = {"xkb:us::eng", nullptr};
    setPreloadedEngines(disabled);
    drainMainContext();
    EXPECT_EQ(changes, 2);
  }
  const char* const again[] = {"cn.sarvelun.inputmethod.TolvType", nullptr};
  setPreloadedEngines(again);
  drainMainContext();
  EXPECT_EQ(changes, 2) << "no report after the observer is gone";
}

}  // namespace
}  // namespace tolv::platform
