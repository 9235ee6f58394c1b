/*
 * Keeps the name of the daemon's global engine and runs the callback after each report. A
 * connection starts an asynchronous query; its answer, later change signals and a disconnect all
 * go through Watch::report, which stores the name before it notifies. Query and signals carry a
 * raw pointer to the Watch, so the destructor has to end both.
 */
#include "Platform/InputMethod/ibus/ibus_global_engine_observer.h"

#include <utility>

#include <ibus.h>

namespace tolv::platform {

struct IBusGlobalEngineObserver::Watch {
  std::function<void()> changed;
  IBusBus* bus = nullptr;
  GCancellable* cancellable = g_cancellable_new();
  std::optional<std::string> engine;

  void report(const gchar* name) {
    // Null and the empty name both become none, so a stored name is never empty.
    engine = name != nullptr && *name != '\0' ? std::optional<std::string>(name) : std::nullopt;
    changed();
  }

  static void onConnected(IBusBus* bus, gpointer data) {
    ibus_bus_get_global_engine_async(bus, -1, static_cast<Watch*>(data)->cancellable, &Watch::onAnswer, data);
  }
  static void onAnswer(GObject* bus, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    IBusEngineDesc* found = ibus_bus_get_global_engine_async_finish(IBUS_BUS(bus), result, &error);
    // A cancelled query still calls back, perhaps after the Watch is freed, so data stays
    // untouched until this check has passed.
    if (error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      g_error_free(error);
      return;  // the watch is gone
    }
    // Any other failure leaves found null and is reported as no engine.
    if (error != nullptr) g_error_free(error);
    // The name belongs to the description, so report copies it before the unref below.
    static_cast<Watch*>(data)->report(found != nullptr ? ibus_engine_desc_get_name(found) : nullptr);
    if (found != nullptr) g_object_unref(found);
  }
  static void onChanged(IBusBus*, gchar* name, gpointer data) { static_cast<Watch*>(data)->report(name); }
  static void onDisconnected(IBusBus*, gpointer data) { static_cast<Watch*>(data)->report(nullptr); }
};

IBusGlobalEngineObserver::IBusGlobalEngineObserver(std::function<void()> changed)
    : watch_(std::make_unique<Watch>()) {
  watch_->changed = std::move(changed);
  ibus_init();
  watch_->bus = ibus_bus_new_async();
  if (watch_->bus == nullptr) return;
  // The bus asks the daemon for the signal again whenever it reconnects.
  ibus_bus_set_watch_ibus_signal(watch_->bus, TRUE);
  g_signal_connect(watch_->bus, "connected", G_CALLBACK(&Watch::onConnected), watch_.get());
  g_signal_connect(watch_->bus, "disconnected", G_CALLBACK(&Watch::onDisconnected), watch_.get());
  g_signal_connect(watch_->bus, "global-engine-changed", G_CALLBACK(&Watch::onChanged), watch_.get());
}

IBusGlobalEngineObserver::~IBusGlobalEngineObserver() {
  g_cancellable_cancel(watch_->cancellable);
  if (watch_->bus != nullptr) {
    // The handlers were all connected with the Watch as their data, so this one call removes them.
    g_signal_handlers_disconnect_by_data(watch_->bus, watch_.get());
    g_object_unref(watch_->bus);
  }
  g_object_unref(watch_->cancellable);
}

const std::optional<std::string>& IBusGlobalEngineObserver::engine() const { return watch_->engine; }

}  // namespace tolv::platform
