/*
 * Reads and changes the desktop's list of enabled engines in GSettings. ofDesktop picks the list
 * once: GNOME's (type, name) pairs in a GNOME session, else IBus's plain list of names, provided
 * the schema is installed. The other methods open the settings anew on each call and branch on
 * that choice. Adding and removing read the whole list, change it and write it back, so entries of
 * others keep their place.
 */
#include "Platform/InputMethod/ibus/ibus_enabled_engines.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>

#include <gio/gio.h>

namespace tolv::platform {
namespace {

constexpr const char* kGnomeSchema = "org.gnome.desktop.input-sources";
constexpr const char* kGnomeKey = "sources";
constexpr const char* kGnomeIBusType = "ibus";
constexpr const char* kIBusSchema = "org.freedesktop.ibus.general";
constexpr const char* kIBusKey = "preload-engines";

struct GObjectDeleter {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
using Settings = std::unique_ptr<GSettings, GObjectDeleter>;

// Has to come before g_settings_new, which aborts the process when the schema is not installed, as
// does reading a key the schema lacks. TRUE searches the parent sources too, so a schema found in
// any data folder counts.
bool hasSchemaKey(const char* schemaID, const char* key) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return false;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaID, TRUE);
  if (schema == nullptr) return false;
  const bool found = g_settings_schema_has_key(schema, key);
  g_settings_schema_unref(schema);
  return found;
}

// GNOME's entries as (type, name) pairs.
using GnomeSources = std::vector<std::pair<std::string, std::string>>;

GnomeSources gnomeSources(GSettings* settings) {
  GnomeSources sources;
  GVariant* value = g_settings_get_value(settings, kGnomeKey);
  GVariantIter iter;
  g_variant_iter_init(&iter, value);
  const gchar* type = nullptr;
  const gchar* name = nullptr;
  while (g_variant_iter_next(&iter, "(&s&s)", &type, &name)) sources.emplace_back(type, name);
  g_variant_unref(value);
  return sources;
}

bool setGnomeSources(GSettings* settings, const GnomeSources& sources) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ss)"));
  for (const auto& [type, name] : sources) g_variant_builder_add(&builder, "(ss)", type.c_str(), name.c_str());
  // The built variant is floating and the call takes it over, so nothing is released here. False
  // means that the key is not writable.
  return g_settings_set_value(settings, kGnomeKey, g_variant_builder_end(&builder));
}

std::vector<std::string> ibusEngines(GSettings* settings) {
  std::vector<std::string> names;
  gchar** values = g_settings_get_strv(settings, kIBusKey);
  for (gchar** value = values; value != nullptr && *value != nullptr; ++value) names.emplace_back(*value);
  g_strfreev(values);
  return names;
}

bool setIBusEngines(GSettings* settings, const std::vector<std::string>& names) {
  // These pointers borrow from `names`, which has to outlive the call; the array must end with a
  // null.
  std::vector<const gchar*> values;
  for (const auto& name : names) values.push_back(name.c_str());
  values.push_back(nullptr);
  return g_settings_set_strv(settings, kIBusKey, values.data());
}

}  // namespace

bool IBusEnabledEngines::sessionIsGnome() {
  const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
  if (desktops == nullptr) return false;
  // A list such as "ubuntu:GNOME" or "GNOME-Classic:GNOME".
  std::string_view rest(desktops);
  while (!rest.empty()) {
    const auto end = rest.find(':');
    const auto desktop = rest.substr(0, end);
    // The length is compared first, so only a whole part matches. In "GNOME-Classic:GNOME" the
    // first part has 13 characters and is passed over, and the second matches in any letter case.
    if (desktop.size() == 5 && g_ascii_strncasecmp(desktop.data(), "GNOME", 5) == 0) return true;
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return false;
}

std::optional<IBusEnabledEngines> IBusEnabledEngines::ofDesktop() {
  // A GNOME session without this schema falls through to IBus's own list.
  if (sessionIsGnome() && hasSchemaKey(kGnomeSchema, kGnomeKey))
    return IBusEnabledEngines(kGnomeSchema, kGnomeKey, true);
  if (hasSchemaKey(kIBusSchema, kIBusKey)) return IBusEnabledEngines(kIBusSchema, kIBusKey, false);
  return std::nullopt;
}

std::vector<std::string> IBusEnabledEngines::names() const {
  const Settings settings(g_settings_new(schema_));
  if (!gnome_) return ibusEngines(settings.get());
  std::vector<std::string> names;
  for (auto& [type, name] : gnomeSources(settings.get())) {
    // GNOME's list also holds entries of other types, such as keyboard layouts, which are not
    // engines.
    if (type == kGnomeIBusType) names.push_back(std::move(name));
  }
  return names;
}

int IBusEnabledEngines::add(std::string_view name) const {
  const Settings settings(g_settings_new(schema_));
  bool written = true;
  if (gnome_) {
    auto sources = gnomeSources(settings.get());
    const std::pair<std::string, std::string> entry(kGnomeIBusType, name);
    // An engine already listed is a success without a write, so repeated calls make no duplicates;
    // a new one goes last.
    if (std::find(sources.begin(), sources.end(), entry) != sources.end()) return 0;
    sources.push_back(entry);
    written = setGnomeSources(settings.get(), sources);
  } else {
    auto names = ibusEngines(settings.get());
    if (std::find(names.begin(), names.end(), name) != names.end()) return 0;
    names.emplace_back(name);
    written = setIBusEngines(settings.get(), names);
  }
  if (!written) return EPERM;
  // GSettings writes asynchronously; without this wait, a process that exits soon after could lose
  // the change.
  g_settings_sync();
  return 0;
}

int IBusEnabledEngines::remove(std::string_view name) const {
  const Settings settings(g_settings_new(schema_));
  bool written = true;
  if (gnome_) {
    auto sources = gnomeSources(settings.get());
    // Every equal entry goes, duplicates included, and an entry of another type with the same name
    // stays. An absent engine counts as success, with nothing written.
    const auto removed = std::erase(sources, std::pair<std::string, std::string>(kGnomeIBusType, name));
    if (removed == 0) return 0;
    written = setGnomeSources(settings.get(), sources);
  } else {
    auto names = ibusEngines(settings.get());
    if (std::erase(names, std::string(name)) == 0) return 0;
    written = setIBusEngines(settings.get(), names);
  }
  if (!written) return EPERM;
  g_settings_sync();
  return 0;
}

}  // namespace tolv::platform
