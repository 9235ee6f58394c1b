// The Chinese query contract over the real engine and the Chinese folder the
// build made: pages assembled from what owner queries answer, continued by
// longer pages of the same model, and refused when the model moved on.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/Engine/chinese_candidate_page_state.h"
#include "TolvCore/Engine/chinese_page_assembly.h"
#include "TolvCore/Engine/chinese_prediction_host.h"
#include "TolvCore/Engine/chinese_query_json.h"
#include "TolvCore/Engine/engine_json.h"
#include "TolvCore/Engine/owner_page_functions.h"
#include "TolvCore/Engine/raw_query_result.h"
#include "TolvCore/tests/Engine/built_engine.h"
#include "TolvCore/tests/Packs/tar_fixture.h"

namespace tolv::core {
namespace {

namespace fs = std::filesystem;

// The same bit goes into the flags argument of both the analysis and the prediction call; 0 in its
// place leaves the output simplified.
constexpr std::uint32_t kTraditional = 1;

// A folder for one test, removed after everything in it was closed.
struct Scratch {
  fs::path path = testing::scratchFolder("chinese-contract");
  ~Scratch() { fs::remove_all(path); }
};

// The fixture plays the producer. analyse() and predict() each open a fresh query on the owner,
// read its revision and hand the engine's raw answer to ChinesePageAssembly, so the tests see
// assembled pages or typed errors. The model identity they pass on pairs a fixed owner id with the
// revision just read, which makes the revision the part that can change within a test.
class ChineseQueryContract : public ::testing::Test {
 protected:
  ChineseQueryContract() : owner_("zh", folder_.path) {}

  // What a producer does for an analysis: open an owner query, check the
  // model, analyse, read the native page and assemble it.
  Result<ChineseQueryPage, ChineseQueryError> analyse(
      const std::string& keys, std::int64_t desiredCount, std::uint32_t layout = 0,
      std::uint32_t syllableTopK = 0, std::optional<ChineseModelIdentity> expected = std::nullopt,
      const EngineQueryToken& token = EngineQueryToken()) {
    // This function has to dispose of the query on both ways out: it frees it when the model check
    // refuses, and otherwise the analysis call takes it over and nulls the pointer.
    ImeOwnerQuery* query = owner_.query();
    std::uint64_t revision = 0;
    // EXPECT is used instead of ASSERT because gtest's ASSERT macros return void and cannot stand
    // in a function that returns a Result. A failure is recorded and the code carries on.
    EXPECT_EQ(ime_owner_query_view_revision(query, &revision), 0);
    const ChineseModelIdentity model{modelOwner_, revision};
    // The check comes before the analysis, so a caller continuing an older page gets its refusal
    // without any analysis being run. With no expected model, as on a first page, the tests go
    // straight through.
    if (auto checked = ChinesePageAssembly::checkModel(expected, model); !checked) {
      ime_owner_query_free(&query);
      return checked.takeError();
    }
    ImeOwnerPage* handle = nullptr;
    // The address of the query is passed, not the query, so that the call can clear it. Status 0
    // is success and status 2 means the token was cancelled, which is reported as a cancellation
    // and not as a failed expectation.
    const std::int32_t status = ime_owner_query_zh_analyze(&query, keys.c_str(), layout, 0, 0, "",
                                                           static_cast<std::uint32_t>(desiredCount),
                                                           syllableTopK, token.handle(), &handle);
    EXPECT_EQ(query, nullptr) << "the analysis consumes its query";
    if (status == 2) return QueryCancellation{};
    EXPECT_EQ(status, 0) << ime_last_error();
    const NativeChoicePage native(handle, engineOwnerPageFunctions);
    ImeOwnerPageView read{};
    EXPECT_EQ(ime_owner_page_read(handle, &read), 0);
    // The request repeats the keys, count and syllable limit just given to the engine, so that the
    // answer is assembled against what was asked.
    return ChinesePageAssembly::analysisPage(read, native, {keys, desiredCount, syllableTopK}, model,
                                             std::nullopt, token);
  }

  // Unlike the analysis, the prediction takes the query by plain pointer and does not consume it,
  // so it is freed here. The answer is assembled after that, and so has to stay readable without
  // the query.
  Result<ChineseQueryPage, ChineseQueryError> predict(const ChinesePredictionHost& host,
                                                      std::int64_t desiredCount, bool traditional) {
    ImeOwnerQuery* query = owner_.query();
    std::uint64_t revision = 0;
    EXPECT_EQ(ime_owner_query_view_revision(query, &revision), 0);
    const EngineQueryToken token;
    // The host text goes over as a pointer and a length in UTF-16 units, with no conversion on the
    // way, which lets a test send a malformed sequence to the engine.
    const ImeZhPrediction answer = ime_owner_query_zh_predict_with_flags(
        query, host.units.data(), host.units.size(), host.documentStart ? 1 : 0,
        traditional ? kTraditional : 0, static_cast<std::uint32_t>(desiredCount), token.handle());
    ime_owner_query_free(&query);
    return ChinesePageAssembly::predictionPage(answer, desiredCount, traditional, {modelOwner_, revision},
                                               token);
  }

  // The order of these members matters. Members are built from top to bottom and destroyed from
  // bottom to top, so the folder exists before the owner opens it and is removed after the owner
  // has closed.
  Scratch folder_;
  testing::BuiltOwner owner_;
  // gtest builds a new fixture for each test, so this id differs between tests but stays the same
  // for the pages of one test.
  const QUuid modelOwner_ = QUuid::createUuid();
};

TEST_F(ChineseQueryContract, AnAnalysisGivesAValidatedPageOfNativeRows) {
  const auto page = analyse("zhongguoren", 9);
  ASSERT_TRUE(page.ok()) << page.error().description();
  ASSERT_EQ(page->candidates.size(), 9u);
  EXPECT_EQ(page->candidates[0].word, "中国人");
  EXPECT_EQ(page->candidates[0].chineseSource, ChineseRowSource::native);
  EXPECT_TRUE(page->hasMore);
  ASSERT_TRUE(page->composition);
  EXPECT_EQ(page->composition->displayText(), "zhong'guo'ren");
  EXPECT_EQ(page->model, (ChineseModelIdentity{modelOwner_, owner_.viewRevision()}));
  // A row refers back to its native page by the page's pointer and its own zero-based position, so
  // the third row must be {page, 2}. A reordered or dropped row would break this pairing.
  for (std::size_t index = 0; index < page->candidates.size(); ++index) {
    const auto& row = page->candidates[index].nativeChoiceRow;
    ASSERT_TRUE(row);
    EXPECT_EQ(row->page.pointer(), page->nativePage->pointer());
    EXPECT_EQ(*row, (NativeChoiceRow{*page->nativePage, static_cast<std::int64_t>(index)}));
  }
  EXPECT_TRUE(ChinesePageAssembly::checkReceivedAnalysis(*page, "zhongguoren", 9, EngineQueryToken()).ok());
}

// A producer reads the page's rows, syllables and composition from the
// page's fields; they must be what its JSON texts say, to the score's bit.
TEST_F(ChineseQueryContract, ThePageFieldsHoldWhatItsJsonSays) {
  struct Case {
    const char* name;
    const char* keys;
    std::uint32_t layout;
    std::uint32_t flags;
    const char* context;
    std::uint32_t syllableTopK;
  };
  // The cases vary one kind of input at a time: context, separators, digits, flags and layout. The
  // last is the one that asks for syllables, so it is also the one whose syllable list must not be
  // empty.
  const Case cases[] = {
      {"a sentence", "zhongguoren", 0, 0, "", 0},
      {"after a context word", "tianqizhenhao", 0, 0, "今天", 0},
      {"a separator and initials", "xi'anzg", 0, 0, "", 0},
      {"raw keys", "nihao123", 0, 0, "", 0},
      {"traditional", "zhongguoren", 0, kTraditional, "", 0},
      {"the keypad with its syllable row", "94664", 1, 0, "", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The engine is called directly here, since analyse() takes neither flags nor a context and
    // does not hand out the raw JSON texts. A null token runs the query without a way to cancel
    // it.
    ImeOwnerQuery* query = owner_.query();
    ImeOwnerPage* handle = nullptr;
    ASSERT_EQ(ime_owner_query_zh_analyze(&query, c.keys, c.layout, 0, c.flags, c.context, 9, c.syllableTopK,
                                         nullptr, &handle),
              0)
        << ime_last_error();
    const NativeChoicePage native(handle, engineOwnerPageFunctions);
    ImeOwnerPageView read{};
    ASSERT_EQ(ime_owner_page_read(handle, &read), 0);
    // The epoch 1 is just a label for this page; nothing in this test compares the model.
    const auto page = ChinesePageAssembly::analysisPage(read, native, {c.keys, 9, c.syllableTopK},
                                                        {modelOwner_, 1}, std::nullopt, EngineQueryToken());
    ASSERT_TRUE(page.ok()) << page.error().description();

    auto rows = EngineJson::parseChineseCandidates(read.candidates);
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), page->candidates.size());
    // Rows parsed from JSON have no link to a native page, so the link is filled in by position
    // before the two rows are compared as wholes.
    for (std::size_t index = 0; index < rows->size(); ++index) {
      (*rows)[index].nativeChoiceRow = NativeChoiceRow{native, static_cast<std::int64_t>(index)};
      EXPECT_EQ(page->candidates[index], (*rows)[index]) << (*rows)[index].word;
    }
    const auto syllables = ChineseQueryJson::parseSyllables(read.syllables);
    ASSERT_TRUE(syllables.ok());
    EXPECT_EQ(page->syllables, *syllables);
    EXPECT_EQ(page->syllables.empty(), c.syllableTopK == 0);
    const auto composition = EngineJson::parseComposition(read.composition, c.keys);
    ASSERT_TRUE(composition.ok());
    EXPECT_EQ(page->composition, *composition);
  }
}

TEST_F(ChineseQueryContract, KeypadSyllablesLieWithinTheKeys) {
  // On a phone keypad z, h, o, n and g lie on 9, 4, 6, 6 and 4, so "zhong" uses up the five keys.
  // That is why a syllable may end at 5 at the latest.
  const auto page = analyse("94664", 1, 1, 2);
  ASSERT_TRUE(page.ok()) << page.error().description();
  ASSERT_EQ(page->syllables.size(), 2u);
  EXPECT_EQ(page->syllables[0].text, "zhong");
  for (const ChineseSyllable& syllable : page->syllables) {
    EXPECT_EQ(syllable.start, 0);
    EXPECT_LE(syllable.end, 5);
  }
  const auto fewer = analyse("94664", 1, 1, 1);
  ASSERT_TRUE(fewer.ok()) << "the engine keeps to the syllables asked for";
  EXPECT_EQ(fewer->syllables.size(), 1u);
}

TEST_F(ChineseQueryContract, ALongerPageContinuesTheFirst) {
  const auto first = analyse("nihao", 9);
  ASSERT_TRUE(first.ok()) << first.error().description();
  // The state starts from the first page and a copy of its rows as the merged list. The longer
  // page is asked for 18 rows from the start, not for the 9 that follow, so appending it must
  // leave as many rows as it has itself, without the first 9 counted twice.
  ChineseCandidatePageState state{*first, first->candidates};
  const auto longer = analyse("nihao", 18, 0, 0, first->model);
  ASSERT_TRUE(longer.ok()) << longer.error().description();
  ASSERT_TRUE(state.append(*longer).ok()) << "rows of two pages of one query are the same rows";
  EXPECT_EQ(state.merged.size(), longer->candidates.size());
  // The state must move to the longer page's native page, since the row positions past the first
  // page exist there.
  EXPECT_EQ(state.native.nativePage->pointer(), longer->nativePage->pointer());

  // The model is unchanged, so the query itself succeeds, and the refusal has to come from
  // append() noticing that the rows belong to other keys.
  const auto otherKeys = analyse("nihai", 18, 0, 0, first->model);
  ASSERT_TRUE(otherKeys.ok());
  const auto refused = state.append(*otherKeys);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), ChineseQueryFailure::changedPrefix);
}

TEST_F(ChineseQueryContract, PagesOfAnEarlierModelAreStale) {
  const auto before = analyse("nihao", 9);
  ASSERT_TRUE(before.ok());
  // Learning a word raises the view revision, which is the epoch of the model identity, so the
  // page taken before it now belongs to an older model.
  owner_.learn({"你好"});
  ASSERT_GT(owner_.viewRevision(), before->model.epoch);

  // Staleness is caught in two places. Here the old model is given as the expected one, and the
  // query is refused before it analyses anything.
  const auto asked = analyse("nihao", 18, 0, 0, before->model);
  ASSERT_FALSE(asked.ok());
  EXPECT_EQ(asked.error().failure(), ChineseQueryFailure::staleModel);
  EXPECT_EQ(RawQueryResult::failed(asked.error()).chineseFailure, ChineseQueryFailure::staleModel);

  // Here no model is expected, so the analysis succeeds, and append() must refuse the page because
  // its epoch differs from the held one, although the keys are the same.
  const auto after = analyse("nihao", 18);
  ASSERT_TRUE(after.ok());
  ChineseCandidatePageState state{*before, before->candidates};
  const auto appended = state.append(*after);
  ASSERT_FALSE(appended.ok());
  EXPECT_EQ(appended.error(), ChineseQueryFailure::staleModel);
}

TEST_F(ChineseQueryContract, ACancelledTokenStopsTheQuery) {
  EngineQueryToken token;
  // Cancelling before the call, not during it, keeps the outcome independent of timing.
  token.cancel();
  const auto page = analyse("zhongguoren", 9, 0, 0, std::nullopt, token);
  ASSERT_FALSE(page.ok());
  EXPECT_TRUE(page.error().isCancellation());
}

// The folder the build makes carries the certified prediction model: the
// words after a committed word come back as a page of the model asked, one
// certified row each, in traditional characters when asked.
TEST_F(ChineseQueryContract, APredictionIsAPageOfCertifiedRowsOfTheModel) {
  for (const bool traditional : {false, true}) {
    SCOPED_TRACE(traditional ? "traditional" : "simplified");
    const auto page = predict(ChinesePredictionHost("你好", true), 5, traditional);
    ASSERT_TRUE(page.ok()) << page.error().description();
    ASSERT_EQ(page->candidates.size(), 5u);
    // Metadata is matched to rows by position, so the two lists must have the same length. The
    // predicted words themselves are not pinned, just that none is empty.
    EXPECT_EQ(page->metadata.size(), page->candidates.size());
    EXPECT_TRUE(page->hasMore);
    EXPECT_EQ(page->model.owner, modelOwner_);
    for (const Candidate& row : page->candidates) EXPECT_FALSE(row.word.empty());
  }
}

// A host the engine refuses (a surrogate without its pair inside the text)
// reaches the session as an unusable native result with the engine's reason.
TEST_F(ChineseQueryContract, APredictionTheEngineRefusesIsAnInvalidNativeResult) {
  for (const bool traditional : {false, true}) {
    // The host is built from units because valid UTF-8 cannot express this text: 0xD800 opens a
    // surrogate pair, but 0x597D is an ordinary character and not the second half.
    const auto page = predict(ChinesePredictionHost({0x4F60, 0xD800, 0x597D}, true), 5, traditional);
    ASSERT_FALSE(page.ok());
    EXPECT_EQ(page.error().failure(), ChineseQueryFailure::invalidNativeResult);
    // The status text joins the failure's name and the engine's own reason with a colon, so both
    // survive the conversion.
    EXPECT_EQ(RawQueryResult::failed(page.error()).status,
              RawQueryResult::Status::failed("invalidNativeResult: invalid_nonleading_utf16_surrogate"));
  }
}

}  // namespace
}  // namespace tolv::core
