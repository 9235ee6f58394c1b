/*
 * Checks parseDesktopEntry and desktopFileIdentifier on strings held in the tests, so no file is
 * read. A parse takes the text and a list of preferred languages and returns an optional entry,
 * whose name, icon, programs and shown flag are then compared. The tests cover the choice of
 * group, translation, command parsing, visibility, escapes and refusal in turn.
 */
#include "Platform/Desktop/desktop_entry.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tolv::platform {
namespace {

// The first tag has a script between language and region, so finding Name[zh_CN] means matching
// zh-Hans-CN without its "Hans".
const std::vector<std::string> kChinese{"zh-Hans-CN", "en-US"};

TEST(DesktopEntry, ReadsTheApplicationGroupOnly) {
  const auto entry = parseDesktopEntry(
      "# Terminal\n"
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Terminal\n"
      "Name[zh_CN]=终端\n"
      "Icon=utilities-terminal\n"
      "Exec=env GDK_BACKEND=x11 /usr/bin/gnome-terminal --window\n"
      "TryExec=gnome-terminal\n"
      "\n"
      "[Desktop Action new]\n"
      "Name=New Window\n"
      "Exec=other-program\n"
      "NoDisplay=true\n",
      kChinese);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->name, "终端");
  EXPECT_EQ(entry->icon, "utilities-terminal");
  // Exec loses "env", the GDK_BACKEND assignment, the folder and the arguments, which leaves
  // gnome-terminal. TryExec names the same program, and the list still holds it once.
  EXPECT_EQ(entry->programs, std::vector<std::string>{"gnome-terminal"});
  // The NoDisplay=true in the text belongs to the action group, so it must not hide the
  // application.
  EXPECT_TRUE(entry->shown);
}

TEST(DesktopEntry, LocalisesByTheFirstLanguageWithATranslation) {
  struct Case {
    const char* name;
    std::vector<std::string> languages;
    const char* expected;
  };
  const std::string text =
      "[Desktop Entry]\nType=Application\nName=Editor\nName[de]=Bearbeiter\nName[pt_BR]=Editor BR\n"
      "Name[pt]=Editor PT\nExec=editor\n";
  // pt-BR has a translation of its own, while pt-PT has none and falls back to Name[pt]. With fr
  // before de, the German name wins over the plain Name, as later languages are tried first.
  const Case cases[] = {
      {"no languages", {}, "Editor"},
      {"language only", {"de-AT"}, "Bearbeiter"},
      {"region first", {"pt-BR"}, "Editor BR"},
      {"language of another region", {"pt-PT"}, "Editor PT"},
      {"untranslated before translated", {"fr", "de"}, "Bearbeiter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto entry = parseDesktopEntry(text, c.languages);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, c.expected);
  }
}

TEST(DesktopEntry, FindsTheProgramOfEveryCommandForm) {
  struct Case {
    const char* exec;
    std::vector<std::string> programs;
  };
  // The quoted path keeps its space and stays one word. A bare "env" names no program, yet the
  // entry still parses, with an empty list.
  const Case cases[] = {
      {"firefox-esr %u", {"firefox-esr"}},
      {"/usr/lib/libreoffice/program/soffice --writer", {"soffice"}},
      {"\"/opt/My App/app-bin\" --flag", {"app-bin"}},
      {"env A=1 B=2 code --new-window", {"code"}},
      {"/usr/bin/env app", {"app"}},
      {"env", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exec);
    const auto entry = parseDesktopEntry(
        "[Desktop Entry]\nType=Application\nName=A\nExec=" + std::string(c.exec) + "\n", {});
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->programs, c.programs);
  }
}

TEST(DesktopEntry, HiddenAndUndisplayedEntriesAreNotShown) {
  // The extra line lands in the still open [Desktop Entry] group, because the fixed text ends with
  // a newline and starts no other group.
  const auto entry = [](const std::string& extra) {
    return parseDesktopEntry("[Desktop Entry]\nType=Application\nName=A\nExec=a\n" + extra, {});
  };
  EXPECT_TRUE(entry("")->shown);
  EXPECT_TRUE(entry("NoDisplay=false\n")->shown);
  EXPECT_FALSE(entry("NoDisplay=true\n")->shown);
  EXPECT_FALSE(entry("Hidden=true\n")->shown);
}

TEST(DesktopEntry, UnescapesValues) {
  const auto entry =
      parseDesktopEntry("[Desktop Entry]\nType=Application\nName= Two\\sWords\\\\ \nExec=a\n", {});
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->name, "Two Words\\");
}

TEST(DesktopEntry, RefusesWhatIsNoApplication) {
  const char* texts[] = {
      "",
      "Type=Application\nName=A\n",
      "[Desktop Entry]\nType=Link\nName=A\nURL=https://example.com\n",
      "[Desktop Entry]\nType=Application\nExec=a\n",
      "[Desktop Action x]\nType=Application\nName=A\n",
  };
  for (const auto* text : texts) EXPECT_FALSE(parseDesktopEntry(text, {})) << text;
}

TEST(DesktopEntry, IdentifiersComeFromDesktopFileNames) {
  EXPECT_EQ(desktopFileIdentifier("org.gnome.Terminal.desktop"), "org.gnome.Terminal");
  // Taking the suffix off would leave an empty identifier, which counts as none.
  EXPECT_FALSE(desktopFileIdentifier(".desktop"));
  EXPECT_FALSE(desktopFileIdentifier("readme.txt"));
  EXPECT_FALSE(desktopFileIdentifier("app.desktop.bak"));
}

}  // namespace
}  // namespace tolv::platform
