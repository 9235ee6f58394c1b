/*
 * Ties one bundle's engines to IBus by writing the files a daemon reads at its start and by asking
 * a running daemon about its state. Registering looks for a system package's component first: with
 * one, the user's own files are cleared away; without one, the component, the setup entries and
 * the session environment are written in that order. Both ways then rewrite the user's registry
 * cache and keep in readAtRestart_ what, if anything, a restarted daemon reads. Listing joins
 * three sources: the component file, the desktop's enabled engines and the daemon's answers.
 */
#include "Platform/InputMethod/ibus/ibus_input_sources.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include <gio/gio.h>
#include <ibus.h>

#include "Platform/Files/file_writing.h"
#include "Platform/Files/folders.h"
#include "Platform/InputMethod/ibus/ibus_enabled_engines.h"

namespace tolv::platform {
namespace {

namespace fs = std::filesystem;

// Where IBus reads the system's components and keeps the machine's cache
// when nothing else is named.
constexpr std::string_view kSystemComponentFolder = "/usr/share/ibus/component";
constexpr std::string_view kSystemRegistryCache = "/var/cache/ibus/bus/registry";
// The component file a system package installs.
constexpr std::string_view kPackageComponentName = "tolvtype.xml";
// The daemon's name on the session bus.
constexpr const char* kIBusBusName = "org.freedesktop.IBus";
// Bounds the blocking call in daemonProcess, so a silent bus holds its caller up for two seconds
// at the longest.
constexpr int kBusCallTimeoutMs = 2000;
// Status of a list the desktop does not have.
constexpr int kNoSettings = ENOTSUP;

struct GObjectDeleter {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <class T>
using GObjectPointer = std::unique_ptr<T, GObjectDeleter>;

// IBus's objects start floating: owned once sunk.
template <class T>
GObjectPointer<T> sunk(T* object) {
  // Turns the floating reference into the one the deleter later drops. An object that is no longer
  // floating would gain a second reference here and never be freed, so pass only newly made ones.
  if (object != nullptr) g_object_ref_sink(object);
  return GObjectPointer<T>(object);
}

// Where the desktop has no list this is empty, so list() reports the engines as not enabled
// instead of failing.
std::vector<std::string> enabledEngines() {
  const auto engines = IBusEnabledEngines::ofDesktop();
  return engines ? engines->names() : std::vector<std::string>();
}

// The daemon of the session, when one answers.
GObjectPointer<IBusBus> connectedBus() {
  // IBus's types must be set up before its other calls. The helpers here repeat this because any
  // of them may be the first to run.
  ibus_init();
  GObjectPointer<IBusBus> bus(ibus_bus_new());
  if (!bus || !ibus_bus_is_connected(bus.get())) return nullptr;
  return bus;
}

std::optional<std::string> globalEngine(IBusBus* bus) {
  IBusEngineDesc* engine = ibus_bus_get_global_engine(bus);
  if (engine == nullptr) return std::nullopt;
  // The string belongs to the description, so it is copied before the reference is dropped.
  std::string name = ibus_engine_desc_get_name(engine);
  g_object_unref(engine);
  return name;
}

// Whether the running daemon lists the engine, which a panel then offers:
// it lists the engines of the components it read at its start, never one
// registered on the bus since.
bool daemonLists(IBusBus* bus, const std::string& engine) {
  // The array ends in null, as the call expects. With a single name asked for, a first entry in
  // the answer is enough to say that it is listed.
  const gchar* names[] = {engine.c_str(), nullptr};
  IBusEngineDesc** found = ibus_bus_get_engines_by_names(bus, names);
  if (found == nullptr) return false;
  const bool listed = found[0] != nullptr;
  // The caller owns both the descriptions and the array that holds them, so both are released.
  for (IBusEngineDesc** description = found; *description != nullptr; ++description)
    g_object_unref(*description);
  g_free(found);
  return listed;
}

GObjectPointer<IBusComponent> componentOf(const fs::path& file) {
  // Taking the error code keeps a missing or unreadable path from throwing; it simply means no
  // component.
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return nullptr;
  ibus_init();
  return sunk(ibus_component_new_from_file(file.c_str()));
}

// Holds copies of the strings, which stay valid after the component they came from is released.
struct ComponentEngine {
  std::string name;
  std::string longName;
};

std::vector<ComponentEngine> componentEngines(const fs::path& file) {
  std::vector<ComponentEngine> engines;
  const auto component = componentOf(file);
  if (!component) return engines;
  GList* list = ibus_component_get_engines(component.get());
  for (GList* item = list; item != nullptr; item = item->next) {
    auto* engine = IBUS_ENGINE_DESC(item->data);
    engines.push_back({ibus_engine_desc_get_name(engine), ibus_engine_desc_get_longname(engine)});
  }
  // Frees the list's links alone: the engines still belong to the component.
  g_list_free(list);
  return engines;
}

int statusOf(const std::error_code& error) { return error ? (error.value() != 0 ? error.value() : EIO) : 0; }

// One argument of a desktop file's Exec key, quoted where the key's
// reserved characters ask for it.
std::string execArgument(std::string_view argument) {
  // Inside the quotes four characters also take a backslash: a$b becomes "a\$b", with the quotes
  // as part of the result. An argument without reserved characters comes back unchanged.
  if (argument.find_first_of(" \t\n\"'\\><~|&;$*?#()`") == std::string_view::npos)
    return std::string(argument);
  std::string quoted = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string setupEntry(IBusEngineDesc* engine) {
  return ibusSetupEntry(ibus_engine_desc_get_longname(engine), ibus_engine_desc_get_setup(engine),
                        ibus_engine_desc_get_icon(engine));
}

// The absolute folders of a search path such as IBUS_COMPONENT_PATH.
std::vector<fs::path> foldersOf(std::string_view path) {
  // Empty and relative parts are skipped and the order is kept: "/a::b:/c" gives /a and /c.
  std::vector<fs::path> folders;
  while (!path.empty()) {
    const auto end = path.find(':');
    if (const fs::path folder(path.substr(0, end)); folder.is_absolute()) folders.push_back(folder);
    path = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
  }
  return folders;
}

bool sameFolder(const fs::path& one, const fs::path& other) {
  return Folders::standardised(one) == Folders::standardised(other);
}

bool contains(const std::vector<fs::path>& folders, const fs::path& folder) {
  return std::ranges::any_of(folders, [&](const fs::path& listed) { return sameFolder(listed, folder); });
}

// The process that owns IBus's name on the session bus, when one does.
std::optional<pid_t> daemonProcess() {
  // GLib shares one session connection within the process; this drops only the reference taken
  // here.
  GObjectPointer<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return std::nullopt;
  // A name without an owner, a timeout and a reply of another type all come back as null, which
  // reads as no daemon.
  GVariant* reply = g_dbus_connection_call_sync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                                g_variant_new("(s)", kIBusBusName), G_VARIANT_TYPE("(u)"),
                                                G_DBUS_CALL_FLAGS_NONE, kBusCallTimeoutMs, nullptr, nullptr);
  if (reply == nullptr) return std::nullopt;
  guint32 pid = 0;
  g_variant_get(reply, "(u)", &pid);
  g_variant_unref(reply);
  return static_cast<pid_t>(pid);
}

// The NUL-separated entries of a file of /proc.
std::vector<std::string> processEntries(const fs::path& file) {
  std::vector<std::string> entries;
  std::ifstream in(file, std::ios::binary);
  // The NUL that ends the last entry adds no empty one: "a\0b\0" gives a and b. A file that cannot
  // be opened gives an empty list, which runningDaemon takes as no daemon.
  for (std::string entry; std::getline(in, entry, '\0');) entries.push_back(std::move(entry));
  return entries;
}

// The daemon's cache mode from its arguments: "--cache=MODE", "--cache MODE",
// "-t MODE" or "-tMODE"; IBus's default is "auto", the only mode that starts
// from a cache ("refresh" reads the folders and writes the cache anew).
std::string cacheMode(const std::vector<std::string>& arguments) {
  std::string mode = "auto";
  // Starts after the program's name, and the last option given wins: "-t refresh --cache=auto"
  // ends as "auto". A final "-t" or "--cache" without a value changes nothing.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument.starts_with("--cache=")) {
      mode = argument.substr(8);
    } else if ((argument == "--cache" || argument == "-t") && i + 1 < arguments.size()) {
      mode = arguments[++i];
    } else if (argument.starts_with("-t") && argument.size() > 2) {
      mode = argument.substr(2);
    }
  }
  return mode;
}

// Whether the machine's cache is current, in which case a daemon starts
// from it and never reads the user's.
bool systemCacheInForce(const fs::path& cache) {
  std::error_code error;
  if (!fs::is_regular_file(cache, error)) return false;
  ibus_init();
  const auto registry = sunk(ibus_registry_new());
  // The order matters: the check compares the folders recorded in the loaded cache with those on
  // disk, so it means something only after a successful load. It returns true when something
  // changed, hence the negation.
  return ibus_registry_load_cache_file(registry.get(), cache.c_str()) &&
         !ibus_registry_check_modification(registry.get());
}

}  // namespace

std::string ibusSetupEntry(std::string_view name, std::string_view setup, std::string_view icon) {
  std::string exec;
  while (!setup.empty()) {
    // Runs of spaces count as one, since empty pieces are dropped: "/opt/setup  --tab" gives
    // "Exec=/opt/setup --tab". Quoting is applied per piece, after the split.
    const auto end = setup.find(' ');
    if (const auto argument = setup.substr(0, end); !argument.empty()) {
      if (!exec.empty()) exec += ' ';
      exec += execArgument(argument);
    }
    setup = end == std::string_view::npos ? std::string_view() : setup.substr(end + 1);
  }
  std::string entry = "[Desktop Entry]\nType=Application\nName=";
  entry += name;
  entry += "\nExec=" + exec + "\n";
  if (!icon.empty()) entry += "Icon=" + std::string(icon) + "\n";
  entry += "NoDisplay=true\n";
  return entry;
}

IBusInputSources::Files IBusInputSources::userFiles() {
  // A relative XDG_CONFIG_HOME is ignored like an unset one, and ~/.config is used.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const fs::path configHome =
      config != nullptr && config[0] == '/' ? fs::path(config) : Folders::home() / ".config";
  Files files{Folders::applicationSupport() / "ibus-component",
              configHome / "environment.d" / "60-tolvtype-ibus.conf",
              Folders::caches() / "ibus" / "bus" / "registry",
              fs::path(kSystemRegistryCache),
              {},
              Folders::applicationSupport().parent_path() / "applications"};
  // After a registration and a new log-in this variable names the user's folder as well. Leaving
  // it out here keeps registerBundle, which puts that folder in front itself, from writing it
  // twice, and keeps the user's component from being taken for a package's.
  if (const char* path = std::getenv("IBUS_COMPONENT_PATH"); path != nullptr) {
    for (const auto& folder : foldersOf(path)) {
      if (!sameFolder(folder, files.componentFolder)) files.systemComponentFolders.push_back(folder);
    }
  }
  // Also reached when the variable held nothing but the user's folder, so the list is never empty.
  if (files.systemComponentFolders.empty()) files.systemComponentFolders.emplace_back(kSystemComponentFolder);
  return files;
}

std::optional<IBusInputSources::Daemon> IBusInputSources::runningDaemon() {
  const auto pid = daemonProcess();
  if (!pid) return std::nullopt;
  const fs::path process = fs::path("/proc") / std::to_string(*pid);
  struct stat owner {};
  // A process of another user, or one that has ended since the bus named it, counts as no daemon.
  if (::stat(process.c_str(), &owner) != 0 || owner.st_uid != ::getuid()) return std::nullopt;
  const auto environment = processEntries(process / "environ");
  const auto arguments = processEntries(process / "cmdline");
  if (environment.empty() || arguments.empty()) return std::nullopt;
  Daemon daemon;
  daemon.startsFromCache = cacheMode(arguments) == "auto";
  constexpr std::string_view kVariable = "IBUS_COMPONENT_PATH=";
  // Unset and empty differ: without the variable the daemon is taken to read the system folder,
  // while an empty value gives no folders.
  std::optional<std::string> componentPath;
  for (const auto& entry : environment) {
    if (entry.starts_with(kVariable)) componentPath = entry.substr(kVariable.size());
  }
  daemon.componentFolders =
      componentPath ? foldersOf(*componentPath) : std::vector<fs::path>{fs::path(kSystemComponentFolder)};
  return daemon;
}

// The daemon function is only stored here. registerBundle calls it anew each time, so it sees the
// daemon running at that moment.
IBusInputSources::IBusInputSources(Files files, std::string bundleID,
                                   std::function<std::string(const fs::path&)> componentXml,
                                   std::function<std::optional<Daemon>()> daemon)
    : files_(std::move(files)),
      bundleID_(std::move(bundleID)),
      componentXml_(std::move(componentXml)),
      daemon_(std::move(daemon)) {}

fs::path IBusInputSources::componentFile() const { return files_.componentFolder / (bundleID_ + ".xml"); }

fs::path IBusInputSources::setupEntryFile(std::string_view engine) const {
  return files_.applicationsFolder / ("ibus-setup-" + std::string(engine) + ".desktop");
}

// Reads the engines back from the component file on disk, so that file must be written first; one
// that does not load gives EINVAL. The first failure ends the loop and leaves earlier entries in
// place. An empty applications folder counts as success.
int IBusInputSources::writeSetupEntries() const {
  if (files_.applicationsFolder.empty()) return 0;
  const auto component = componentOf(componentFile());
  if (!component) return EINVAL;
  GList* engines = ibus_component_get_engines(component.get());
  int status = 0;
  for (GList* item = engines; item != nullptr && status == 0; item = item->next) {
    auto* engine = IBUS_ENGINE_DESC(item->data);
    if (*ibus_engine_desc_get_setup(engine) == '\0') continue;
    std::error_code error;
    // Made only once an engine with a setup command turns up, so a bundle without any creates no
    // folder.
    fs::create_directories(files_.applicationsFolder, error);
    if (!error)
      writeFileAtomically(setupEntryFile(ibus_engine_desc_get_name(engine)), setupEntry(engine), &error);
    status = statusOf(error);
  }
  g_list_free(engines);
  return status;
}

// Goes by file names, not by the component, which registerBundle has already deleted when it calls
// this. Failures are ignored.
void IBusInputSources::removeSetupEntries() const {
  if (files_.applicationsFolder.empty()) return;
  // The bundle's engine's and those of its engines named after it.
  const auto own = setupEntryFile(bundleID_).filename().string();
  // The closing dot keeps out other bundles that share the beginning: for the ID a.b,
  // "ibus-setup-a.b.c.desktop" matches and "ibus-setup-a.bc.desktop" does not.
  const auto named = "ibus-setup-" + bundleID_ + ".";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(files_.applicationsFolder, error)) {
    const auto name = entry.path().filename().string();
    std::error_code ignored;
    if (name == own || (name.starts_with(named) && name.ends_with(".desktop")))
      fs::remove(entry.path(), ignored);
  }
}

// The file's name alone does not decide: the component must also hold an engine named exactly like
// the bundle ID. The first folder with such a file wins.
std::optional<fs::path> IBusInputSources::systemPackageComponent() const {
  for (const auto& folder : files_.systemComponentFolders) {
    const auto file = folder / kPackageComponentName;
    const auto engines = componentEngines(file);
    if (std::ranges::any_of(engines, [&](const auto& engine) { return engine.name == bundleID_; }))
      return file;
  }
  return std::nullopt;
}

// A package's component takes precedence over the user's file. With byBundle, value is compared
// with the bundle ID, so either the whole component matches or nothing does; otherwise it picks
// engines by name. Sources that are not enabled appear only with includeInstalled.
std::vector<InputSource> IBusInputSources::list(std::string_view value, bool byBundle,
                                                bool includeInstalled) {
  std::vector<InputSource> sources;
  const auto preloaded = enabledEngines();
  const auto bus = connectedBus();
  const auto selected = bus ? globalEngine(bus.get()) : std::nullopt;
  for (const auto& engine : componentEngines(systemPackageComponent().value_or(componentFile()))) {
    if ((byBundle ? bundleID_ : engine.name) != value) continue;
    const bool enabled = std::ranges::find(preloaded, engine.name) != preloaded.end();
    if (!enabled && !includeInstalled) continue;
    // Selectable only through a daemon that lists it: none without one.
    const auto selectable = bus ? std::optional<bool>(daemonLists(bus.get(), engine.name)) : std::nullopt;
    // Without a daemon or a global engine, selected is empty and equals no name, so the last field
    // is false.
    sources.push_back(
        {engine.name, bundleID_, engine.longName, enabled, true, selectable, selected == engine.name});
  }
  return sources;
}

// Returns 0 or the status of the first step that failed; what earlier steps wrote stays. An early
// failure also leaves readAtRestart_ as the previous call set it, except with a package, where it
// is set before the cache is written.
int IBusInputSources::registerBundle(const fs::path& bundleURL) {
  std::error_code error;
  const auto daemon = daemon_();
  if (const auto package = systemPackageComponent()) {
    // The package's component is the one: a user's own would offer the
    // engines a second time.
    fs::remove(componentFile(), error);
    if (!error) fs::remove(files_.environmentFile, error);
    if (error) return statusOf(error);
    removeSetupEntries();
    readAtRestart_ = *package;
    return writeRegistryCache(false, daemon);
  }
  fs::create_directories(files_.componentFolder, error);
  if (error) return statusOf(error);
  // Comes before the setup entries, which are made by reading this file.
  if (!writeFileAtomically(componentFile(), componentXml_(bundleURL), &error)) return statusOf(error);
  if (const int status = writeSetupEntries(); status != 0) return status;
  fs::create_directories(files_.environmentFile.parent_path(), error);
  if (error) return statusOf(error);
  // Gives a line such as "IBUS_COMPONENT_PATH=/home/u/x/ibus-component:/usr/share/ibus/component".
  // The system's folders must be named too, since the variable replaces the default folder instead
  // of adding to it.
  std::string environment = "IBUS_COMPONENT_PATH=" + files_.componentFolder.string();
  for (const auto& folder : files_.systemComponentFolders) environment += ":" + folder.string();
  environment += "\n";
  if (!writeFileAtomically(files_.environmentFile, environment, &error)) return statusOf(error);
  // Done before the cache is built, so that a copy removed here is not recorded in it.
  removeEarlierSystemCopy(bundleURL);
  if (const int status = writeRegistryCache(true, daemon); status != 0) return status;

  // What the daemon reads when it starts again: its folders, which name the
  // user's only where the session environment did, when it starts from no
  // cache; else the machine's cache when that is current, which lists
  // nothing of the user's; else the user's cache.
  if (daemon && !daemon->startsFromCache) {
    readAtRestart_ = contains(daemon->componentFolders, files_.componentFolder)
                         ? std::optional<fs::path>(componentFile())
                         : std::nullopt;
  } else if (systemCacheInForce(files_.systemRegistryCache)) {
    readAtRestart_.reset();
  } else {
    readAtRestart_ = files_.registryCache;
  }
  return 0;
}

int IBusInputSources::writeRegistryCache(bool withOwnFolder, const std::optional<Daemon>& daemon) const {
  std::vector<fs::path> folders;
  if (withOwnFolder) folders.push_back(files_.componentFolder);
  // A running daemon's own folders go before those of this session, because a restart keeps its
  // environment. They may already include the user's folder, so repeats are skipped; otherwise its
  // engines would be loaded twice.
  for (const auto& folder : daemon ? daemon->componentFolders : files_.systemComponentFolders) {
    if (!contains(folders, folder)) folders.push_back(folder);
  }
  ibus_init();
  const auto registry = sunk(ibus_registry_new());
  for (const auto& folder : folders) {
    std::error_code missing;
    if (fs::is_directory(folder, missing)) ibus_registry_load_in_dir(registry.get(), folder.c_str());
  }
  std::error_code error;
  fs::create_directories(files_.registryCache.parent_path(), error);
  if (error) return statusOf(error);
  // The call tells only whether it succeeded, so a failure is reported as a general EIO.
  return ibus_registry_save_cache_file(registry.get(), files_.registryCache.c_str()) ? 0 : EIO;
}

void IBusInputSources::removeEarlierSystemCopy(const fs::path& bundleURL) const {
  // The slash ends the match at a folder's boundary: /opt/app must not claim a program in
  // /opt/app2.
  const auto bundle = Folders::standardised(bundleURL).string() + "/";
  for (const auto& folder : files_.systemComponentFolders) {
    const auto file = folder / componentFile().filename();
    const auto component = componentOf(file);
    if (!component) continue;
    const char* exec = ibus_component_get_exec(component.get());
    // Only a copy whose command lies inside this bundle goes; a file of the same name that runs
    // something else stays. Arguments after the program do not disturb the comparison of
    // beginnings.
    if (exec != nullptr && Folders::standardised(exec).string().starts_with(bundle)) {
      std::error_code ignored;
      fs::remove(file, ignored);
    }
  }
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
  // The copy supplies the terminating NUL that a string_view need not have.
  return ibus_bus_set_global_engine(bus.get(), std::string(id).c_str()) ? 0 : EINVAL;
}

}  // namespace tolv::platform
