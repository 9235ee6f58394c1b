/*
 * Publishes a small object under the name org.gnome.Shell and checks that GnomeShellVersion takes
 * up its version, drops it when the name goes and takes up the next one. Both sides share this
 * thread's GLib main context, so the version changes only while runUntil turns that context. The
 * test needs a session bus on which nobody else owns the name.
 */
#include "Platform/InputMethod/ibus/gnome_shell_version.h"

#include <functional>
#include <string>

#include <gio/gio.h>
#include <gtest/gtest.h>

namespace tolv::platform {
namespace {

constexpr const char* kShellInterface = R"(<node>
  <interface name="org.gnome.Shell">
    <property name="ShellVersion" type="s" access="read"/>
  </interface>
</node>)";

// A shell on the test's own session bus that names itself `version`, until
// destroyed.
class FakeShell {
 public:
  explicit FakeShell(std::string version) : version_(std::move(version)) {
    connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    node_ = g_dbus_node_info_new_for_xml(kShellInterface, nullptr);
    static const GDBusInterfaceVTable vtable{nullptr, &FakeShell::property, nullptr, {}};
    // Registered before the name is asked for, so that whoever sees the name appear can read the
    // property at once.
    object_ = g_dbus_connection_register_object(connection_, "/org/gnome/Shell", node_->interfaces[0],
                                                &vtable, this, nullptr, nullptr);
    name_ = g_bus_own_name_on_connection(connection_, "org.gnome.Shell", G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
                                         nullptr, nullptr, nullptr);
  }
  ~FakeShell() {
    g_bus_unown_name(name_);
    g_dbus_connection_unregister_object(connection_, object_);
    g_dbus_node_info_unref(node_);
    g_object_unref(connection_);
  }
  // GLib holds `this` as the getter's user data, and a copy would release the same name, object
  // and references a second time.
  FakeShell(const FakeShell&) = delete;
  FakeShell& operator=(const FakeShell&) = delete;

 private:
  static GVariant* property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                            GError**, gpointer self) {
    return g_variant_new_string(static_cast<FakeShell*>(self)->version_.c_str());
  }

  std::string version_;
  GDBusConnection* connection_ = nullptr;
  GDBusNodeInfo* node_ = nullptr;
  guint object_ = 0;
  guint name_ = 0;
};

// Runs the main context until `done` holds, five seconds at most.
bool runUntil(const std::function<bool()>& done) {
  bool late = false;
  // Also wakes the blocking iteration below, which could otherwise wait without end on a quiet
  // bus.
  const guint timer = g_timeout_add_seconds(
      5,
      +[](gpointer late) {
        *static_cast<bool*>(late) = true;
        return G_SOURCE_REMOVE;
      },
      &late);
  while (!done() && !late) g_main_context_iteration(nullptr, TRUE);
  // A timer that has fired has already removed itself, and GLib logs a critical message when asked
  // to remove a source that is gone.
  if (!late) g_source_remove(timer);
  return done();
}

TEST(GnomeShellVersion, FollowsTheShellOnTheSessionBusAsItComesAndGoes) {
  GnomeShellVersion shell;
  EXPECT_EQ(shell.version(), "") << "no shell yet";
  {
    FakeShell running("43.9");
    EXPECT_TRUE(runUntil([&] { return shell.version() == "43.9"; })) << shell.version();
  }
  EXPECT_TRUE(runUntil([&] { return shell.version().empty(); })) << "gone, but still " << shell.version();
  FakeShell next("47.1");
  EXPECT_TRUE(runUntil([&] { return shell.version() == "47.1"; })) << shell.version();
}

}  // namespace
}  // namespace tolv::platform
