/*
 * Exercises the tar.gz extractor end to end: archives are built in memory or by real tools,
 * written to a scratch folder, extracted, and compared with what appears. The extractor asks a
 * decide callback where an entry's data should go and returns the names it wrote, so the fixture
 * records the names asked about and tests compare both lists. Entries that are skipped or refused
 * must still have their data read past, so several archives end with a file that has to come out
 * intact. Direct calls to the number, PAX and gzip header parsers cover further edges.
 */
#include "TolvCore/Packs/mini_tar.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/Packs/gzip_inflater.h"
#include "TolvCore/tests/Packs/tar_fixture.h"

extern char** environ;

namespace tolv::core {
namespace {

namespace fs = std::filesystem;
using testing::gzipMember;
using testing::GzipOptions;
using testing::readFile;
using testing::TarBuilder;
using testing::writeFile;

// mt19937 yields the same sequence on any platform for a given seed. Taking the low byte directly,
// not through a distribution, keeps the data equally fixed, so contents do not vary between runs.
std::string randomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// Runs a program found through PATH and waits for it. The result is its exit code, or -1 if it
// could not be started or was ended by a signal, so comparing with 0 covers those failures too.
// The list must not be empty, because its first element is the program.
int run(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class MiniTarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testing::scratchFolder("minitar");
    fs::create_directories(root);
    // Only named, not created, so the extractor has to make this folder unless a test does.
    out = root / "out";
  }
  void TearDown() override { fs::remove_all(root); }

  // Writes `bytes` as an archive file and extracts it below `out`, recording
  // every name `decide` was asked about.
  Result<std::vector<std::string>, MiniTarError> extractBytes(std::string_view bytes) {
    writeFile(root / "archive.tar.gz", bytes);
    return extractFile(root / "archive.tar.gz");
  }
  Result<std::vector<std::string>, MiniTarError> extractFile(
      const fs::path& archive, std::int64_t cap = MiniTar::kDefaultMaxWrittenBytes) {
    // One test may extract several archives; the list then describes the last one alone.
    asked.clear();
    return MiniTar::extract(
        archive,
        [this](const std::string& name) {
          // Noted before the answer, so a name that was asked about shows up even if writing it
          // fails. Joining an absolute name would discard `out`, so this depends on the extractor
          // passing relative names.
          asked.push_back(name);
          return MiniTar::Decision::write(out / name);
        },
        {}, cap);
  }
  Result<std::vector<std::string>, MiniTarError> extractTar(const TarBuilder& tar) {
    return extractBytes(gzipMember(tar.bytes()));
  }

  fs::path root;
  fs::path out;
  std::vector<std::string> asked;
};

// A tree with the things archivers treat specially: an empty file, binary
// data over several blocks, a path over 100 bytes with non-ASCII text, a
// symbolic link, a hard link and an empty folder.
struct SourceTree {
  std::map<std::string, std::string> files;
  std::set<std::string> notWritten;

  explicit SourceTree(const fs::path& folder) {
    // This is 218 bytes in UTF-8, where the two Chinese characters take three each. The name field
    // of a tar header holds 100, so the archiver needs another way to store it.
    const std::string longName = "long/" + std::string(60, 'a') + "/" + std::string(60, 'b') + "/词库-" +
                                 std::string(80, 'c') + ".txt";
    // The 200 * 1024 + 17 random bytes fill 400 blocks of 512 and 17 bytes of one more, so 495
    // bytes of padding have to be skipped before the next header.
    files = {{"hello.txt", "hello\n"},
             {"empty.bin", ""},
             {"bin/random.dat", randomBytes(200 * 1024 + 17, 7)},
             {longName, "long name\n"}};
    for (const auto& [name, data] : files) {
      fs::create_directories((folder / name).parent_path());
      writeFile(folder / name, data);
    }
    fs::create_symlink("hello.txt", folder / "link-to-hello");
    // Named to sort after its original: archivers store the later of the two
    // as the link.
    fs::create_hard_link(folder / "hello.txt", folder / "zz-hard.txt");
    fs::create_directories(folder / "emptydir");
    notWritten = {"link-to-hello", "emptydir"};
  }
};

TEST_F(MiniTarTest, ExtractsArchivesOfGnuTarAndPythonByteForByte) {
  const auto source = root / "src";
  const SourceTree tree(source);
  struct Case {
    std::string name;
    std::vector<std::string> command;
    std::string top;  // folder the names start with
  };
  const std::string python =
      "import sys, tarfile\n"
      "fmt = {'pax': tarfile.PAX_FORMAT, 'gnu': tarfile.GNU_FORMAT}[sys.argv[3]]\n"
      "with tarfile.open(sys.argv[1], 'w:gz', format=fmt) as t: t.add(sys.argv[2], arcname='pkg')\n";
  // tar is given ".", so its names begin with "./", which the extractor strips; Python stores them
  // below pkg. Sorting makes sure hello.txt is stored before zz-hard.txt. In directory order the
  // hard link could come first, and hello.txt would then be the link that is not extracted.
  const std::vector<Case> cases = {
      {"gnu tar pax",
       {"tar", "--format=pax", "--sort=name", "-czf", (root / "a.tgz").string(), "-C", source.string(), "."},
       ""},
      {"gnu tar gnu",
       {"tar", "--format=gnu", "--sort=name", "-czf", (root / "a.tgz").string(), "-C", source.string(), "."},
       ""},
      {"python pax",
       {TOLV_TEST_PYTHON, "-c", python, (root / "a.tgz").string(), source.string(), "pax"},
       "pkg/"},
      {"python gnu",
       {TOLV_TEST_PYTHON, "-c", python, (root / "a.tgz").string(), source.string(), "gnu"},
       "pkg/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out);
    ASSERT_EQ(run(c.command), 0);
    const auto written = extractFile(root / "a.tgz");
    ASSERT_TRUE(written.ok()) << written.error().message;
    std::set<std::string> expected;
    for (const auto& [name, data] : tree.files) {
      expected.insert(c.top + name);
      EXPECT_EQ(readFile(out / (c.top + name)), data) << name;
    }
    // The hard link is stored as a link to the first copy and creates nothing.
    EXPECT_EQ(std::set<std::string>(written->begin(), written->end()), expected);
    EXPECT_EQ(std::set<std::string>(asked.begin(), asked.end()), expected);
    // symlink_status looks at the item itself; exists on the bare path would follow a link and
    // miss one whose target is absent.
    for (const auto& name : tree.notWritten)
      EXPECT_FALSE(fs::exists(fs::symlink_status(out / (c.top + name)))) << name;
    EXPECT_FALSE(fs::exists(out / (c.top + "zz-hard.txt")));
  }
}

// Leading "./" and "/" are dropped and doubled or trailing slashes collapse, but a "." in the
// middle stays: "./a/./b" gives "a/./b". A ".." component refuses the name, even in "a/../b",
// which would not leave the folder. A name with nothing left, such as "./" or "/", is refused as
// well.
TEST_F(MiniTarTest, NamesReachDecideNormalisedAndUnsafeOnesNever) {
  struct Case {
    std::string name;
    std::optional<std::string> asked;
  };
  const std::vector<Case> cases = {
      {"./a/./b", "a/./b"},   {"/etc/x", "etc/x"},      {"a//b/", "a/b"},     {".//x", "x"},
      {"../x", std::nullopt}, {"a/../b", std::nullopt}, {"./", std::nullopt}, {"/", std::nullopt},
      {"", std::nullopt},     {"x/..", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MiniTar::normalize(c.name), c.asked);
    fs::remove_all(out);
    const auto written =
        extractTar(TarBuilder().add({.name = c.name, .data = "data"}).file("after", "ok").end());
    ASSERT_TRUE(written.ok()) << written.error().message;
    std::vector<std::string> expected;
    if (c.asked) expected.push_back(*c.asked);
    expected.push_back("after");
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(*written, expected);
    // Refused entries leave no trace, and their data is read past.
    EXPECT_EQ(readFile(out / "after"), "ok");
  }
  // This is where "../x" would land if it were joined to `out`.
  EXPECT_FALSE(fs::exists(root / "x"));
}

// A PAX path is taken whole; one that holds a NUL byte names no file the
// system could create under that name, and is refused like other unsafe names.
TEST_F(MiniTarTest, APaxPathHoldingANulByteIsRefused) {
  // The length is given because the literal holds a NUL: 4 + 1 + 4 = 9 bytes. Without it the
  // string would end at "safe".
  const std::string withNul("safe\0.txt", 9);
  EXPECT_EQ(MiniTar::normalize(withNul), std::nullopt);
  TarBuilder tar;
  tar.add({.name = "pax", .data = TarBuilder::paxRecord("path", withNul), .typeflag = 'x'});
  // The refused PAX path still replaces the header's name; falling back to "entry" would extract
  // the data under a name the PAX header had overridden.
  tar.file("entry", "data");
  tar.file("after", "ok");
  const auto written = extractTar(tar.end());
  ASSERT_TRUE(written.ok()) << written.error().message;
  EXPECT_EQ(*written, std::vector<std::string>{"after"});
  EXPECT_EQ(asked, std::vector<std::string>{"after"});
  EXPECT_FALSE(fs::exists(out / "safe"));
  EXPECT_FALSE(fs::exists(out / "entry"));
}

TEST_F(MiniTarTest, LongNamesPrefixesAndPaxPaths) {
  const std::string longName = std::string(150, 'n') + ".txt";
  TarBuilder tar;
  tar.add({.name = "c.txt", .data = "1", .prefix = "a/b"});
  // The data of an L entry is the name of the next entry. Its closing NUL is not part of the name;
  // the L entry further down has none and works too.
  tar.add({.name = "././@LongLink", .data = longName + std::string(1, '\0'), .typeflag = 'L'});
  tar.file("short-gnu", "2");
  tar.add({.name = "pax",
           .data = TarBuilder::paxRecord("linkpath", "elsewhere") + TarBuilder::paxRecord("path", "from-pax"),
           .typeflag = 'x'});
  tar.file("short-pax", "3");
  // A PAX path wins over a GNU long name given for the same entry.
  tar.add({.name = "././@LongLink", .data = "gnu-name", .typeflag = 'L'});
  tar.add({.name = "pax", .data = TarBuilder::paxRecord("path", "pax-name"), .typeflag = 'x'});
  tar.file("short-both", "4");
  // A global header renames nothing.
  tar.add({.name = "global", .data = TarBuilder::paxRecord("path", "global-name"), .typeflag = 'g'});
  // It also shows that a PAX path serves one entry only: pax-name, set for the entry before, is
  // not carried over.
  tar.file("plain", "5");
  // Without the ustar magic the prefix field is not read.
  tar.add({.name = "no-magic", .data = "6", .prefix = "ignored", .magic = ""});
  const auto written = extractTar(tar.end());
  ASSERT_TRUE(written.ok()) << written.error().message;
  EXPECT_EQ(*written,
            (std::vector<std::string>{"a/b/c.txt", longName, "from-pax", "pax-name", "plain", "no-magic"}));
  EXPECT_EQ(readFile(out / longName), "2");
  EXPECT_EQ(readFile(out / "pax-name"), "4");
}

TEST_F(MiniTarTest, SpecialEntriesCreateNothingAndFilesGetTheirFolders) {
  TarBuilder tar;
  // Links, devices, folders, FIFOs, contiguous files and the GNU long link name. Type 7 is given
  // data, so the ten bytes of "contiguous" and their padding must be passed over for the next
  // header to be found.
  for (const char type : {'1', '2', '3', '4', '5', '6', '7', 'K'}) {
    tar.add(
        {.name = std::string("special-") + type, .data = type == '7' ? "contiguous" : "", .typeflag = type});
  }
  tar.file("deep/er/file.txt", "content");
  tar.file("zero", "");
  const auto written = extractTar(tar.end());
  ASSERT_TRUE(written.ok()) << written.error().message;
  EXPECT_EQ(*written, (std::vector<std::string>{"deep/er/file.txt", "zero"}));
  EXPECT_EQ(readFile(out / "deep/er/file.txt"), "content");
  EXPECT_TRUE(fs::is_regular_file(out / "zero"));
  EXPECT_EQ(fs::file_size(out / "zero"), 0U);
  EXPECT_EQ(fs::status(out / "zero").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  for (const char type : {'1', '2', '3', '4', '5', '6', '7', 'K'}) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(out / (std::string("special-") + type))));
  }
}

TEST_F(MiniTarTest, DecideChoosesThePlaceOrSkips) {
  const auto written = MiniTar::extract(
      [&] {
        writeFile(root / "a.tgz", gzipMember(TarBuilder().file("keep", "1").file("drop", "2").end().bytes()));
        return root / "a.tgz";
      }(),
      [&](const std::string& name) {
        return name == "keep" ? MiniTar::Decision::write(root / "elsewhere" / "kept.txt")
                              : MiniTar::Decision::skip();
      });
  ASSERT_TRUE(written.ok());
  // The result lists the name in the archive, not the place decide chose for it.
  EXPECT_EQ(*written, std::vector<std::string>{"keep"});
  EXPECT_EQ(readFile(root / "elsewhere" / "kept.txt"), "1");
  EXPECT_FALSE(fs::exists(root / "drop"));
}

TEST_F(MiniTarTest, ExistingItemsAtTheDestinationAreReplacedNotFollowed) {
  fs::create_directories(out / "was-folder");
  writeFile(root / "outside.txt", "untouched");
  // Opening the destination for writing would follow this link and overwrite outside.txt. The link
  // itself has to be replaced.
  fs::create_symlink(root / "outside.txt", out / "was-link");
  const auto written = extractTar(TarBuilder()
                                      .file("same", "first")
                                      .file("same", "second")
                                      .file("was-folder", "f")
                                      .file("was-link", "l")
                                      .end());
  ASSERT_TRUE(written.ok()) << written.error().message;
  EXPECT_EQ(*written, (std::vector<std::string>{"same", "same", "was-folder", "was-link"}));
  EXPECT_EQ(readFile(out / "same"), "second");
  EXPECT_EQ(readFile(out / "was-folder"), "f");
  EXPECT_FALSE(fs::is_symlink(out / "was-link"));
  EXPECT_EQ(readFile(out / "was-link"), "l");
  EXPECT_EQ(readFile(root / "outside.txt"), "untouched");
}

TEST_F(MiniTarTest, HeaderFieldsAndTheirErrors) {
  struct Case {
    std::string name;
    TarBuilder::Entry entry;
    std::optional<std::string> error;  // badHeader message
  };
  // A set top bit in the first byte marks a binary size. The 12 bytes hold 0x80, ten zeros and
  // 0x0b, thus 11, the length of "eleven byte".
  const std::string base256Eleven = std::string(1, '\x80') + std::string(10, '\0') + std::string(1, '\x0b');
  // Here the last eight bytes are 0x80 followed by seven zeros, which sets the sign bit of a
  // 64-bit integer; taken as a size it would be negative.
  const std::string base256Negative =
      std::string(1, '\x80') + std::string(3, '\0') + std::string(1, '\x80') + std::string(7, '\0');
  const std::vector<Case> cases = {
      {"checksum with a leading space",
       {.name = "f", .data = "x", .checksum = TarBuilder::Checksum::leadingSpace},
       {}},
      {"checksum of seven digits",
       {.name = "f", .data = "x", .checksum = TarBuilder::Checksum::sevenDigits},
       {}},
      {"checksum off by one",
       {.name = "f", .data = "x", .checksum = TarBuilder::Checksum::offByOne},
       "校验和不符"},
      {"base-256 size", {.name = "f", .data = "eleven byte", .sizeField = base256Eleven}, {}},
      {"negative base-256 size", {.name = "f", .data = "", .sizeField = base256Negative}, "大小字段非法"},
      {"blank size field", {.name = "f", .data = "", .sizeField = std::string(12, ' ')}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out);
    const auto written = extractTar(TarBuilder().add(c.entry).end());
    if (c.error) {
      ASSERT_FALSE(written.ok());
      EXPECT_EQ(written.error(), MiniTarError::badHeader(*c.error));
    } else {
      ASSERT_TRUE(written.ok()) << written.error().message;
      EXPECT_EQ(readFile(out / "f"), c.entry.data);
    }
  }
}

TEST_F(MiniTarTest, NumberFieldsAndPaxRecords) {
  // Leading spaces and NULs are skipped and reading stops at the first character that is not an
  // octal digit: 0017 is 8 + 7 = 15.
  EXPECT_EQ(MiniTar::parseOctal(std::string("  \0 0017 junk", 13)), 15);
  EXPECT_EQ(MiniTar::parseOctal("0000755\0"), 493);
  // The 8 is no octal digit, so 123 is read: 64 + 2 * 8 + 3 = 83.
  EXPECT_EQ(MiniTar::parseOctal("12389"), 83);
  EXPECT_EQ(MiniTar::parseOctal(std::string(8, '\0')), 0);
  EXPECT_EQ(MiniTar::parseSize("00000000017\0"), 15);
  // The last three bytes are 01 00 02, so the value is 65536 + 2.
  EXPECT_EQ(MiniTar::parseSize(std::string("\x80\0\0\0\0\0\0\0\0\x01\x00", 11) + std::string(1, '\x02')),
            0x10002);

  struct Case {
    std::string name;
    std::string data;
    std::optional<std::string> path;
  };
  // A record is a length, a space, key=value and a line feed, and the length counts the whole
  // record, its own digits included: the empty path takes 1 + 1 + 5 + 1 = 8. A length that cannot
  // be right ends the parse but keeps a path already found, as with the claimed 99 bytes. A length
  // of 2 ends right after the space, which leaves no room for a key. An empty value is a path of
  // "", not a missing one.
  const std::vector<Case> cases = {
      {"path", TarBuilder::paxRecord("path", "a/b"), "a/b"},
      {"the last path wins", TarBuilder::paxRecord("path", "a") + TarBuilder::paxRecord("path", "b"), "b"},
      {"other keys ignored",
       TarBuilder::paxRecord("size", "99") + TarBuilder::paxRecord("linkpath", "l"),
       {}},
      {"a record without = is skipped", "6 abc\n" + TarBuilder::paxRecord("path", "p"), "p"},
      {"a plus sign is read", "+13 path=abc\n", "abc"},
      {"length past the data ends the parse", TarBuilder::paxRecord("path", "a") + "99 path=b\n", "a"},
      {"length inside its own digits ends the parse", "2 path=x\n", {}},
      {"zero length ends the parse", "0 path=x\n", {}},
      {"no number ends the parse", "x path=x\n", {}},
      {"value without line feed", "10 path=ab", "ab"},
      {"empty value", "8 path=\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MiniTar::paxPath(c.data), c.path);
  }
}

TEST_F(MiniTarTest, MetadataEntriesAreCappedAtOneMebibyte) {
  for (const std::int64_t size : {MiniTar::kMaxMetadataBytes, MiniTar::kMaxMetadataBytes + 1}) {
    SCOPED_TRACE(size);
    // A long PAX comment pads the header to the size asked for.
    const auto path = TarBuilder::paxRecord("path", "named");
    const auto target = static_cast<std::size_t>(size) - path.size();
    // The length prefix counts its own digits, so the size is found by trying. For 1,048,576 bytes
    // the path record takes 14, leaving 1,048,562. Starting 20 short gives a record of 1,048,559
    // bytes, as digits, space, key, equals sign and line feed take 17; three more steps reach the
    // target.
    std::size_t length = target - 20;
    while (TarBuilder::paxRecord("comment", std::string(length, 'c')).size() < target) ++length;
    const auto data = path + TarBuilder::paxRecord("comment", std::string(length, 'c'));
    ASSERT_EQ(static_cast<std::int64_t>(data.size()), size);
    fs::remove_all(out);
    const auto written =
        extractTar(TarBuilder().add({.name = "x", .data = data, .typeflag = 'x'}).file("f", "1").end());
    if (size == MiniTar::kMaxMetadataBytes) {
      ASSERT_TRUE(written.ok()) << written.error().message;
      EXPECT_EQ(*written, std::vector<std::string>{"named"});
    } else {
      ASSERT_FALSE(written.ok());
      EXPECT_EQ(written.error(), MiniTarError::badHeader("扩展头过大"));
    }
  }
}

TEST_F(MiniTarTest, AFileBeyondTheWriteCapFailsBeforeAnythingOfItIsWritten) {
  writeFile(root / "a.tgz",
            gzipMember(TarBuilder().file("small", "12345").file("big", std::string(100, 'b')).end().bytes()));
  // `big` alone equals the cap of 100, but with the 5 bytes of `small` already written the total
  // would be 105.
  const auto written = extractFile(root / "a.tgz", 100);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), MiniTarError::badHeader("文件超出大小上限"));
  EXPECT_EQ(readFile(out / "small"), "12345");
  EXPECT_FALSE(fs::exists(out / "big"));
  // One item in the folder means no temporary file was left either.
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
}

TEST_F(MiniTarTest, EndOfArchiveAndWhatFollowsIt) {
  // Without the end marker every entry is still extracted.
  auto written = extractTar(TarBuilder().file("a", "1").file("b", "2"));
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(*written, (std::vector<std::string>{"a", "b"}));
  // One empty block between headers is passed over; after two, even
  // non-zero bytes are ignored.
  written = extractTar(TarBuilder()
                           .file("a", "1")
                           .raw(std::string(512, '\0'))
                           .file("b", "2")
                           .end()
                           .raw(TarBuilder::header({.name = "junk", .data = ""}) + std::string(700, 'z')));
  ASSERT_TRUE(written.ok());
  // `junk` comes with a header of its own, so a reader that went on after the two empty blocks
  // would have listed it.
  EXPECT_EQ(*written, (std::vector<std::string>{"a", "b"}));
}

TEST_F(MiniTarTest, GzipHeadersTrailersAndFollowingMembers) {
  const auto tar = TarBuilder().file("f", "data").end().bytes();
  // All optional header fields are read past.
  auto written = extractBytes(gzipMember(
      tar,
      {.extra = std::string("AB\x02\x00xy", 6), .name = "f.tar", .comment = "a comment", .headerCrc = true}));
  ASSERT_TRUE(written.ok()) << written.error().message;
  EXPECT_EQ(*written, std::vector<std::string>{"f"});
  // Neither the trailer's CRC-32 and size nor a second member is looked at.
  written = extractBytes(gzipMember(tar, {.corruptTrailer = true}) +
                         gzipMember(TarBuilder().file("second", "x").end().bytes()));
  ASSERT_TRUE(written.ok()) << written.error().message;
  EXPECT_EQ(*written, std::vector<std::string>{"f"});
  EXPECT_FALSE(fs::exists(out / "second"));
}

TEST_F(MiniTarTest, BadGzipInput) {
  const auto good = gzipMember(TarBuilder().file("f", std::string(5000, 'q')).end().bytes());
  // A header without optional fields takes ten bytes, so index 10 is the first byte of compressed
  // data. 0x07 is binary 111: the lowest bit marks the final block and the next two give type 3.
  auto corrupt = good;
  // A block type of 3 does not exist in DEFLATE.
  corrupt[10] = static_cast<char>(0x07);
  struct Case {
    std::string name;
    std::string bytes;
    MiniTarError error;
  };
  // The header has to end within the first 65,536 bytes. An extra field of 65,525 makes it 10 + 2
  // + 65,525 = 65,537, one too many, and the unterminated name runs past the window. The 65,523
  // used after the loop end it at 65,535. A stream cut in half is reported as truncated, not as
  // corrupt.
  const std::vector<Case> cases = {
      {"empty file", "", MiniTarError::badGzip("文件头不完整")},
      {"nine bytes", good.substr(0, 9), MiniTarError::badGzip("文件头不完整")},
      {"not gzip", "PK\x03\x04 not a gzip file at all", MiniTarError::badGzip("不是 gzip 文件")},
      {"unknown method", std::string("\x1f\x8b\x07\x00", 4) + std::string(20, '\0'),
       MiniTarError::badGzip("未知压缩方法")},
      {"extra field beyond 64 KiB", gzipMember("", {.extra = std::string(65525, 'e')}),
       MiniTarError::badGzip("文件头不完整")},
      {"name without its end", std::string("\x1f\x8b\x08\x08\0\0\0\0\0\x03", 10) + std::string(70000, 'n'),
       MiniTarError::badGzip("文件头不完整")},
      {"corrupt data", corrupt, MiniTarError::badGzip("压缩数据损坏")},
      {"stream cut short", good.substr(0, good.size() / 2), MiniTarError::truncated()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto written = extractBytes(c.bytes);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), c.error);
    EXPECT_FALSE(fs::exists(out / "f"));
  }
  // A header just inside the window is still read.
  const auto inside = extractBytes(
      gzipMember(TarBuilder().file("f", "x").end().bytes(), {.extra = std::string(65536 - 12 - 1, 'e')}));
  EXPECT_TRUE(inside.ok());
  EXPECT_EQ(
      MiniTar::extract(root / "missing.tar.gz", [](const std::string&) { return MiniTar::Decision::skip(); })
          .error(),
      MiniTarError::io("无法打开压缩包"));
}

TEST_F(MiniTarTest, ATarCutShortLeavesNoPartialFile) {
  const std::string data = randomBytes(3000, 3);
  fs::create_directories(out);
  writeFile(out / "big", "previous version");
  // The gzip stream is whole; the tar inside stops in the middle of "big".
  const auto tar = TarBuilder().file("small", "ok").file("big", data).bytes();
  // The tar is 1,024 bytes for small, then a header and 3,072 padded bytes for big, 4,608 in all.
  // Cutting 2,000 leaves 2,608, so 1,072 of the 3,000 data bytes arrive.
  const auto written = extractBytes(gzipMember(tar.substr(0, tar.size() - 2000)));
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), MiniTarError::truncated());
  EXPECT_EQ(readFile(out / "small"), "ok");
  // The file being written is dropped; what was there before stays whole.
  EXPECT_EQ(readFile(out / "big"), "previous version");
  // Any other name here would be a temporary file left over from big.
  std::set<std::string> left;
  for (const auto& item : fs::directory_iterator(out)) left.insert(item.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"small", "big"}));
}

TEST_F(MiniTarTest, DataCompleteBeforeItsPaddingIsKeptButNotListed) {
  const auto tar = TarBuilder().file("a", "1").file("b", "22").bytes();
  // The two entries take 2,048 bytes; without the last 510 the archive ends right after "22". The
  // data is complete, so the file is put in place and the run succeeds, but b is not listed
  // because its padding never arrived. The returned names can therefore be fewer than the files on
  // disk.
  const auto written = extractBytes(gzipMember(tar.substr(0, tar.size() - 510)));
  ASSERT_TRUE(written.ok()) << written.error().message;
  EXPECT_EQ(*written, std::vector<std::string>{"a"});
  EXPECT_EQ(readFile(out / "b"), "22");
}

TEST_F(MiniTarTest, ProgressCountsCompressedBytesChunkByChunk) {
  // Stored (level 0) random data makes the archive's size predictable; bytes
  // after the member fill the file to 600 KiB and are never read.
  const auto member =
      gzipMember(TarBuilder().file("r", randomBytes(560 * 1024, 5)).end().bytes(), {.level = 0});
  // Both bounds are needed for the expected reports: the member must reach into the third chunk,
  // or reading could stop earlier, and it must stay below 600 KiB so that the filler's length
  // cannot wrap around.
  ASSERT_GT(member.size(), 2 * MiniTar::kInputChunk);
  ASSERT_LT(member.size(), 600 * 1024U);
  writeFile(root / "a.tgz", member + std::string(600 * 1024 - member.size(), 'z'));
  std::vector<std::int64_t> reported;
  const auto written = MiniTar::extract(
      root / "a.tgz", [&](const std::string& name) { return MiniTar::Decision::write(out / name); },
      [&](std::int64_t read) { reported.push_back(read); });
  ASSERT_TRUE(written.ok()) << written.error().message;
  // The figures are running totals: two chunks of 262,144 bytes, then the remaining 90,112 up to
  // the full 614,400, filler included.
  EXPECT_EQ(reported, (std::vector<std::int64_t>{262'144, 524'288, 614'400}));
}

// Damaged archives fail or extract, but never write outside the folder the
// caller chose, never leave a temporary file behind and never crash.
TEST_F(MiniTarTest, DamagedArchivesStayInsideTheirFolder) {
  TarBuilder tar;
  tar.add({.name = "pax", .data = TarBuilder::paxRecord("path", "dir/named"), .typeflag = 'x'});
  tar.file("a", randomBytes(700, 1));
  tar.add({.name = "././@LongLink", .data = std::string(120, 'l'), .typeflag = 'L'});
  tar.file("b", "bee");
  tar.add({.name = "c", .data = "x", .prefix = "p/q"});
  tar.end();
  // The fixed seed repeats the same damage on any run, so the traced round can be found again.
  // Rounds draw from one sequence; adding or removing a draw changes the later ones.
  std::mt19937 generator(42);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    // Damage the tar itself, or the gzip stream around it.
    std::string bytes = round % 3 == 0 ? gzipMember(tar.bytes()) : tar.bytes();
    for (int flips = 1 + static_cast<int>(generator() % 4); flips > 0; --flips) {
      bytes[generator() % bytes.size()] = static_cast<char>(generator() & 0xFF);
    }
    // Compressing after the damage keeps the gzip layer whole, so the damage reaches the tar
    // reader instead of stopping in the inflater.
    if (round % 3 != 0) bytes = gzipMember(bytes);
    // The cut can leave any length from 0 to one below the full size, so an empty archive is
    // possible.
    if (round % 7 == 0) bytes.resize(generator() % bytes.size());
    fs::remove_all(out);
    (void)extractBytes(bytes);
    // The scan starts at `root`, one level above `out`, so that a file that escaped through ".."
    // is seen.
    for (const auto& item : fs::recursive_directory_iterator(root)) {
      const auto relative = fs::relative(item.path(), root).string();
      EXPECT_TRUE(relative == "archive.tar.gz" || relative == "out" || relative.starts_with("out/"))
          << relative;
      EXPECT_FALSE(item.path().filename().string().starts_with(".minitar-")) << relative;
    }
  }
}

TEST_F(MiniTarTest, GzipHeaderLengthIsUndeterminedUntilItsFieldsArrive) {
  using MiniTar::GzipInflater;
  const std::string withName = std::string("\x1f\x8b\x08\x08\0\0\0\0\0\x03", 10) + "name";
  // No error and no length: the call succeeds and reports that more bytes are needed. Ten fixed
  // bytes and "name" make 14, and the NUL that ends the name makes the header 15.
  EXPECT_EQ(GzipInflater::gzipHeaderLength(withName).value(), std::nullopt);
  EXPECT_EQ(GzipInflater::gzipHeaderLength(withName + std::string(1, '\0')).value(),
            std::optional<std::size_t>(15));
  // Flag 0x02 announces a two-byte header checksum, so 11 bytes are not enough and 12 are.
  const std::string withCrc = std::string("\x1f\x8b\x08\x02\0\0\0\0\0\x03", 10) + "c";
  EXPECT_EQ(GzipInflater::gzipHeaderLength(withCrc).value(), std::nullopt);
  EXPECT_EQ(GzipInflater::gzipHeaderLength(withCrc + "c").value(), std::optional<std::size_t>(12));
}

}  // namespace
}  // namespace tolv::core
