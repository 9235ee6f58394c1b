/*
 * Follows the owner of the shell's bus name and keeps the version it reports. An owner appearing
 * starts an asynchronous property read, whose answer fills the version; until then, and after the
 * owner vanishes, the version is empty. The callbacks share one Watch through a raw pointer, so a
 * pending question has to be cancelled before the Watch goes.
 */
#include "Platform/InputMethod/ibus/gnome_shell_version.h"

#include <gio/gio.h>

namespace tolv::platform {

struct GnomeShellVersion::Watch {
  guint watch = 0;
  // The question to the shell that has the name now, cancelled when it
  // goes or the watch does.
  GCancellable* asking = nullptr;
  std::string version;

  void stopAsking() {
    if (asking == nullptr) return;
    g_cancellable_cancel(asking);
    g_clear_object(&asking);
  }

  static void onAppeared(GDBusConnection* connection, const gchar*, const gchar* owner, gpointer data) {
    auto* self = static_cast<Watch*>(data);
    self->stopAsking();
    self->version.clear();
    self->asking = g_cancellable_new();
    // Addressed to the unique name `owner`, so that the answer can only come from the shell that
    // just appeared.
    g_dbus_connection_call(connection, owner, "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", "org.gnome.Shell", "ShellVersion"), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, self->asking, &Watch::onAnswer, self);
  }
  static void onVanished(GDBusConnection*, const gchar*, gpointer data) {
    auto* self = static_cast<Watch*>(data);
    self->stopAsking();
    self->version.clear();
  }
  static void onAnswer(GObject* connection, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
    // A cancelled call still ends here, possibly after the Watch was destroyed, so `data` must
    // stay untouched on this path.
    if (reply == nullptr) {
      // Cancelled: the watch or that shell is gone. Otherwise the shell
      // names no version, which leaves it unknown.
      g_error_free(error);
      return;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    // The reply type only promises a variant, which may hold something other than a string.
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
      static_cast<Watch*>(data)->version = g_variant_get_string(value, nullptr);
    g_variant_unref(value);
    g_variant_unref(reply);
  }
};

GnomeShellVersion::GnomeShellVersion() : watch_(std::make_unique<Watch>()) {
  watch_->watch = g_bus_watch_name(G_BUS_TYPE_SESSION, "org.gnome.Shell", G_BUS_NAME_WATCHER_FLAGS_NONE,
                                   &Watch::onAppeared, &Watch::onVanished, watch_.get(), nullptr);
}

GnomeShellVersion::~GnomeShellVersion() {
  // Unwatching first keeps a new question from starting after the pending one is cancelled.
  g_bus_unwatch_name(watch_->watch);
  watch_->stopAsking();
}

const std::string& GnomeShellVersion::version() const { return watch_->version; }

}  // namespace tolv::platform
