/*
 * Layout JSON files are written to a scratch folder and read back, once directly through
 * KeyLayout::load and once through KeyLayoutStore, which picks a file by language and keeps what
 * it loaded. A load yields either a layout or an error, and the error tests compare the error's
 * text. The store tests depend on order: they add, break or delete files between lookups, so that
 * a result shows whether it came from disk or from the cache. The last test only checks a
 * character mapping and needs no files.
 */
#include "TolvCore/Session/key_layout.h"

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Platform/tests/Files/test_files.h"
#include "TolvCore/Session/key_layout_store.h"

namespace tolv::core {
namespace {

class KeyLayoutFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own name is part of the path, so tests that run at the same time in separate
    // processes do not delete each other's files.
    directory = std::filesystem::temp_directory_path() /
                ("tolv_layouts_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    platform::testing::freshFolder(directory);
  }
  void TearDown() override { std::filesystem::remove_all(directory); }

  std::filesystem::path write(const std::string& base, const std::string& json) {
    // The base name here is the same one the store derives from a language, so write("ug", ...) is
    // what a lookup for Language::ug finds.
    const auto file = directory / (base + ".json");
    // The stream is a temporary and closes at the end of the statement, so the content is complete
    // before a caller loads the file. An existing file of that name is overwritten, which lets a
    // table reuse one name.
    std::ofstream(file) << json;
    return file;
  }

  // Reduces the load result to one string, "loaded" standing for success, so that success and
  // failure can be compared in the same way.
  static std::string loadError(const std::filesystem::path& file, Language language) {
    auto loaded = KeyLayout::load(file, language);
    if (auto* error = std::get_if<KeyLayout::LoadError>(&loaded)) return error->description();
    return "loaded";
  }

  std::filesystem::path directory;
};

TEST_F(KeyLayoutFiles, ReadsEveryFieldWithItsDefault) {
  // The unknown entry must not make the load fail, and page_next is left out on purpose to see its
  // default.
  const auto file = write("zh", R"({"language": "zh", "source": "here", "verify": ["a", "b"],
      "ascii_passthrough": true, "stack_keys": ["m"], "page_prev": "-", "page_next_punct": ".",
      "unknown": 5, "keys": {"a": {"base": "a", "shift": "A"}, "b": {"base": "b"}, "c": {"base": ""}}})");
  auto loaded = KeyLayout::load(file, Language::zh);
  const auto* layout = std::get_if<KeyLayout>(&loaded);
  // A failed load leaves the pointer null, so the test has to stop here before it is dereferenced.
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->source, "here");
  EXPECT_EQ(layout->verifyNotes, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(layout->asciiPassthrough);
  EXPECT_TRUE(layout->isStackKey("m"));
  EXPECT_FALSE(layout->isStackKey("M"));
  EXPECT_EQ(layout->pagePrevKey, "-");
  // The two next-page keys are separate fields: setting the punctuation one does not fill in the
  // plain one.
  EXPECT_FALSE(layout->pageNextKey.has_value());
  EXPECT_EQ(layout->pageNextPunctKey, ".");
  EXPECT_EQ(layout->output("a", true), "A");
  EXPECT_EQ(layout->output("b", true), "b");  // no shift: the base
  // An empty base counts as no output. With shift the lookup falls back to that same empty base,
  // so it finds nothing either.
  EXPECT_FALSE(layout->output("c", false).has_value());
  EXPECT_FALSE(layout->output("c", true).has_value());
  EXPECT_FALSE(layout->output("A", false).has_value());  // names are not folded
}

TEST_F(KeyLayoutFiles, ReportsEachLoadError) {
  struct Case {
    const char* name;
    std::string json;
    Language language;
    // The start of the message. An expectation that ends in ": " is followed by a parser detail
    // whose wording is not pinned down.
    std::string expected;
  };
  const Case cases[] = {
      {"language mismatch", R"({"language": "zh", "keys": {}})", Language::latin,
       "键位表语种不符: 期望 latin, 实为 zh"},
      {"not json", "{", Language::zh, "键位表解析失败 layout.json: "},
      {"missing language", R"({"keys": {}})", Language::zh, "键位表解析失败 layout.json: "},
      {"missing keys", R"({"language": "zh"})", Language::zh, "键位表解析失败 layout.json: "},
      {"missing base", R"({"language": "zh", "keys": {"a": {"shift": "A"}}})", Language::zh,
       "键位表解析失败 layout.json: "},
      {"wrong type", R"({"language": "zh", "ascii_passthrough": "yes", "keys": {}})", Language::zh,
       "键位表解析失败 layout.json: "},
      {"number key", R"({"language": "zh", "keys": {"a": {"base": 1}}})", Language::zh,
       "键位表解析失败 layout.json: "},
      {"not an object", R"(["zh"])", Language::zh, "键位表解析失败 layout.json: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = write("layout", c.json);
    const std::string description = loadError(file, c.language);
    EXPECT_TRUE(description.starts_with(c.expected)) << description;
    if (c.expected.ends_with(": ")) {
      // The detail must not be empty, so the message has to be longer than its fixed start.
      EXPECT_GT(description.size(), c.expected.size());
    }
  }
  // A missing file is reported with its full path, whereas the parse errors above give only the
  // file name.
  EXPECT_EQ(loadError(directory / "none.json", Language::zh), "键位表缺失: " + (directory / "none.json").string());
}

// Only a readable regular file is a layout file: anything else in its place is
// reported missing, and a FIFO is refused without waiting for a writer.
TEST_F(KeyLayoutFiles, ReportsAPathThatIsNoRegularFileAsMissing) {
  const auto folder = directory / "folder.json";
  std::filesystem::create_directory(folder);
  const auto fifo = directory / "fifo.json";
  // Opening a FIFO for reading normally blocks until a writer appears. None exists here, so a
  // loader that opened it first would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto dangling = directory / "dangling.json";
  std::filesystem::create_symlink(directory / "gone.json", dangling);
  const auto linked = directory / "linked.json";
  // Links are followed: this one leads to a regular file and loads, while the dangling one leads
  // nowhere and counts as missing.
  std::filesystem::create_symlink(write("zh", R"({"language": "zh", "keys": {}})"), linked);
  for (const auto& path : {folder, fifo, dangling}) {
    SCOPED_TRACE(path.string());
    EXPECT_EQ(loadError(path, Language::zh), "键位表缺失: " + path.string());
  }
  EXPECT_EQ(loadError(linked, Language::zh), "loaded");
}

TEST_F(KeyLayoutFiles, StoreFallsBackToPlainTibetanAndCachesUnderTheVariant) {
  KeyLayoutStore store;
  EXPECT_FALSE(store.layout(Language::bo).has_value());  // no directory yet
  store.layoutsDirectory = directory;
  write("bo", R"({"language": "bo", "keys": {"k": {"base": "ཀ"}}})");
  store.setBoVariant(BoKeyboardVariant::sambhota);
  // The file base names the variant even though only bo.json exists so far; the fallback happens
  // later, during the load.
  EXPECT_EQ(store.fileBase(Language::bo), "bo_sambhota");
  EXPECT_EQ(store.fileBase(Language::mnCyrl), "mn_cyrl");
  ASSERT_TRUE(store.layout(Language::bo).has_value());
  // Cached under "bo_sambhota": a new variant file is not read until the cache empties.
  write("bo_sambhota", R"({"language": "bo", "keys": {"k": {"base": "ཁ"}}})");
  EXPECT_EQ(store.layout(Language::bo)->output("k", false), "ཀ");
  store.setBoVariant(BoKeyboardVariant::microsoft);
  // The variant is the same as before the two calls, yet the next lookup reads the new file, so
  // changing the variant is what drops the cached layout.
  store.setBoVariant(BoKeyboardVariant::sambhota);
  EXPECT_EQ(store.layout(Language::bo)->output("k", false), "ཁ");
  // A broken variant file falls back too.
  write("bo_microsoft", "broken");
  store.setBoVariant(BoKeyboardVariant::microsoft);
  EXPECT_EQ(store.layout(Language::bo)->output("k", false), "ཀ");
}

TEST_F(KeyLayoutFiles, StoreRetriesFailedLoadsAndKeepsGoodOnes) {
  KeyLayoutStore store;
  store.layoutsDirectory = directory;
  // This failure must not be remembered, or the file written next would go unnoticed.
  EXPECT_FALSE(store.layout(Language::ug).has_value());
  write("ug", R"({"language": "ug", "keys": {"a": {"base": "ھ"}}})");
  ASSERT_TRUE(store.layout(Language::ug).has_value());
  std::filesystem::remove(directory / "ug.json");
  // The file is gone, so the layout can only come from the cache; after invalidate() the same
  // lookup fails.
  EXPECT_TRUE(store.layout(Language::ug).has_value());
  store.invalidate();
  EXPECT_FALSE(store.layout(Language::ug).has_value());
  // Latin has no fallback file.
  write("bo", R"({"language": "latin", "keys": {}})");
  // The file just written declares Latin and would load if it were tried, so the empty result
  // shows that bo.json is not consulted for this language.
  EXPECT_FALSE(store.layout(Language::latin).has_value());
}

// A single consonant from U+0F40 to U+0F69 moves up by 0x50, for example 0F40 + 50 = 0F90. The
// code points just outside that range, longer strings, other scripts and empty text come back
// unchanged.
TEST(TibetanSubjoined, MovesOnlySingleConsonants) {
  EXPECT_EQ(tibetanSubjoined("\u0F40"), "\u0F90");
  EXPECT_EQ(tibetanSubjoined("\u0F69"), "\u0FB9");
  EXPECT_EQ(tibetanSubjoined("\u0F51"), "\u0FA1");
  EXPECT_EQ(tibetanSubjoined("\u0F40\u0F0B"), "\u0F40\u0F0B");
  EXPECT_EQ(tibetanSubjoined("\u0F6A"), "\u0F6A");
  EXPECT_EQ(tibetanSubjoined("\u0F3F"), "\u0F3F");
  EXPECT_EQ(tibetanSubjoined("k"), "k");
  EXPECT_EQ(tibetanSubjoined(""), "");
}

}  // namespace
}  // namespace tolv::core
