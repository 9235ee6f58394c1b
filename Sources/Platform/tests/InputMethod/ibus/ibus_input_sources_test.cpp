/*
 * Registers a bundle through IBusInputSources in a temporary folder tree, then checks both the
 * files written and the registry cache as the IBus library itself reads it back. The fixture keeps
 * all paths in `files`, and sources() builds a new object from them. Tests set up the system's
 * folder first, call registerBundle, and then ask registrationReadAtRestart where a restarted
 * daemon would find the engine. What lies in the system's folder changes the result, so some tests
 * add a component there between two registrations.
 */
#include "Platform/InputMethod/ibus/ibus_input_sources.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <ibus.h>
#include <QTemporaryDir>

#include "Platform/tests/Files/test_files.h"

namespace tolv::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEngine = "cn.sarvelun.inputmethod.TolvType";

// `extra` goes into the engine's description (its setup command, its icon).
std::string componentXml(const std::string& exec, const std::string& engine = kEngine,
                         const std::string& extra = {}) {
  // The component's name stays the same whatever `engine` is, so a test can offer a foreign engine
  // under this name; the command and the engine are what tell components apart.
  return "<?xml version=\"1.0\" "
         "encoding=\"utf-8\"?>\n<component><name>cn.sarvelun.inputmethod.TolvType_Connection"
         "</name><description>TolvType</description><exec>" +
         exec +
         "</exec><version>1</version><license>x</license><author>x</author><homepage>x</"
         "homepage><textdomain>TolvType</textdomain>"
         "<engines><engine><name>" +
         engine +
         "</name><longname>TolvType</longname><description>TolvType</description><language>other"
         "</language>" +
         extra + "</engine></engines></component>\n";
}

void write(const fs::path& file, const std::string& text) {
  // An ofstream creates no folders: without this, a missing parent would leave the file unwritten
  // without an error.
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

using testing::contents;

std::set<std::string> names(const fs::path& folder) {
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) found.insert(entry.path().filename().string());
  return found;
}

// What a daemon that starts from `cache` reads: the components' files and
// the engines' names.
struct Cached {
  std::set<std::string> components;
  std::set<std::string> engines;
};

Cached cached(const fs::path& cache) {
  ibus_init();
  IBusRegistry* registry = ibus_registry_new();
  // A new registry starts with a floating reference. Sinking it makes the reference this
  // function's own, which the unref at the end gives back.
  g_object_ref_sink(registry);
  Cached found;
  // A cache counts only if it loads and the component files it was built from have not changed
  // since. Otherwise the result stays empty, so a stale cache fails a test just as a missing one
  // does.
  if (ibus_registry_load_cache_file(registry, cache.c_str()) && !ibus_registry_check_modification(registry)) {
    GList* components = ibus_registry_get_components(registry);
    for (GList* item = components; item != nullptr; item = item->next) {
      auto* component = IBUS_COMPONENT(item->data);
      found.components.insert(ibus_component_get_exec(component));
      GList* engines = ibus_component_get_engines(component);
      for (GList* engine = engines; engine != nullptr; engine = engine->next)
        found.engines.insert(ibus_engine_desc_get_name(IBUS_ENGINE_DESC(engine->data)));
      // Frees the list alone; the engines in it still belong to their component.
      g_list_free(engines);
    }
    g_list_free(components);
  }
  g_object_unref(registry);
  return found;
}

// A user's folders and a folder of the system's components of their own.
class IBusInputSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(scratch.path().toStdString());
    // The applications folder stays unset here; the test of the setup command fills in its own.
    files = {.componentFolder = root / "data/TolvType/ibus-component",
             .environmentFile = root / "config/environment.d/60-tolvtype-ibus.conf",
             .registryCache = root / "cache/ibus/bus/registry",
             .systemRegistryCache = root / "machine-cache/registry",
             .systemComponentFolders = {root / "system"},
             .applicationsFolder = {}};
    fs::create_directories(root / "system");
    write(root / "system/other.xml", componentXml("/usr/libexec/other", "other"));
  }
  IBusInputSources sources(std::optional<IBusInputSources::Daemon> daemon = std::nullopt) {
    // The first callback uses the fixture, so the object must not outlive it. The daemon is
    // captured by value, as the parameter is gone by the time the second callback runs.
    return IBusInputSources(
        files, kEngine, [this](const fs::path& url) { return componentXml(program(url)); },
        [daemon] { return daemon; });
  }
  std::string program(const fs::path& bundle) const { return (bundle / "Contents/MacOS/TolvType").string(); }

  QTemporaryDir scratch;
  fs::path root;
  IBusInputSources::Files files;
  // No test creates this path; it serves as text from which program() makes the command.
  const fs::path bundle = fs::path("/home/someone/.local/share/TolvType/InputMethods/TolvType.app");
};

TEST_F(IBusInputSourcesTest, TheUsersRegistrationIsInTheUsersFoldersAndInTheCacheADaemonStartsFrom) {
  auto own = sources();
  ASSERT_EQ(own.registerBundle(bundle), 0);
  EXPECT_EQ(contents(own.componentFile()), componentXml(program(bundle)));
  // IBus reads this variable in place of its default folders, so the system's folder has to be
  // listed as well or its engines would vanish. The user's folder comes first.
  EXPECT_EQ(contents(files.environmentFile), "IBUS_COMPONENT_PATH=" + files.componentFolder.string() + ":" +
                                                 (root / "system").string() + "\n");
  EXPECT_EQ(names(root / "system"), std::set<std::string>{"other.xml"}) << "nothing among the system's";
  const auto cache = cached(files.registryCache);
  EXPECT_EQ(cache.engines, (std::set<std::string>{kEngine, "other"}));
  EXPECT_EQ(own.registrationReadAtRestart(), files.registryCache);
  EXPECT_EQ(own.systemPackageComponent(), std::nullopt);
}

TEST_F(IBusInputSourcesTest, WhatTheRunningDaemonReadsAtItsRestartDecidesWhereTheRegistrationIsRead) {
  struct Case {
    const char* name;
    // The folders the daemon reads and whether it starts from a cache; nullopt where none is
    // running.
    std::optional<IBusInputSources::Daemon> daemon;
    bool machineCacheCurrent;
    // Empty where a restarted daemon would not find the registration.
    std::optional<fs::path> readAtRestart;
  };
  // A daemon without a cache finds the engine only through its folders: with the system's folder
  // alone it misses the user's component, and with the user's folder listed it reads the file
  // there.
  const Case cases[] = {
      {"a daemon to come reads the user's cache", std::nullopt, false, files.registryCache},
      {"a daemon that starts from the cache", IBusInputSources::Daemon{{root / "system"}, true}, false,
       files.registryCache},
      {"a daemon without a cache, not reading the user's folder",
       IBusInputSources::Daemon{{root / "system"}, false}, false, std::nullopt},
      {"a daemon without a cache, reading the user's folder",
       IBusInputSources::Daemon{{files.componentFolder, root / "system"}, false}, false,
       files.componentFolder / "cn.sarvelun.inputmethod.TolvType.xml"},
      {"the machine's cache stands in for the user's", std::nullopt, true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture, so a machine cache written by an earlier case would otherwise
    // decide a later one.
    fs::remove(files.systemRegistryCache);
    if (c.machineCacheCurrent) {
      fs::create_directories(files.systemRegistryCache.parent_path());
      IBusRegistry* registry = ibus_registry_new();
      g_object_ref_sink(registry);
      // Loads the system's folder alone: the saved cache is up to date but lacks the user's
      // engine, which is why a daemon reading it would not find the registration.
      ibus_registry_load_in_dir(registry, (root / "system").c_str());
      ASSERT_TRUE(ibus_registry_save_cache_file(registry, files.systemRegistryCache.c_str()));
      g_object_unref(registry);
    }
    auto own = sources(c.daemon);
    ASSERT_EQ(own.registerBundle(bundle), 0);
    EXPECT_EQ(own.registrationReadAtRestart(), c.readAtRestart);
    EXPECT_TRUE(cached(files.registryCache).engines.contains(kEngine)) << "the cache is written all the same";
  }
}

TEST_F(IBusInputSourcesTest, ASystemPackagesComponentTakesThePlaceOfTheUsersOwn) {
  // Registers for the user first, so that the later registration has files to take away and not
  // merely none to write.
  ASSERT_EQ(sources().registerBundle(bundle), 0);
  // A component of that name offering other engines is no package of ours.
  write(root / "system/tolvtype.xml", componentXml("/usr/lib/tolvtype/TolvType", "someone.else"));
  // A package is recognised by the engine it offers, not by its file name: the same file offering
  // kEngine counts just below.
  EXPECT_EQ(sources().systemPackageComponent(), std::nullopt);

  write(root / "system/tolvtype.xml", componentXml("/usr/lib/tolvtype/TolvType"));
  auto own = sources();
  EXPECT_EQ(own.systemPackageComponent(), root / "system/tolvtype.xml");
  // Succeeds although the engine now comes from the package, and removes the component and
  // environment files left by the first registration.
  ASSERT_EQ(own.registerBundle(bundle), 0);
  EXPECT_FALSE(fs::exists(own.componentFile())) << "the engine would be offered twice";
  EXPECT_FALSE(fs::exists(files.environmentFile));
  EXPECT_EQ(names(root / "system"), (std::set<std::string>{"other.xml", "tolvtype.xml"}));
  // The commands show whose component is in the cache: the package's is there, and the bundle's
  // own is gone.
  EXPECT_EQ(cached(files.registryCache).components,
            (std::set<std::string>{"/usr/lib/tolvtype/TolvType", "/usr/libexec/other"}));
  EXPECT_EQ(own.registrationReadAtRestart(), root / "system/tolvtype.xml");
}

TEST_F(IBusInputSourcesTest, TheSetupCommandIsWhereTheDesktopsSettingsLookUntilAPackageProvidesIt) {
  files.applicationsFolder = root / "data/applications";
  const auto entry = files.applicationsFolder / ("ibus-setup-" + std::string(kEngine) + ".desktop");
  const std::string icon = (bundle / "Contents/Resources/icon.svg").string();
  IBusInputSources own(
      files, kEngine,
      [&](const fs::path& url) {
        // The setup command and icon named here are the ones expected in the entry's Exec and Icon
        // lines.
        return componentXml(program(url), kEngine,
                            "<setup>" + program(url) + " --settings</setup><icon>" + icon + "</icon>");
      },
      [] { return std::nullopt; });
  ASSERT_EQ(own.registerBundle(bundle), 0);
  EXPECT_EQ(own.setupEntryFile(kEngine), entry);
  EXPECT_EQ(contents(entry), "[Desktop Entry]\nType=Application\nName=TolvType\nExec=" + program(bundle) +
                                 " --settings\nIcon=" + icon + "\nNoDisplay=true\n");

  // A language's engine has an entry of its own; another engine's entry is
  // none of the bundle's.
  const auto language = files.applicationsFolder / ("ibus-setup-" + std::string(kEngine) + ".ug.desktop");
  const auto other = files.applicationsFolder / "ibus-setup-other.desktop";
  write(language, "[Desktop Entry]\n");
  write(other, "[Desktop Entry]\n");
  write(root / "system/tolvtype.xml", componentXml("/usr/lib/tolvtype/TolvType"));
  // With the package in place this removes the entries named after the engine, including the one
  // with the language suffix ".ug", and leaves the other engine's entry alone.
  ASSERT_EQ(own.registerBundle(bundle), 0);
  EXPECT_FALSE(fs::exists(entry)) << "the package's own entry is the one";
  EXPECT_FALSE(fs::exists(language));
  EXPECT_TRUE(fs::exists(other));
}

TEST_F(IBusInputSourcesTest, ACopyAnEarlierVersionPutAmongTheSystemsComponentsForThisBundleGoes) {
  const auto earlier = root / "system/cn.sarvelun.inputmethod.TolvType.xml";
  // This copy offers kEngine just as a package's component would. Its command, which is this
  // bundle's own program, is what tells it apart; taken for a package, it would displace the
  // user's registration.
  write(earlier, componentXml(program(bundle)));
  ASSERT_EQ(sources().registerBundle(bundle), 0);
  EXPECT_FALSE(fs::exists(earlier));
  EXPECT_EQ(cached(files.registryCache).components,
            (std::set<std::string>{program(bundle), "/usr/libexec/other"}));

  // Another user's copy, or anything else by that name, stays.
  write(
      earlier,
      componentXml("/home/another/.local/share/TolvType/InputMethods/TolvType.app/Contents/MacOS/TolvType"));
  ASSERT_EQ(sources().registerBundle(bundle), 0);
  // File name and engine are the same as before, but the command lies in another home folder, so
  // the file is not this bundle's to remove.
  EXPECT_TRUE(fs::exists(earlier));
}

}  // namespace
}  // namespace tolv::platform
