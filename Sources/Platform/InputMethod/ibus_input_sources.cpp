/*
 * Writes a bundle's IBus component file, arranges for the daemon to find it, and answers which of
 * its engines are enabled and selected. list() reads back the file that registerBundle() writes,
 * so it is empty until that file exists. The enabled state comes from the desktop's list and the
 * selected one from the daemon, both looked up anew on each call. Actions report errno-style
 * numbers, 0 for success, while the lookups answer with an empty value when something is
 * unavailable.
 */
#include "Platform/InputMethod/ibus_input_sources.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include <gio/gio.h>
#include <ibus.h>

#include "Platform/InputMethod/ibus_enabled_engines.h"
#include "Platform/file_writing.h"
#include "Platform/folders.h"

namespace tolv::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSystemComponentFolder = "/usr/share/ibus/component";
// The daemon's name on the session bus.
constexpr const char* kIBusBusName = "org.freedesktop.IBus";
// Limits the wait in daemonProcess(): a reply that takes longer than two seconds counts as no
// daemon.
constexpr int kBusCallTimeoutMs = 2000;
// Status of a list the desktop does not have.
constexpr int kNoSettings = ENOTSUP;

// Drops one reference and does not destroy the object outright, so a shared object such as the
// session bus connection lives on while others hold it.
struct GObjectDeleter {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <class T>
using GObjectPointer = std::unique_ptr<T, GObjectDeleter>;

// A desktop without a list reads as an empty one, so list() shows its engines as not enabled
// instead of failing.
std::vector<std::string> enabledEngines() {
  const auto engines = IBusEnabledEngines::ofDesktop();
  return engines ? engines->names() : std::vector<std::string>();
}

// The daemon of the session, when one answers.
GObjectPointer<IBusBus> connectedBus() {
  ibus_init();
  GObjectPointer<IBusBus> bus(ibus_bus_new());
  // A bus object exists even when no daemon runs, so the connection needs its own test.
  if (!bus || !ibus_bus_is_connected(bus.get())) return nullptr;
  return bus;
}

std::optional<std::string> globalEngine() {
  const auto bus = connectedBus();
  if (!bus) return std::nullopt;
  IBusEngineDesc* engine = ibus_bus_get_global_engine(bus.get());
  if (engine == nullptr) return std::nullopt;
  // The string belongs to the description, so it is copied before the unref.
  std::string name = ibus_engine_desc_get_name(engine);
  g_object_unref(engine);
  return name;
}

struct ComponentEngine {
  std::string name;
  std::string longName;
};

std::vector<ComponentEngine> componentEngines(const fs::path& file) {
  std::vector<ComponentEngine> engines;
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return engines;
  ibus_init();
  GObjectPointer<IBusComponent> component(ibus_component_new_from_file(file.c_str()));
  if (!component) return engines;
  GList* list = ibus_component_get_engines(component.get());
  for (GList* item = list; item != nullptr; item = item->next) {
    auto* engine = IBUS_ENGINE_DESC(item->data);
    engines.push_back({ibus_engine_desc_get_name(engine), ibus_engine_desc_get_longname(engine)});
  }
  // Frees the list nodes alone: the engines still belong to `component`, and their names were
  // copied above.
  g_list_free(list);
  return engines;
}

int statusOf(const std::error_code& error) { return error ? (error.value() != 0 ? error.value() : EIO) : 0; }

// The process that owns IBus's name on the session bus, when one does.
std::optional<pid_t> daemonProcess() {
  GObjectPointer<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return std::nullopt;
  // The bus knows the process behind each name. When nobody owns the name the call fails, and the
  // null reply becomes nullopt.
  GVariant* reply = g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "GetConnectionUnixProcessID", g_variant_new("(s)", kIBusBusName), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, kBusCallTimeoutMs, nullptr, nullptr);
  if (reply == nullptr) return std::nullopt;
  guint32 pid = 0;
  g_variant_get(reply, "(u)", &pid);
  g_variant_unref(reply);
  return static_cast<pid_t>(pid);
}

// The component folders the session's daemon reads when it starts again: a
// restart keeps its environment, so its IBUS_COMPONENT_PATH, or IBus's
// system folder without one. None when no daemon of this user runs or its
// environment cannot be read.
std::optional<std::vector<fs::path>> daemonComponentFolders() {
  const auto pid = daemonProcess();
  if (!pid) return std::nullopt;
  const fs::path process = fs::path("/proc") / std::to_string(*pid);
  struct stat owner {};
  // The owner of a /proc entry is the user the process runs as, so another user's daemon is ruled
  // out here.
  if (::stat(process.c_str(), &owner) != 0 || owner.st_uid != ::getuid()) return std::nullopt;
  std::ifstream environ(process / "environ", std::ios::binary);
  if (!environ) return std::nullopt;
  std::optional<std::string> componentPath;
  constexpr std::string_view kVariable = "IBUS_COMPONENT_PATH=";
  // Entries in environ end with a NUL byte, so a value that contains newlines stays whole.
  for (std::string entry; std::getline(environ, entry, '\0');) {
    if (entry.starts_with(kVariable)) componentPath = entry.substr(kVariable.size());
  }
  if (!componentPath) return std::vector<fs::path>{fs::path(kSystemComponentFolder)};
  std::vector<fs::path> folders;
  std::string_view rest = *componentPath;
  // Splits at colons and keeps the absolute parts: "/a:rel::/b" gives /a and /b. A variable that
  // is set but names no absolute folder gives an empty list, not the system folder.
  while (!rest.empty()) {
    const auto end = rest.find(':');
    if (const fs::path folder(rest.substr(0, end)); folder.is_absolute()) folders.push_back(folder);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return folders;
}

}  // namespace

IBusInputSources::Files IBusInputSources::userFiles() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored in favour of .config in the home folder.
  const fs::path configHome =
      config != nullptr && config[0] == '/' ? fs::path(config) : Folders::home() / ".config";
  return {Folders::applicationSupport() / "ibus-component",
          configHome / "environment.d" / "60-tolvtype-ibus.conf"};
}

IBusInputSources::IBusInputSources(Files files, std::string bundleID,
                                   std::function<std::string(const fs::path&)> componentXml)
    : files_(std::move(files)), bundleID_(std::move(bundleID)), componentXml_(std::move(componentXml)) {}

fs::path IBusInputSources::componentFile() const { return files_.componentFolder / (bundleID_ + ".xml"); }

std::vector<InputSource> IBusInputSources::list(std::string_view value, bool byBundle,
                                                bool includeInstalled) {
  std::vector<InputSource> sources;
  const auto preloaded = enabledEngines();
  const auto selected = globalEngine();
  for (const auto& engine : componentEngines(componentFile())) {
    // By bundle, the test has the same outcome for every engine: all pass or none does. Otherwise
    // `value` is one engine's name.
    if ((byBundle ? bundleID_ : engine.name) != value) continue;
    const bool enabled = std::ranges::find(preloaded, engine.name) != preloaded.end();
    if (!enabled && !includeInstalled) continue;
    // With no daemon `selected` is empty and equals no name, so no source shows as selected.
    sources.push_back(
        {engine.name, bundleID_, engine.longName, enabled, true, enabled, selected == engine.name});
  }
  return sources;
}

int IBusInputSources::registerBundle(const fs::path& bundleURL) {
  std::error_code error;
  fs::create_directories(files_.componentFolder, error);
  if (error) return statusOf(error);
  const auto xml = componentXml_(bundleURL);
  // The component file is in place before the environment file names its folder; a failure at any
  // step returns at once and leaves `readAtRestart_` as it was.
  if (!writeFileAtomically(componentFile(), xml, &error)) return statusOf(error);
  fs::create_directories(files_.environmentFile.parent_path(), error);
  if (error) return statusOf(error);
  // The system folder has to be listed too, because a set variable takes the place of the default.
  // A component folder /home/u/c gives "IBUS_COMPONENT_PATH=/home/u/c:/usr/share/ibus/component".
  const std::string environment = "IBUS_COMPONENT_PATH=" + files_.componentFolder.string() + ":" +
                                  std::string(kSystemComponentFolder) + "\n";
  if (!writeFileAtomically(files_.environmentFile, environment, &error)) return statusOf(error);
  // Finding no place for the running daemon does not fail the registration: the status is still 0
  // and the location stays empty.
  readAtRestart_ = placeForRunningDaemon(xml);
  return 0;
}

std::optional<fs::path> IBusInputSources::placeForRunningDaemon(const std::string& xml) const {
  const auto folders = daemonComponentFolders();
  // The next daemon starts with the session's environment, which names the
  // user's folder from the next log-in on.
  if (!folders) return componentFile();
  // The whole list is searched for the bundle's own folder before anything is written, so no copy
  // lands in an earlier folder when the daemon already reads the original. Both sides are
  // standardised so that different spellings of one path match.
  const auto own = Folders::standardised(files_.componentFolder);
  for (const auto& folder : *folders) {
    if (Folders::standardised(folder) == own) return componentFile();
  }
  for (const auto& folder : *folders) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) continue;
    const auto file = folder / componentFile().filename();
    // The first existing folder that accepts the write wins; a refusal, as for a system folder
    // without write permission, just moves on to the next.
    if (writeFileAtomically(file, xml, &error)) return file;
  }
  return std::nullopt;
}

std::optional<fs::path> IBusInputSources::registrationReadAtRestart() const { return readAtRestart_; }

int IBusInputSources::enable(std::string_view id) {
  const auto engines = IBusEnabledEngines::ofDesktop();
  return engines ? engines->add(id) : kNoSettings;
}

int IBusInputSources::disable(std::string_view id) {
  const auto engines = IBusEnabledEngines::ofDesktop();
  return engines ? engines->remove(id) : kNoSettings;
}

int IBusInputSources::select(std::string_view id) {
  const auto bus = connectedBus();
  if (!bus) return ENOTCONN;
  // The temporary string supplies the terminating NUL that a string_view does not promise.
  return ibus_bus_set_global_engine(bus.get(), std::string(id).c_str()) ? 0 : EINVAL;
}

}  // namespace tolv::platform
