/*
 * Forwards changes of IBus's preload-engines setting to a callback. The signal carries a plain
 * pointer to the heap-held Watch, so the destructor disconnects it before the Watch is freed.
 */
#include "Platform/InputMethod/ibus_enabled_sources_observer.h"

#include <utility>

#include <gio/gio.h>

namespace tolv::platform {
namespace {

constexpr const char* kGeneralSchema = "org.freedesktop.ibus.general";
constexpr const char* kPreloadEngines = "preload-engines";

}  // namespace

struct IBusEnabledSourcesObserver::Watch {
  std::function<void()> changed;
  GSettings* settings = nullptr;
  gulong handler = 0;

  static void onChanged(GSettings*, gchar*, gpointer watch) { static_cast<Watch*>(watch)->changed(); }
};

IBusEnabledSourcesObserver::IBusEnabledSourcesObserver(std::function<void()> changed)
    : watch_(std::make_unique<Watch>()) {
  watch_->changed = std::move(changed);
  // g_settings_new ends the process when a schema is not installed, so its presence is looked up
  // first.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema =
      source != nullptr ? g_settings_schema_source_lookup(source, kGeneralSchema, TRUE) : nullptr;
  if (schema == nullptr) return;
  g_settings_schema_unref(schema);
  watch_->settings = g_settings_new(kGeneralSchema);
  watch_->handler = g_signal_connect(watch_->settings, "changed::preload-engines",
                                     G_CALLBACK(&Watch::onChanged), watch_.get());
  // Settings report changes only of a key read while someone listens.
  GVariant* value = g_settings_get_value(watch_->settings, kPreloadEngines);
  g_variant_unref(value);
}

IBusEnabledSourcesObserver::~IBusEnabledSourcesObserver() {
  if (watch_->settings == nullptr) return;
  // Disconnecting comes first because dropping this reference need not destroy the settings
  // object, and a handler left behind would call into a freed Watch.
  g_signal_handler_disconnect(watch_->settings, watch_->handler);
  g_object_unref(watch_->settings);
}

}  // namespace tolv::platform
