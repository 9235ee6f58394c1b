// Test entry point for the Qt-based libraries: gives every test process a
// QCoreApplication (a QGuiApplication on the offscreen platform when built
// with TOLV_TEST_GUI, for tests that draw, and a QApplication with
// TOLV_TEST_WIDGETS, for tests of widgets) and points HOME and the XDG folders
// at a private temporary folder, so no test reads or writes the user's real
// files.
#include <stdlib.h>

#include <filesystem>
#include <string>

#if defined(TOLV_TEST_WIDGETS)
#include <QApplication>
#elif defined(TOLV_TEST_GUI)
#include <QGuiApplication>
#else
#include <QCoreApplication>
#endif
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  char pattern[] = "/tmp/tolv-test-XXXXXX";
  const char* home = mkdtemp(pattern);
  if (home == nullptr) return 1;
  const std::string root(home);
  for (const auto& [variable, folder] : {std::pair{"HOME", ""},
                                         std::pair{"XDG_CONFIG_HOME", "/config"},
                                         std::pair{"XDG_DATA_HOME", "/data"},
                                         std::pair{"XDG_CACHE_HOME", "/cache"},
                                         std::pair{"XDG_RUNTIME_DIR", "/runtime"}}) {
    const auto path = root + folder;
    std::filesystem::create_directories(path);
    setenv(variable, path.c_str(), 1);
  }
  std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
  unsetenv("TOLV_BUNDLE");
  setenv("QT_QPA_PLATFORM", "offscreen", 0);

#if defined(TOLV_TEST_WIDGETS)
  QApplication application(argc, argv);
#elif defined(TOLV_TEST_GUI)
  QGuiApplication application(argc, argv);
#else
  QCoreApplication application(argc, argv);
#endif
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return result;
}
