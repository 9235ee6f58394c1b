/*
 * Listens on the GSettings key that holds the desktop's enabled engines and runs the callback at
 * each change signal. The signal carries a raw pointer to the heap-allocated Watch, which must
 * therefore outlive the connection.
 */
#include "Platform/InputMethod/ibus/ibus_enabled_sources_observer.h"

#include <utility>

#include <string>

#include <gio/gio.h>

#include "Platform/InputMethod/ibus/ibus_enabled_engines.h"

namespace tolv::platform {

struct IBusEnabledSourcesObserver::Watch {
  std::function<void()> changed;
  GSettings* settings = nullptr;
  gulong handler = 0;

  static void onChanged(GSettings*, gchar*, gpointer watch) { static_cast<Watch*>(watch)->changed(); }
};

IBusEnabledSourcesObserver::IBusEnabledSourcesObserver(std::function<void()> changed)
    : watch_(std::make_unique<Watch>()) {
  watch_->changed = std::move(changed);
  const auto engines = IBusEnabledEngines::ofDesktop();
  if (!engines) return;
  watch_->settings = g_settings_new(engines->schema());
  // The key as the signal's detail keeps changes to the schema's other keys from running the
  // callback.
  watch_->handler = g_signal_connect(watch_->settings, ("changed::" + std::string(engines->key())).c_str(),
                                     G_CALLBACK(&Watch::onChanged), watch_.get());
  // Settings report changes only of a key read while someone listens.
  GVariant* value = g_settings_get_value(watch_->settings, engines->key());
  g_variant_unref(value);
}

IBusEnabledSourcesObserver::~IBusEnabledSourcesObserver() {
  // Without a list for this desktop the constructor returned early and nothing was connected.
  if (watch_->settings == nullptr) return;
  // Disconnect before the unref: another holder's reference could keep the settings alive and
  // emitting.
  g_signal_handler_disconnect(watch_->settings, watch_->handler);
  g_object_unref(watch_->settings);
}

}  // namespace tolv::platform
