#include "Platform/InputMethod/ibus_input_sources.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include <gio/gio.h>
#include <ibus.h>

#include "Platform/file_writing.h"
#include "Platform/folders.h"

namespace tolv::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGeneralSchema = "org.freedesktop.ibus.general";
constexpr const char* kPreloadEngines = "preload-engines";
constexpr std::string_view kSystemComponentFolder = "/usr/share/ibus/component";
// Status of a setting the desktop does not have.
constexpr int kNoSettings = ENOTSUP;

struct GObjectDeleter {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <class T>
using GObjectPointer = std::unique_ptr<T, GObjectDeleter>;

// IBus's general settings; none when the desktop lacks IBus's schema.
GObjectPointer<GSettings> generalSettings() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return nullptr;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kGeneralSchema, TRUE);
  if (schema == nullptr) return nullptr;
  g_settings_schema_unref(schema);
  return GObjectPointer<GSettings>(g_settings_new(kGeneralSchema));
}

std::vector<std::string> preloadedEngines() {
  std::vector<std::string> names;
  const auto settings = generalSettings();
  if (!settings) return names;
  gchar** values = g_settings_get_strv(settings.get(), kPreloadEngines);
  for (gchar** value = values; value != nullptr && *value != nullptr; ++value) names.emplace_back(*value);
  g_strfreev(values);
  return names;
}

int setPreloadedEngines(const std::vector<std::string>& names) {
  const auto settings = generalSettings();
  if (!settings) return kNoSettings;
  std::vector<const gchar*> values;
  for (const auto& name : names) values.push_back(name.c_str());
  values.push_back(nullptr);
  if (!g_settings_set_strv(settings.get(), kPreloadEngines, values.data())) return EPERM;
  g_settings_sync();
  return 0;
}

// The daemon of the session, when one answers.
GObjectPointer<IBusBus> connectedBus() {
  ibus_init();
  GObjectPointer<IBusBus> bus(ibus_bus_new());
  if (!bus || !ibus_bus_is_connected(bus.get())) return nullptr;
  return bus;
}

std::optional<std::string> globalEngine() {
  const auto bus = connectedBus();
  if (!bus) return std::nullopt;
  IBusEngineDesc* engine = ibus_bus_get_global_engine(bus.get());
  if (engine == nullptr) return std::nullopt;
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
  g_list_free(list);
  return engines;
}

int statusOf(const std::error_code& error) { return error ? (error.value() != 0 ? error.value() : EIO) : 0; }

}  // namespace

IBusInputSources::Files IBusInputSources::userFiles() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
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
  const auto preloaded = preloadedEngines();
  const auto selected = globalEngine();
  for (const auto& engine : componentEngines(componentFile())) {
    if ((byBundle ? bundleID_ : engine.name) != value) continue;
    const bool enabled = std::ranges::find(preloaded, engine.name) != preloaded.end();
    if (!enabled && !includeInstalled) continue;
    sources.push_back(
        {engine.name, bundleID_, engine.longName, enabled, true, enabled, selected == engine.name});
  }
  return sources;
}

int IBusInputSources::registerBundle(const fs::path& bundleURL) {
  std::error_code error;
  fs::create_directories(files_.componentFolder, error);
  if (error) return statusOf(error);
  if (!writeFileAtomically(componentFile(), componentXml_(bundleURL), &error)) return statusOf(error);
  fs::create_directories(files_.environmentFile.parent_path(), error);
  if (error) return statusOf(error);
  const std::string environment = "IBUS_COMPONENT_PATH=" + files_.componentFolder.string() + ":" +
                                  std::string(kSystemComponentFolder) + "\n";
  return writeFileAtomically(files_.environmentFile, environment, &error) ? 0 : statusOf(error);
}

int IBusInputSources::enable(std::string_view id) {
  auto names = preloadedEngines();
  if (std::ranges::find(names, id) != names.end()) return 0;
  names.emplace_back(id);
  return setPreloadedEngines(names);
}

int IBusInputSources::disable(std::string_view id) {
  auto names = preloadedEngines();
  std::erase(names, std::string(id));
  return setPreloadedEngines(names);
}

int IBusInputSources::select(std::string_view id) {
  const auto bus = connectedBus();
  if (!bus) return ENOTCONN;
  return ibus_bus_set_global_engine(bus.get(), std::string(id).c_str()) ? 0 : EINVAL;
}

}  // namespace tolv::platform
