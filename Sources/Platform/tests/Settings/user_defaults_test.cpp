/*
 * Exercises UserDefaults against real ini files: how values are written and read back, which
 * source wins and what a write leaves alone. A read takes an argument value first, then the stored
 * one, then the registered one, while set and remove work on the file. Several tests open a second
 * object over the same file to show that a result comes from the file and not from the object that
 * wrote it.
 */
#include "Platform/Settings/user_defaults.h"

#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "Platform/Files/folders.h"
#include "Platform/tests/Files/test_files.h"

namespace tolv::platform {
namespace {

using testing::contents;
using testing::writeBytes;
using Value = UserDefaults::Value;

// Gives a path with no file behind it, so a test starts with nothing stored even after an earlier
// run; removing an absent file is no error. Each caller needs a name of its own, or two tests
// would share one file.
std::filesystem::path freshFile(const std::string& name) {
  const auto file = Folders::preferences() / (name + ".ini");
  std::filesystem::create_directories(file.parent_path());
  std::filesystem::remove(file);
  return file;
}

TEST(UserDefaults, KeepsTheFormOfEveryValueAcrossObjects) {
  const auto file = freshFile("forms");
  // Holds values that a loose format would blur: a real 0.0 and an integer, an empty text and an
  // empty list, a list of one and its element. 4294967299 is 2^32 + 3, so it would come back as 3
  // if cut to 32 bits.
  const Value values[] = {
      true,
      false,
      std::int64_t{60},
      std::int64_t{4294967299},
      0.0,
      20.7,
      "plain",
      "",
      "a, b; \"quoted\" = [x] @start \\ back",
      "蒙古文 ᠮᠣᠩᠭᠣᠯ ئۇيغۇرچە",
      Value::array(),
      Value::array({"one"}),
      Value::array({"a,b", "", "c"}),
      Value::object({{"x", 1.5}, {"y", -2.0}}),
  };
  {
    UserDefaults writer(file);
    for (std::size_t i = 0; i < std::size(values); ++i) ASSERT_TRUE(writer.set("k" + std::to_string(i), values[i]));
  }
  UserDefaults reader(file);
  for (std::size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(values[i].dump());
    const auto read = reader.object("k" + std::to_string(i));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, values[i]);
    // Equality alone isn't enough: JSON numbers 0 and 0.0 compare equal, so a real that came back
    // as an integer would pass the line above.
    EXPECT_EQ(read->type(), values[i].type());
  }
}

TEST(UserDefaults, StoredValuesWinOverRegisteredOnesUntilRemoved) {
  UserDefaults defaults(freshFile("registration"));
  defaults.registerDefaults({{"learning.enabled", true}, {"ui.skin", "paper"}});
  EXPECT_TRUE(defaults.boolean("learning.enabled"));
  // storedObject looks past registered values, so nullopt shows that registering stored nothing.
  EXPECT_EQ(defaults.storedObject("learning.enabled"), std::nullopt);
  ASSERT_TRUE(defaults.set("learning.enabled", false));
  // A stored false is a value and not an absence, so it hides the registered true.
  EXPECT_FALSE(defaults.boolean("learning.enabled"));
  ASSERT_TRUE(defaults.remove("learning.enabled"));
  EXPECT_TRUE(defaults.boolean("learning.enabled"));
  EXPECT_EQ(defaults.object("missing"), std::nullopt);

  ASSERT_TRUE(defaults.set("stored.only", 3));
  const auto all = defaults.dictionaryRepresentation();
  // The two registered keys and stored.only; learning.enabled counts once more through its
  // registration, as its stored value is gone.
  EXPECT_EQ(all.size(), 3u);
  EXPECT_EQ(all.at("ui.skin"), "paper");
  EXPECT_EQ(all.at("stored.only"), 3);
}

TEST(UserDefaults, ArgumentValuesWinOverStoredOnesAndAreNeverWritten) {
  const auto file = freshFile("arguments");
  UserDefaults defaults(file);
  defaults.registerDefaults({{"backdrop", "grassland"}});
  ASSERT_TRUE(defaults.set("backdrop", "desert"));
  defaults.setArgumentValue("backdrop", "mist");
  EXPECT_EQ(defaults.string("backdrop"), "mist");
  EXPECT_EQ(defaults.dictionaryRepresentation().at("backdrop"), "mist");
  // A write of another key keeps the stored preference, and another object
  // over the same file never sees this process's argument.
  ASSERT_TRUE(defaults.set("other", 1));
  // storedObject passes over the argument too. Had the write of the other key saved the values as
  // they read, mist would now be stored.
  EXPECT_EQ(defaults.storedObject("backdrop"), "desert");
  EXPECT_EQ(UserDefaults(file).string("backdrop"), "desert");
}

TEST(UserDefaults, TypedReadsConvertBetweenNumbersBooleansAndTexts) {
  UserDefaults defaults(freshFile("typed"));
  struct Case {
    const char* name;
    Value stored;
    bool boolean;
    std::int64_t integer;
    double real;
  };
  // Reals are cut towards zero (20.9 to 20, -2.5 to -2) and held to the integer range (1e300 to
  // INT64_MAX). A text gives its number, with blanks around it allowed, or 0 if it has none, so
  // YES is true and yet 0. A list reads as false and zero rather than failing.
  const Case cases[] = {
      {"true", true, true, 1, 1.0},
      {"zero", 0, false, 0, 0.0},
      {"negative", -7, true, -7, -7.0},
      {"fraction", 20.9, true, 20, 20.9},
      {"negative fraction", -2.5, true, -2, -2.5},
      {"huge double", 1e300, true, INT64_MAX, 1e300},
      {"numeric text", " 42 ", true, 42, 42.0},
      {"yes text", "YES", true, 0, 0.0},
      {"other text", "hello", false, 0, 0.0},
      {"list", Value::array({"a"}), false, 0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(defaults.set("v", c.stored));
    EXPECT_EQ(defaults.boolean("v"), c.boolean);
    EXPECT_EQ(defaults.integer("v"), c.integer);
    EXPECT_DOUBLE_EQ(defaults.real("v"), c.real);
  }
  EXPECT_FALSE(defaults.boolean("missing"));
  EXPECT_EQ(defaults.integer("missing"), 0);
  // v still holds the list from the last case, and string doesn't turn a list into text.
  EXPECT_EQ(defaults.string("v"), std::nullopt);
  ASSERT_TRUE(defaults.set("mixed", Value::array({"a", 1})));
  // One element that isn't a text refuses the whole list; the 1 is neither dropped nor converted.
  EXPECT_EQ(defaults.stringList("mixed"), std::nullopt);
  EXPECT_EQ(defaults.dictionary("mixed"), std::nullopt);
}

TEST(UserDefaults, ALineEditedByHandReadsAsItsText) {
  const auto file = freshFile("hand");
  // Without quotes the value isn't JSON, so the raw text is taken.
  std::ofstream(file) << "[General]\ngreeting=hello world\n";
  UserDefaults defaults(file);
  EXPECT_EQ(defaults.string("greeting"), "hello world");
}

TEST(UserDefaults, WritingOneKeyKeepsEveryOtherLineByteForByte) {
  const auto file = freshFile("untouched");
  // Lines edited by hand: a comment, text that is not JSON, bytes that are not
  // UTF-8, values ending in a carriage return, a number in a form JSON would
  // write differently, a key escaped by hand, and a last line without a line
  // feed.
  const std::string kept =
      "[General]\n"
      "# kept as written\n"
      "raw=hello world\n"
      "bin=\xFF\xFE ok\n"
      "cr=abc\r\r\n"
      "inner=a\rb\n"
      "crlf=\"x\"\r\n"
      "number=1.50\n"
      "my%2dkey=7\n"
      "noequals\n";
  writeBytes(file, kept + "last=tail\r");
  UserDefaults defaults(file);
  EXPECT_EQ(defaults.string("bin"), "\xFF\xFE ok") << "a value that is not UTF-8 reads raw";
  // Only the carriage return right before the line feed belongs to the line's end, so \r\r\n
  // leaves one in the value, and one in the middle, as in inner, stays.
  EXPECT_EQ(defaults.string("cr"), "abc\r");
  EXPECT_EQ(defaults.string("inner"), "a\rb");
  // At the end of the file a carriage return is dropped even with no line feed after it.
  EXPECT_EQ(defaults.string("last"), "tail");

  ASSERT_TRUE(defaults.set("added", 1));
  // The unfinished last line gets its line feed first, or added=1 would run on into it. Its
  // carriage return stays in the file.
  EXPECT_EQ(contents(file), kept + "last=tail\r\nadded=1\n");
  // A text is written as quoted JSON, which escapes the carriage return, so it can't be taken for
  // part of the line's end.
  ASSERT_TRUE(defaults.set("ends.in.cr", "abc\r"));
  EXPECT_EQ(defaults.string("ends.in.cr"), "abc\r");
  ASSERT_TRUE(defaults.set("raw", "changed"));
  ASSERT_TRUE(defaults.remove("added"));
  // An absent key is no failure, and the other key in the list is still removed.
  ASSERT_TRUE(defaults.remove(std::vector<std::string>{"ends.in.cr", "absent"}));
  std::string expected = kept + "last=tail\r\n";
  // 15 is the length of raw=hello world. A changed line keeps its place, whereas a new key goes to
  // the end.
  expected.replace(expected.find("raw=hello world"), 15, "raw=\"changed\"");
  EXPECT_EQ(contents(file), expected);

  EXPECT_EQ(defaults.string("bin"), "\xFF\xFE ok");
  EXPECT_EQ(defaults.string("cr"), "abc\r");
  EXPECT_EQ(defaults.real("number"), 1.5);
  // The file spells this key my%2dkey; keys are compared unescaped, so the hand-written form is
  // found.
  EXPECT_EQ(defaults.integer("my-key"), 7);
}

TEST(UserDefaults, ALaterLineOfAKeyWinsAndAWriteLeavesOneLine) {
  const auto file = freshFile("repeated");
  writeBytes(file, "[General]\nk=1\nother=x y\nk=2\n");
  UserDefaults defaults(file);
  EXPECT_EQ(defaults.integer("k"), 2);
  ASSERT_TRUE(defaults.set("k", 3));
  // Both old lines of k are gone, so no stale 1 can come back, and the unquoted text of other is
  // not rewritten.
  EXPECT_EQ(contents(file), "[General]\nother=x y\nk=3\n");
  ASSERT_TRUE(defaults.set("new", true));
  EXPECT_EQ(contents(file), "[General]\nother=x y\nk=3\nnew=true\n");
}

TEST(UserDefaults, EveryReadSeesWritesMadeThroughAnotherObject) {
  const auto file = freshFile("shared");
  UserDefaults first(file);
  UserDefaults second(file);
  // This read comes before the first write, so an object that held on to what it had read would go
  // on reporting no value.
  EXPECT_EQ(second.object("k"), std::nullopt);
  for (int i = 0; i < 20; ++i) {
    // For 0 to 9 the file keeps the same length, so a look at its size alone would miss these
    // changes.
    ASSERT_TRUE(first.set("k", i));
    EXPECT_EQ(second.integer("k"), i);
  }
  ASSERT_TRUE(second.remove("k"));
  EXPECT_EQ(first.object("k"), std::nullopt);
}

TEST(UserDefaults, FileLockedUpdatesFromManyWritersLoseNothing) {
  const auto file = freshFile("counter");
  constexpr int kWriters = 4;
  constexpr int kIncrements = 50;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&file] {
      UserDefaults defaults(file);  // as another process would, with its own object
      for (int i = 0; i < kIncrements; ++i) {
        // Read, addition and write have to share one lock: if two writers both read 7, both would
        // store 8 and an increment would be lost. It also means set has to work while its own
        // object holds the lock.
        ASSERT_TRUE(defaults.withFileLock([&] { ASSERT_TRUE(defaults.set("count", defaults.integer("count") + 1)); }));
      }
    });
  }
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(UserDefaults(file).integer("count"), kWriters * kIncrements);
}

TEST(UserDefaults, RemovingThePersistentDomainEmptiesOnlyThatStore) {
  const auto file = freshFile("remove_domain");
  const auto other = UserDefaults::atFile(freshFile("remove_domain_other"));
  ASSERT_TRUE(other->set("kept", 1));
  UserDefaults defaults(file);
  defaults.registerDefaults({{"size", 3}});
  defaults.setArgumentValue("mode", "argument");
  ASSERT_TRUE(defaults.set("size", 9));
  ASSERT_TRUE(defaults.set("gone", "x"));

  // Takes away the file but not what the object holds in memory: size falls back from 9 to the
  // registered 3, and mode keeps its argument.
  ASSERT_TRUE(defaults.removePersistentDomain());
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(defaults.integer("size"), 3);
  EXPECT_EQ(defaults.object("gone"), std::nullopt);
  EXPECT_EQ(defaults.string("mode"), "argument");
  EXPECT_EQ(other->integer("kept"), 1);
  // Nothing stored is nothing to remove.
  EXPECT_TRUE(defaults.removePersistentDomain());
}

TEST(UserDefaults, SuiteNamesAreOneSafePathSegment) {
  std::string error;
  // The name becomes a file name in the preferences folder, so an empty one, a separator or a
  // leading dot gives null and an error text.
  for (const char* bad : {"", "../escape", "a/b", ".hidden"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(UserDefaults::suite(bad, &error), nullptr);
    EXPECT_NE(error.find("invalid defaults suite name"), std::string::npos);
  }
  const auto suite = UserDefaults::suite("selfcheck");
  ASSERT_NE(suite, nullptr);
  EXPECT_EQ(suite->file(), Folders::preferences() / "selfcheck.ini");
  // Asking again gives the same object, not just another over the same file.
  EXPECT_EQ(UserDefaults::suite("selfcheck"), suite);
}

// The expected file is named after the test binary, so renaming the binary means changing this
// test.
TEST(UserDefaults, StandardDefaultsAreNamedAfterTheBundleIdentifier) {
  // The test process has no bundle, so its executable's name stands in.
  EXPECT_EQ(UserDefaults::standard()->file(), Folders::preferences() / "tolv_platform_tests.ini");
}

}  // namespace
}  // namespace tolv::platform
