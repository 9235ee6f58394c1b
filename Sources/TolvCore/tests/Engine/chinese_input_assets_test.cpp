/*
 * Checks the wrapper around the Chinese input handle of the engine library: opening a pack,
 * deriving from an engine, composing keys, attaching and closing. The wrapper gets its library
 * calls through a function table, and here the table leads to a fake with static state. A test
 * sets the reply or a refusal, calls the wrapper, then reads what the fake recorded. Counters of
 * live handles and texts show whether everything handed out came back.
 */
#include "TolvCore/Engine/chinese_input_assets.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tolv::core {
namespace {

using namespace std::string_literals;

// An engine-library stand-in: handles are real allocations (so the sanitizer
// sees a second release), texts are counted until released, and what the
// library says is set by the test.
struct FakeLibrary {
  // Guards the counters and the recorded compose arguments, which several threads reach in the
  // closing test.
  static inline std::mutex mutex;
  static inline int opens = 0;
  static inline int liveHandles = 0;
  static inline int liveTexts = 0;
  // Set to make the library calls that can fail report failure; the wrapper then turns to
  // `lastError` for the message.
  static inline bool refuse = false;
  static inline const char* lastError = nullptr;
  static inline std::string reply;
  static inline std::string lexiconPath;
  static inline std::string assetPath;
  static inline std::vector<std::uint8_t> digest;
  static inline std::string composedKeys;
  static inline std::uint32_t layout = 0;
  static inline std::uint32_t fuzzyMask = 0;
  static inline std::uint32_t editEnabled = 0;

  // Clears the counters and the refusal but not the recorded arguments, so those can still hold
  // values from an earlier test.
  static void reset() {
    opens = liveHandles = liveTexts = 0;
    refuse = false;
    lastError = nullptr;
    reply.clear();
  }

  static ImeChineseInput* newHandle() {
    // A refusal returns before the count goes up, so a failed open leaves no handle to account
    // for.
    if (refuse) return nullptr;
    const std::lock_guard guard(mutex);
    ++liveHandles;
    return reinterpret_cast<ImeChineseInput*>(new int(0));
  }
  static ImeChineseInput* open(const char* lexicon, const char* assets, const std::uint8_t* sha) {
    // Counted before any refusal, so 0 means that the library was not called at all.
    ++opens;
    lexiconPath = lexicon;
    assetPath = assets;
    // Copies exactly 32 bytes, so the caller must pass a full binary digest and not its hex text.
    digest.assign(sha, sha + 32);
    return newHandle();
  }
  static ImeChineseInput* fromEngine(const ImeEngine*) { return newHandle(); }
  static char* compose(const ImeChineseInput*, const char* keys, std::uint32_t layoutCode, std::uint32_t mask,
                       std::uint32_t edit) {
    const std::lock_guard guard(mutex);
    // The arguments are recorded even when the call is then refused.
    composedKeys = keys;
    layout = layoutCode;
    fuzzyMask = mask;
    editEnabled = edit;
    if (refuse) return nullptr;
    ++liveTexts;
    // The text comes from `strdup` and must go back through `releaseText`, which uses the matching
    // `std::free`.
    return strdup(reply.c_str());
  }
  // Unlike the pointer-returning calls, this one signals success with 1 and refusal with 0.
  static int attach(const ImeChineseInput*, ImeEngine*) { return refuse ? 0 : 1; }
  static void release(ImeChineseInput** slot) {
    // An empty slot is accepted, and the slot is cleared after the delete, so a repeated release
    // through the same slot does nothing.
    if (slot == nullptr || *slot == nullptr) return;
    const std::lock_guard guard(mutex);
    delete reinterpret_cast<int*>(*slot);
    *slot = nullptr;
    --liveHandles;
  }
  static void releaseText(char* text) {
    const std::lock_guard guard(mutex);
    --liveTexts;
    std::free(text);
  }
  static const char* error() { return lastError; }
};

// The entries are matched by position, so their order must follow the members of
// `ChineseInputFunctions`.
const ChineseInputFunctions kFake{FakeLibrary::open,    FakeLibrary::fromEngine,  FakeLibrary::compose,
                                  FakeLibrary::attach,  FakeLibrary::release,     FakeLibrary::releaseText,
                                  FakeLibrary::error};

// 64 lowercase hex digits, which decode to 32 bytes.
const std::string kDigest = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
// The single span covers all four keys, so this reply passes validation for "xian".
constexpr auto kXian = R"({"keys":"xian","spans":[{"start":0,"end":4,"kind":"syllable","text":"xian"}]})";

class ChineseInputAssetsTest : public ::testing::Test {
 protected:
  // The fake's state is static and outlives a test, so the counters must start again from zero.
  void SetUp() override { FakeLibrary::reset(); }
  void TearDown() override {
    EXPECT_EQ(FakeLibrary::liveTexts, 0) << "every composition text is released";
  }

  // A failed open is recorded and gives a null pointer, which callers must check before using it.
  static std::shared_ptr<ChineseInputAssets> openAssets() {
    auto assets = ChineseInputAssets::open("/packs/zh", 7, kDigest, "archive", kFake);
    EXPECT_TRUE(assets);
    return assets ? *assets : nullptr;
  }
};

TEST_F(ChineseInputAssetsTest, OpenRefusesADigestOfAnyOtherFormBeforeReadingFiles) {
  std::string upper = kDigest;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // In order: uppercase digits, 63 digits, 65 digits, 64 characters ending in a letter that is not
  // hex, nothing, and 64 characters starting with a space. The last and the fourth have the right
  // length, so a length check alone would let them through.
  const std::string cases[] = {upper, kDigest.substr(1), kDigest + "0", kDigest.substr(1) + "g", "", " " + kDigest.substr(1)};
  for (const std::string& digest : cases) {
    SCOPED_TRACE(digest);
    const auto assets = ChineseInputAssets::open("/packs/zh", 7, digest, std::nullopt, kFake);
    ASSERT_FALSE(assets);
    EXPECT_EQ(assets.error(), ChineseInputAssets::Failure(ChineseQueryFailure::invalidNativeResult));
  }
  // The `s` suffix keeps the characters after the NUL. As a C string the path would be cut to
  // "/packs/z" and name another folder.
  const auto withNul = ChineseInputAssets::open("/packs/z\0h"s, 7, kDigest, std::nullopt, kFake);
  ASSERT_FALSE(withNul);
  EXPECT_EQ(withNul.error(), ChineseInputAssets::Failure(ChineseQueryFailure::invalidNativeResult));
  EXPECT_EQ(FakeLibrary::opens, 0);
}

TEST_F(ChineseInputAssetsTest, OpenGivesTheLibraryThePackFilesAndTheDigestBytes) {
  const auto assets = openAssets();
  ASSERT_TRUE(assets);
  EXPECT_EQ(FakeLibrary::lexiconPath, "/packs/zh/zh.imlx");
  EXPECT_EQ(FakeLibrary::assetPath, "/packs/zh/zh_input_preview.bin");
  // Each pair of hex digits makes one byte, so "0011" becomes 0x00, 0x11.
  const std::vector<std::uint8_t> bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa,
                                        0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55,
                                        0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  EXPECT_EQ(FakeLibrary::digest, bytes);
  EXPECT_EQ(assets->identity().directoryIdentity, 7u);
  EXPECT_EQ(assets->identity().installedSHA256, kDigest);
  EXPECT_EQ(assets->identity().archiveSHA256, "archive");
  EXPECT_FALSE(assets->identity().generation.isNull());
  EXPECT_TRUE(assets->isAvailable());

  // The same folder and digest opened again get a new generation, so the two identities differ and
  // one opening can be told from another.
  const auto again = openAssets();
  EXPECT_NE(again->identity().generation, assets->identity().generation);
  EXPECT_NE(again->identity(), assets->identity());
}

TEST_F(ChineseInputAssetsTest, RefusalsCarryTheLibraryMessageOrTheirOwn) {
  const auto assets = openAssets();
  struct Case {
    const char* name;
    const char* libraryMessage;
    std::function<std::optional<ChineseInputLoadFailure>()> run;
    std::string detail;
  };
  // The failure is a variant; when it holds another alternative this gives nothing, and the
  // comparison in the loop fails.
  auto loadFailureOf = [](const auto& failure) -> std::optional<ChineseInputLoadFailure> {
    if (const auto* load = std::get_if<ChineseInputLoadFailure>(&failure)) return *load;
    return std::nullopt;
  };
  auto open = [&] {
    const auto result = ChineseInputAssets::open("/packs/zh", 7, kDigest, std::nullopt, kFake);
    return result ? std::nullopt : loadFailureOf(result.error());
  };
  auto derive = [] {
    // Deriving has the load failure itself as its error type, so no variant has to be unpacked
    // here.
    const auto result = ChineseInputAssets::fromEngine(nullptr, 7, kFake);
    return result ? std::nullopt : std::optional(result.error());
  };
  auto compose = [&] {
    const auto result = assets->compose("xian", 0, 0, false);
    return result ? std::nullopt : loadFailureOf(result.error());
  };
  auto attach = [&] {
    const auto result = assets->attach(nullptr);
    return result ? std::nullopt : loadFailureOf(result.error());
  };
  // Each operation runs once with a library message, which must come through unchanged, and once
  // without, where the operation's own text takes over. A null message and an empty one both count
  // as silent.
  const Case cases[] = {
      {"open", "Chinese input asset file SHA mismatch", open, "Chinese input asset file SHA mismatch"},
      {"open silent", nullptr, open, "中文输入资产打开失败"},
      {"derive", "Chinese input assets require a Chinese engine", derive,
       "Chinese input assets require a Chinese engine"},
      {"derive silent", "", derive, "中文输入资产计算失败"},
      {"compose", "invalid UTF-8 input asset path/key", compose, "invalid UTF-8 input asset path/key"},
      {"compose silent", nullptr, compose, "中文预编辑失败"},
      {"attach", "Chinese input assets already installed", attach, "Chinese input assets already installed"},
      {"attach silent", nullptr, attach, "中文输入资产与完整引擎不属于同一词包"},
  };
  // Set only after the assets were opened, since the compose and attach cases need a live handle
  // to be refused on.
  FakeLibrary::refuse = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeLibrary::lastError = c.libraryMessage;
    EXPECT_EQ(c.run(), ChineseInputLoadFailure{c.detail});
  }
  FakeLibrary::refuse = false;
  FakeLibrary::reply = kXian;
  EXPECT_TRUE(assets->compose("xian", 0, 0, false)) << "a refusal leaves the assets usable";
  EXPECT_TRUE(assets->attach(nullptr));
}

TEST_F(ChineseInputAssetsTest, ComposePassesItsArgumentsAndChecksTheReply) {
  const auto assets = openAssets();
  FakeLibrary::reply = kXian;
  // The signed mask of -1 reaches the library with its bits unchanged, as 0xFFFFFFFF, and the flag
  // true arrives as 1.
  const auto composition = assets->compose("xian", 2, -1, true);
  ASSERT_TRUE(composition);
  EXPECT_EQ(composition->displayText(), "xian");
  EXPECT_EQ(FakeLibrary::composedKeys, "xian");
  EXPECT_EQ(FakeLibrary::layout, 2u);
  EXPECT_EQ(FakeLibrary::fuzzyMask, 0xFFFFFFFFu);
  EXPECT_EQ(FakeLibrary::editEnabled, 1u);

  // Spans that leave the last key uncovered fail the check; the text is
  // released all the same (TearDown counts).
  FakeLibrary::reply = R"({"keys":"xian","spans":[{"start":0,"end":3,"kind":"syllable","text":"xia"}]})";
  const auto gap = assets->compose("xian", 0, 0, false);
  ASSERT_FALSE(gap);
  EXPECT_EQ(gap.error(), ChineseInputAssets::ComposeFailure(ChineseQueryFailure::invalidNativeResult));

  // The span list is cut off, so this is not valid JSON. It gives a parse error, while a readable
  // reply with wrong spans gives `invalidNativeResult`.
  FakeLibrary::reply = R"({"keys":"xian","spans":[})";
  const auto unreadable = assets->compose("xian", 0, 0, false);
  ASSERT_FALSE(unreadable);
  EXPECT_TRUE(std::holds_alternative<EngineJson::ParseError>(unreadable.error()));

  // A bad reply concerns that one call, and the next compose works again.
  FakeLibrary::reply = kXian;
  EXPECT_TRUE(assets->compose("xian", 0, 0, false));
}

TEST_F(ChineseInputAssetsTest, ComposeChecksArgumentsBeforeAvailability) {
  const auto assets = openAssets();
  // Cleared by hand because `reset` leaves it alone; otherwise keys from an earlier test would
  // spoil the check below.
  FakeLibrary::composedKeys.clear();
  const auto invalid = ChineseInputAssets::ComposeFailure(ChineseQueryFailure::invalidNativeResult);
  // Layout 2 is accepted in the test above, while 3 and -1 are out of range. Keys with a NUL are
  // refused too, as the library would see them cut short.
  EXPECT_EQ(assets->compose("xian", 3, 0, false).error(), invalid);
  EXPECT_EQ(assets->compose("xian", -1, 0, false).error(), invalid);
  EXPECT_EQ(assets->compose("xi\0an"s, 0, 0, false).error(), invalid);
  EXPECT_EQ(FakeLibrary::composedKeys, "") << "the library is not asked";

  assets->close();
  // After closing, a bad argument is still reported as invalid; `unavailable` appears only once
  // the arguments pass.
  EXPECT_EQ(assets->compose("xian", 3, 0, false).error(), invalid);
  EXPECT_EQ(assets->compose("xian", 0, 0, false).error(),
            ChineseInputAssets::ComposeFailure(ChineseQueryFailure::unavailable));
  EXPECT_EQ(assets->attach(nullptr).error(), ChineseInputAssets::Failure(ChineseQueryFailure::unavailable));
}

TEST_F(ChineseInputAssetsTest, CloseReleasesOnceAndKeepsTheIdentity) {
  auto assets = openAssets();
  const auto identity = assets->identity();
  EXPECT_EQ(FakeLibrary::liveHandles, 1);
  assets->close();
  EXPECT_EQ(FakeLibrary::liveHandles, 0);
  EXPECT_FALSE(assets->isAvailable());
  // A second close must do nothing, as the count would otherwise fall below zero.
  assets->close();
  EXPECT_EQ(assets->identity(), identity);
  assets.reset();  // the sanitizer would see a second release

  {
    // The fake ignores the engine it is given, so null will do here.
    const auto derived = ChineseInputAssets::fromEngine(nullptr, 9, kFake);
    ASSERT_TRUE(derived);
    // Derived assets have no pack digest to report: the installed one is empty and the archive one
    // absent.
    EXPECT_EQ((*derived)->identity().installedSHA256, "");
    EXPECT_EQ((*derived)->identity().archiveSHA256, std::nullopt);
    EXPECT_EQ((*derived)->identity().directoryIdentity, 9u);
    EXPECT_EQ(FakeLibrary::liveHandles, 1);
  }
  EXPECT_EQ(FakeLibrary::liveHandles, 0) << "destruction releases the handle";
}

TEST_F(ChineseInputAssetsTest, CloseWaitsForCompositionsOnOtherThreads) {
  const auto assets = openAssets();
  FakeLibrary::reply = kXian;
  std::atomic<int> composed = 0;
  std::atomic<int> unavailable = 0;
  std::vector<std::thread> threads;
  for (int thread = 0; thread < 4; ++thread) {
    // The lambdas capture locals by reference, so the threads must be joined before the test ends.
    threads.emplace_back([&] {
      for (int round = 0; round < 200; ++round) {
        const auto result = assets->compose("xian", 0, 0, false);
        if (result) {
          ++composed;
        } else if (result.error() == ChineseInputAssets::ComposeFailure(ChineseQueryFailure::unavailable)) {
          // Other errors are counted nowhere, so they make the total below come out short.
          ++unavailable;
        }
      }
    });
  }
  // The close may fall before, between or during the compositions. How many succeed is therefore
  // open, and only the sum is checked.
  assets->close();
  for (auto& thread : threads) thread.join();
  // Four threads of 200 rounds make 800 results, each either a composition or `unavailable`.
  EXPECT_EQ(composed + unavailable, 800);
  EXPECT_EQ(FakeLibrary::liveHandles, 0);
}

}  // namespace
}  // namespace tolv::core
