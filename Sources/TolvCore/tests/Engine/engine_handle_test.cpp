// The engine handle over the real engine and language folders the build
// makes: keystroke queries, the owner it hands its engine to, preparation,
// runtime policy, the user model, overlays, Chinese pages and closing.
#include "TolvCore/Engine/engine_handle.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "TolvCore/Backup/backup_codec.h"
#include "TolvCore/Engine/chinese_candidate_page_state.h"
#include "TolvCore/Engine/chinese_input_assets.h"
#include "TolvCore/Engine/chinese_page_assembly.h"
#include "TolvCore/Engine/engine_query_token.h"
#include "TolvCore/Engine/engine_string.h"
#include "TolvCore/Engine/zh_inline_mix.h"
#include "TolvCore/tests/Engine/langdata_owner.h"
#include "TolvCore/tests/LanguagePacks/pack_fixture.h"
#include "TolvCore/tests/Packs/tar_fixture.h"
#include "TolvCore/tests/Registry/small_chinese_pack.h"

namespace tolv::core {
namespace {

namespace fs = std::filesystem;

// Comes to 4294967296. The maximum is widened to 64 bits before 1 is added, so the sum does not
// wrap, while a careless cast back to 32 bits would turn it into 0.
constexpr std::int64_t kBeyondUInt32 = std::int64_t{std::numeric_limits<std::uint32_t>::max()} + 1;

fs::path builtFolder(Language language) { return fs::path(TOLV_TEST_LANGDATA) / languageCode(language); }

// With all three switches false the handle's load flags are 0. A failed open gives a null pointer,
// so callers check before they use it.
std::shared_ptr<EngineHandle> openBuilt(Language language,
                                        std::shared_ptr<ChineseInputAssets> assets = nullptr) {
  return EngineHandle::open(language, builtFolder(language), false, false, false, std::move(assets));
}

// Keeps the order of the candidates, because tests compare ranks as well as membership, through
// front() or a whole list.
std::vector<std::string> words(const std::vector<Candidate>& candidates) {
  std::vector<std::string> words;
  for (const Candidate& candidate : candidates) words.push_back(candidate.word);
  return words;
}

bool holds(const std::vector<std::string>& list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// False has two causes: the handle gives no export, as after a close, or the text lacks the word.
// The search is for a substring, so a longer word that contains this one matches too.
bool exportHolds(EngineHandle& handle, std::string_view word) {
  const auto text = handle.userExport();
  return text && text->find(word) != std::string::npos;
}

// What an attach refused with; none for a failure of another kind.
std::optional<std::string> refusal(const EngineHandle::AttachError& error) {
  const auto* refused = std::get_if<EngineHandle::UserModelAttachError>(&error);
  // The description is copied into the optional, so the result may outlive the error it came from.
  return refused != nullptr ? std::optional(refused->description) : std::nullopt;
}

std::string describe(const EngineHandle::AttachError& error) {
  // std::visit needs an overload for each alternative of AttachError, so a kind of failure added
  // there must be handled here before the tests compile.
  struct Describe {
    std::string operator()(const EngineHandle::UserModelAttachError& refused) const {
      return refused.description;
    }
    std::string operator()(const fs::filesystem_error& failure) const { return failure.what(); }
    std::string operator()(const NativeEngineOwner::Failure& failure) const { return failure.detail; }
  };
  return std::visit(Describe{}, error);
}

// The runtime settings in force in the view a query would read now.
QJsonObject configuration(EngineHandle& handle) {
  const auto owner = handle.nativeOwner();
  if (!owner) {
    // The failure is recorded explicitly because the empty object alone could hide it: a missing
    // key reads as false or 0, and a check that incognito is off would then pass.
    ADD_FAILURE() << "the engine has no owner";
    return {};
  }
  const auto query = owner->query();
  if (!query) {
    ADD_FAILURE() << query.error().detail;
    return {};
  }
  // The query object stays in scope while its pointer is used, and QByteArray copies the text
  // before EngineString goes. A null text becomes an empty array, which parses to an empty object.
  const EngineString text(ime_owner_query_configuration(query->pointer()));
  return QJsonDocument::fromJson(QByteArray(text ? text.get() : "")).object();
}

// A folder for one test, removed when the test ends.
struct Scratch {
  fs::path path = testing::scratchFolder("engine-handle");
  Scratch() { fs::create_directories(path); }
  // Runs at the end of the scope, so a handle using files in here has to be closed before that.
  // The fixture does it in TearDown, the tests without a fixture by hand.
  ~Scratch() { fs::remove_all(path); }
};

TEST(EngineHandleStatic, NamesTheLexiconAndTheEngineBuild) {
  // Only the path is worked out, since these folders need not exist. The language code is repeated
  // as the file name, and a relative folder stays relative.
  EXPECT_EQ(EngineHandle::lexiconURL(Language::mnCyrl, "/packs/mn_cyrl"),
            fs::path("/packs/mn_cyrl/mn_cyrl.imlx"));
  EXPECT_EQ(EngineHandle::lexiconURL(Language::kkArab, "packs/kk_arab"),
            fs::path("packs/kk_arab/kk_arab.imlx"));
  EXPECT_TRUE(EngineHandle::engineVersion().starts_with("ime_core ")) << EngineHandle::engineVersion();
  // Text that is not JSON parses to a null document, whose object is empty, so the check for
  // "version" also fails on malformed output.
  const auto identity =
      QJsonDocument::fromJson(QByteArray::fromStdString(EngineHandle::engineBuildIdentity()));
  EXPECT_TRUE(identity.object().contains("version")) << EngineHandle::engineBuildIdentity();
}

TEST(EngineHandleStatic, AMissingLexiconOpensNothingAndSaysWhy) {
  EXPECT_EQ(EngineHandle::open(Language::bo, "/nonexistent/bo", false, false, false), nullptr);
  // Read directly after the failed open, before another call on the engine could replace the
  // message.
  const auto reason = EngineHandle::lastError();
  ASSERT_TRUE(reason);
  EXPECT_FALSE(reason->empty());
}

// Cyrillic Mongolian, whose folder opens quickly. Every handle a test opens
// is closed before its scratch folder goes.
class EngineHandleTest : public ::testing::Test {
 protected:
  // GoogleTest calls this before it destroys the fixture, so the scratch folder still exists while
  // handles close. A test may have closed its handle already; closing again is allowed.
  void TearDown() override {
    for (const auto& handle : opened_) handle->close();
  }

  std::shared_ptr<EngineHandle> open() {
    auto handle = openBuilt(Language::mnCyrl);
    // Throws because ASSERT macros return without a value and so cannot be used in a function that
    // returns a handle. GoogleTest reports the exception as a failure of the test.
    if (!handle) throw std::runtime_error("cannot open mn_cyrl: " + EngineHandle::lastError().value_or(""));
    // The list shares ownership, so a handle the test itself drops, as in `*withUserModel()`,
    // stays alive until TearDown has closed it.
    opened_.push_back(handle);
    return handle;
  }

  // A handle whose user model is the file "mn_cyrl_user.json" in the user
  // folder `name`.
  std::shared_ptr<EngineHandle> withUserModel(const std::string& name = "user",
                                              std::optional<fs::path> blockList = std::nullopt) {
    // The handle has to be fresh: a model attaches only while the engine is being prepared, and
    // the first query ends that.
    auto handle = open();
    // The folder must exist beforehand. Attaching does not make it, and without it the owner
    // refuses to keep its files there.
    fs::create_directories(modelFile(name).parent_path());
    const auto attached = handle->attachUserModel(modelFile(name), blockList);
    if (!attached) throw std::runtime_error("cannot attach the user model: " + describe(attached.error()));
    return handle;
  }

  // The file name is the same for each `name`; only the folder differs. Two names give one test
  // two separate models, and the same name given again reopens the earlier file.
  fs::path modelFile(const std::string& name = "user") const {
    return scratch_.path / name / "mn_cyrl_user.json";
  }

  // Declared before the handles, so it is destroyed after them and the folder goes last.
  Scratch scratch_;
  std::vector<std::shared_ptr<EngineHandle>> opened_;
};

TEST_F(EngineHandleTest, CompletesCorrectsAndPredictsWhatTheModelLearned) {
  const auto handle = open();
  EXPECT_EQ(handle->language(), Language::mnCyrl);
  EXPECT_EQ(handle->directory(), builtFolder(Language::mnCyrl));
  EXPECT_EQ(handle->loadFlags(), 0u);

  const auto completions = handle->complete("монго", {}, 3);
  // The third row begins with с though м was typed, so completions are not limited to words that
  // start with the exact input.
  EXPECT_EQ(words(completions), (std::vector<std::string>{"монгол", "монгор", "сонгоно"}));
  EXPECT_EQ(completions[0].origin, CandidateOrigin::engine());
  EXPECT_EQ(words(handle->correct("монгл", {}, 5)).front(), "монгол");
  // The arguments are the same as in the correction just above, which found a word, so the empty
  // list can only come from the token. Cancelling gives no rows rather than an error.
  EngineQueryToken superseded;
  superseded.cancel();
  EXPECT_TRUE(handle->correct("монгл", {}, 5, &superseded).empty()) << "a cancelled correction";

  // The lexicon has no word pair after хот ("city"): what follows it is
  // what the user model learned after it.
  const std::vector<std::string> context{"хот"};
  // Checked before anything is learned, so that the prediction at the end can be put down to the
  // learning alone.
  EXPECT_FALSE(holds(words(handle->predict(context, 5)), "улс"));
  const auto owner = handle->nativeOwner();
  ASSERT_NE(owner, nullptr);
  // Learning a pair takes two steps: the owner first makes a choice from the tokens and the words
  // before them, then accepts it. The context is what ties улс to хот.
  auto choice = owner->tokenChoice(std::vector<std::string>{"улс"}, context);
  ASSERT_TRUE(choice) << choice.error().detail;
  ASSERT_TRUE(owner->acceptTokens(*choice));
  // Serves as a barrier here: its success means the accepted choice has been carried out, so the
  // next prediction can see it. No model file was attached to this handle.
  ASSERT_TRUE(handle->saveUserModel()) << "carried out once everything before it is";
  EXPECT_EQ(words(handle->predict(context, 1)), std::vector<std::string>{"улс"});
}

TEST_F(EngineHandleTest, TheFirstQueryMakesAnOwnerAndEndsThePreparation) {
  const auto handle = open();
  // Opening leaves the engine without an owner, which is the state in which it can still be
  // prepared.
  EXPECT_EQ(handle->nativeOwner(), nullptr);
  // An identity exists before the owner does, with epoch 0. Its owner id is kept for the
  // comparison after the first query.
  const auto unowned = handle->queryModelIdentity();
  ASSERT_TRUE(unowned);
  EXPECT_FALSE(unowned->owner.isNull());
  EXPECT_EQ(unowned->epoch, 0u);
  EXPECT_TRUE(handle->isReadyForSynchronousQuery());
  handle->enqueueRuntimePolicy(CandidatePolicy{});
  handle->unlearn(std::vector<std::string>{"монгол"}, std::nullopt);
  EngineQueryToken cancelled;
  cancelled.cancel();
  // The sixth value of the request is the number of rows asked for. This request asks for 9 and
  // fails only for its token, the next asks for 0 and fails for its demand; both are turned down
  // without making an owner.
  EXPECT_EQ(handle->zhAnalyze({"nihao", 0, 0, false, {}, 9, false, 0}, std::nullopt, &cancelled).error(),
            ChineseQueryError(QueryCancellation{}));
  EXPECT_EQ(handle->zhAnalyze({"nihao", 0, 0, false, {}, 0, false, 0}, std::nullopt, nullptr).error(),
            ChineseQueryError(ChineseQueryFailure::invalidDemand));
  EXPECT_EQ(handle->nativeOwner(), nullptr) << "none of these makes an owner";

  EXPECT_FALSE(handle->complete("монго", {}, 3).empty());
  const auto owner = handle->nativeOwner();
  ASSERT_NE(owner, nullptr);
  // Gaining an owner keeps the id and changes only where the epoch comes from: it is now the
  // owner's model revision. Pages tied to the id therefore stay with this engine.
  EXPECT_EQ(handle->queryModelIdentity(), (ChineseModelIdentity{unowned->owner, owner->modelRevision()}));
  EXPECT_TRUE(handle->isReadyForSynchronousQuery());

  const auto attached = handle->attachUserModel(modelFile(), std::nullopt);
  ASSERT_FALSE(attached);
  EXPECT_EQ(refusal(attached.error()), "用户模型只能在引擎加载期挂载");
  // The refusal comes before the disk is touched, so no model file is left behind.
  EXPECT_FALSE(fs::exists(modelFile()));
}

TEST_F(EngineHandleTest, ABlockListLoadsOnlyBeforeTheOwner) {
  const fs::path blockList = scratch_.path / "mn_cyrl_block.tsv";
  // A block list row is the word, a tab and a tag.
  testing::writeFile(blockList, "монгол\tblock_word\n");

  const auto preparing = open();
  preparing->loadBlocklist(blockList);
  EXPECT_FALSE(holds(words(preparing->complete("монго", {}, 5)), "монгол"));

  const auto owned = open();
  // This query does two jobs: it shows the word is offered without a block list, and it makes the
  // owner that closes the time for loading one.
  EXPECT_TRUE(holds(words(owned->complete("монго", {}, 5)), "монгол"));
  // Loading now has no effect and reports nothing, so the word has to be looked for again to see
  // that it was not blocked.
  owned->loadBlocklist(blockList);
  EXPECT_TRUE(holds(words(owned->complete("монго", {}, 5)), "монгол"));

  // Attaching hands the engine to its owner, after which a block list would come too late. That is
  // why the list is passed along with the model.
  const auto attached = withUserModel("user", blockList);
  EXPECT_FALSE(holds(words(attached->complete("монго", {}, 5)), "монгол"));
}

TEST_F(EngineHandleTest, AnAttachedUserModelLearnsIntoItsFile) {
  const auto handle = withUserModel();
  EXPECT_NE(handle->nativeOwner(), nullptr) << "attaching hands the engine to its owner";
  // The folder lies beside "user", two levels above the model file, so user folders of one scratch
  // folder share it.
  EXPECT_TRUE(fs::is_directory(scratch_.path / "local-state")) << "the installation identity's folder";

  handle->learn(std::vector<std::string>{"монголжуу"});
  ASSERT_TRUE(handle->saveUserModel());
  EXPECT_TRUE(exportHolds(*handle, "монголжуу"));
  const auto snapshot = handle->userSnapshot();
  ASSERT_TRUE(snapshot);
  EXPECT_NE(snapshot->find("монголжуу"), std::string::npos);
  // The first handle is closed before the same file is attached to another, so the second one
  // reads what was finally written.
  handle->close();

  // A new handle on the same file can know the word only from disk, since it is not taught here.
  EXPECT_TRUE(exportHolds(*withUserModel(), "монголжуу")) << "kept in " << modelFile();
}

TEST_F(EngineHandleTest, AModelThatCannotBeAttachedLeavesTheEngineUsable) {
  const auto handle = open();
  fs::create_directories(modelFile().parent_path());
  testing::writeFile(modelFile(), "not a user model");
  const auto unreadable = handle->attachUserModel(modelFile(), std::nullopt);
  ASSERT_FALSE(unreadable);
  // Copied out first, because a failure of another kind has no refusal text and must stop the test
  // here.
  const auto message = refusal(unreadable.error());
  ASSERT_TRUE(message);
  EXPECT_TRUE(message->starts_with("用户模型挂载失败")) << *message;
  // Without an owner the engine still counts as being prepared, which lets the attach be tried
  // again further down.
  EXPECT_EQ(handle->nativeOwner(), nullptr);

  // A model in a missing folder attaches, but the owner cannot keep its files
  // there: its refusal passes up, and the engine stays unowned.
  const auto folderless =
      handle->attachUserModel(scratch_.path / "missing" / "mn_cyrl_user.json", std::nullopt);
  ASSERT_FALSE(folderless);
  EXPECT_TRUE(std::holds_alternative<NativeEngineOwner::Failure>(folderless.error()))
      << describe(folderless.error());
  EXPECT_EQ(handle->nativeOwner(), nullptr);

  // The unreadable file has to go first, or the next attach would meet the same refusal.
  fs::remove(modelFile());
  EXPECT_TRUE(handle->attachUserModel(modelFile(), std::nullopt)) << "still being prepared";
  EXPECT_FALSE(handle->complete("монго", {}, 5).empty());
}

TEST_F(EngineHandleTest, TurningLearningOffMakesTheEngineIncognito) {
  const auto handle = withUserModel();
  // Holds a pointer to the setter, so one loop can drive both switches in a fixed order.
  struct Step {
    std::string name;
    void (EngineHandle::*set)(bool);
    bool value;
    bool engineIncognito;
  };
  // The rows build on each other, so their order matters. The engine is incognito when incognito
  // is on or learning is off. Row two clears incognito but learning is still off, giving true; row
  // five turns learning on while incognito is set, which also gives true; only clearing incognito
  // in the last row gives false.
  const Step steps[] = {
      {"learning off", &EngineHandle::setLearningEnabled, false, true},
      {"not incognito, learning still off", &EngineHandle::setIncognito, false, true},
      {"learning on", &EngineHandle::setLearningEnabled, true, false},
      {"incognito", &EngineHandle::setIncognito, true, true},
      {"learning off and on again", &EngineHandle::setLearningEnabled, true, true},
      {"not incognito", &EngineHandle::setIncognito, false, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ((*handle).*step.set)(step.value);
    EXPECT_EQ(configuration(*handle)["incognito"].toBool(), step.engineIncognito);
  }

  handle->setLearningEnabled(false);
  // The same word is given twice, once with learning off and once with it on, so the switch is the
  // only difference between an export without it and one with it.
  handle->learn(std::vector<std::string>{"монголжуу"});
  EXPECT_FALSE(exportHolds(*handle, "монголжуу"));
  handle->setLearningEnabled(true);
  handle->learn(std::vector<std::string>{"монголжуу"});
  EXPECT_TRUE(exportHolds(*handle, "монголжуу"));
}

TEST_F(EngineHandleTest, PolicyReachesTheEngineWaitedForOrQueued) {
  const auto handle = open();
  // The values in order are the recall flags, phrases in completions, the cache gamma and the
  // learning switch, then a last one that is false throughout this test. 0.25 and 0.5 are exact in
  // binary, so the settings can be compared for equality after passing through JSON.
  const CandidatePolicy quiet{RecallFlags{RecallFlags::fuzzy, RecallFlags::edit}, true, 0.25, false, false};
  // No query came before, yet the settings below are read through an owner, so applying a policy
  // makes one. Queueing a policy on an unowned handle does not.
  quiet.apply(*handle);
  EXPECT_EQ(handle->recallFlags(), quiet.recallFlags);
  QJsonObject settings = configuration(*handle);
  EXPECT_TRUE(settings["phraseInComplete"].toBool());
  EXPECT_EQ(settings["cacheGamma"].toDouble(), 0.25);
  EXPECT_TRUE(settings["incognito"].toBool()) << "learning is off";

  // A refused value leaves the one in force, so 0.25 is read back and not 1.5 or a default.
  handle->setCacheGamma(1.5);
  EXPECT_EQ(configuration(*handle)["cacheGamma"].toDouble(), 0.25) << "the engine refuses it";

  // Queued without waiting; a query waits until they are applied.
  const CandidatePolicy learning{RecallFlags(RecallFlags::all), false, 0.5, true, false};
  handle->enqueueRuntimePolicy(learning);
  // The handle answers with the new flags as soon as the policy is queued, without waiting for the
  // engine to take them.
  EXPECT_EQ(handle->recallFlags(), learning.recallFlags);
  settings = configuration(*handle);
  EXPECT_FALSE(settings["phraseInComplete"].toBool());
  EXPECT_EQ(settings["cacheGamma"].toDouble(), 0.5);
  EXPECT_FALSE(settings["incognito"].toBool());
  EXPECT_TRUE(handle->isReadyForSynchronousQuery());

  // The engine's setting is worked out anew from both switches. Had the queued policy not stored
  // its learning switch, the earlier value, off, would count and this would come out incognito.
  handle->setIncognito(false);
  EXPECT_FALSE(configuration(*handle)["incognito"].toBool()) << "the policy's learning switch was kept";
}

TEST_F(EngineHandleTest, QueriesWaitForQueuedPolicyAndGiveNothingWhileItIsStuck) {
  const auto handle = open();
  // Makes the owner whose queue is held up below, and shows that this query has rows when nothing
  // blocks it.
  EXPECT_FALSE(handle->complete("монго", {}, 5).empty());
  const auto owner = handle->nativeOwner();
  ASSERT_NE(owner, nullptr);
  // Commands the engine queued behind the owner's back stop its writer for
  // one pass each.
  const auto stuck = testing::ticketBehindStrays(*owner, 20);
  EXPECT_TRUE(handle->isReadyForSynchronousQuery()) << "a snapshot is no barrier";
  // From here a query has a policy to wait for that the held-up writer cannot apply yet. Answering
  // anyway would use the old settings, so completion gives no rows.
  handle->enqueueRuntimePolicy(CandidatePolicy{RecallFlags{RecallFlags::fuzzy}, false, 0.5, true, false});
  EXPECT_FALSE(handle->isReadyForSynchronousQuery());
  EXPECT_TRUE(handle->complete("монго", {}, 5).empty());
  EXPECT_EQ(handle->zhAnalyze({"nihao", 0, 0, false, {}, 9, false, 0}, std::nullopt, nullptr).error(),
            ChineseQueryError(NativeEngineOwner::Failure{-3, "原生 owner 队列顺序不一致"}))
      << "the owner's failure passes up";

  // Once the writer is past the stray commands the policy goes through by itself; it is not queued
  // a second time.
  testing::waitPastStrays(*owner, stuck);
  EXPECT_TRUE(handle->isReadyForSynchronousQuery());
  EXPECT_EQ(handle->recallFlags(), RecallFlags{RecallFlags::fuzzy});
  EXPECT_FALSE(handle->complete("монго", {}, 5).empty());
}

TEST_F(EngineHandleTest, SnapshotsMoveBetweenModels) {
  const auto first = withUserModel("first");
  first->learn(std::vector<std::string>{"монголжуу"});
  const auto snapshot = first->userSnapshot();
  ASSERT_TRUE(snapshot);

  const auto untouched = open();
  // The length of 3 is given because the text has a NUL in the middle; without it the string would
  // end after the first brace.
  EXPECT_EQ(untouched->importUserSnapshotOutcome(std::string("{\0}", 3), false),
            UserModelRestoreOutcome::notRestored());
  EXPECT_EQ(untouched->nativeOwner(), nullptr) << "refused before the engine is asked";

  const auto second = withUserModel("second");
  EXPECT_EQ(second->importUserSnapshotOutcome(*snapshot, false),
            UserModelRestoreOutcome::restoredWith(ModelCommitDurability::durable));
  EXPECT_TRUE(exportHolds(*second, "монголжуу"));
  // A failed import must leave the model as it was, so the word taken in just before is looked for
  // again.
  EXPECT_FALSE(second->importUserSnapshot("not a snapshot", true));
  EXPECT_TRUE(exportHolds(*second, "монголжуу"));

  // Emptying the model first makes the restore that follows prove something, since the word would
  // otherwise still be there.
  second->resetUserModel();
  EXPECT_FALSE(exportHolds(*second, "монголжуу"));
  EXPECT_TRUE(second->restoreUserSnapshot(*snapshot));
  EXPECT_TRUE(exportHolds(*second, "монголжуу"));

  // The callback writes to this promise by reference, so the promise must live until the answer
  // arrives. Waiting on the future ensures that, and also puts the export check after the reset.
  std::promise<Result<void, EngineHandle::ModelError>> reset;
  second->enqueueReset([&reset](Result<void, EngineHandle::ModelError> result) { reset.set_value(result); });
  EXPECT_TRUE(reset.get_future().get().ok());
  EXPECT_FALSE(exportHolds(*second, "монголжуу"));
}

// Two devices' models converge as the service carries them: each exports,
// the snapshot travels gzip-compressed, and the other merges it in.
TEST_F(EngineHandleTest, MergedSnapshotsMakeTwoModelsConverge) {
  const auto first = withUserModel("first");
  const auto second = withUserModel("second");
  const std::vector<std::string> context{"хот"};  // no word pair of the lexicon follows it
  const auto owner = first->nativeOwner();
  ASSERT_NE(owner, nullptr);
  auto choice = owner->tokenChoice(std::vector<std::string>{"улс"}, context);
  ASSERT_TRUE(choice) << choice.error().detail;
  ASSERT_TRUE(owner->acceptTokens(*choice));
  // Waits until the accepted pair is in the model, so that the snapshot taken from it later
  // contains the pair.
  ASSERT_TRUE(first->saveUserModel());
  second->learn(std::vector<std::string>{"монголжуу"});
  // The second model must not know the pair yet, or the merge would have nothing to show.
  EXPECT_FALSE(holds(words(second->predict(context, 5)), "улс"));

  // Uses EXPECT and falls back to empty text, because an ASSERT cannot return from a lambda that
  // has a result.
  const auto carried = [](EngineHandle& from) {
    const auto snapshot = from.userSnapshot();
    EXPECT_TRUE(snapshot);
    // The format the upload announces: an integer 1 or 2 of this language.
    const auto parsed = nlohmann::json::parse(snapshot.value_or(""), nullptr, false);
    EXPECT_TRUE(parsed.is_object() && parsed["v"].is_number_integer() &&
                (parsed["v"] == 1 || parsed["v"] == 2) && parsed["lang"] == "mn_cyrl");
    return BackupCodec::ungzip(BackupCodec::gzip(snapshot.value_or("")).value()).value();
  };
  EXPECT_TRUE(second->importUserSnapshotOutcome(carried(*first), true).restored);
  EXPECT_EQ(words(second->predict(context, 1)), std::vector<std::string>{"улс"});
  EXPECT_TRUE(exportHolds(*second, "монголжуу")) << "a merge keeps what the model had";

  // The second model already holds what the first one sent, so this merge brings the first its own
  // pair back along with the new word. The pair must still rank first afterwards.
  EXPECT_TRUE(first->importUserSnapshotOutcome(carried(*second), true).restored);
  EXPECT_TRUE(exportHolds(*first, "монголжуу"));
  EXPECT_EQ(words(first->predict(context, 1)), std::vector<std::string>{"улс"});
}

TEST_F(EngineHandleTest, OverlaysLoadCountAndUnload) {
  const auto handle = open();
  const std::string text = "сайнуу\nбайнауу\n";
  // The engine's own count is kept as the unit for the later checks, so the test does not fix how
  // many entries the two lines give.
  const std::int64_t entries = handle->loadOverlay("mine", text);
  ASSERT_GT(entries, 0);
  EXPECT_EQ(handle->overlayCount(), entries);

  struct Refused {
    std::string name;
    std::string id;
    std::string text;
  };
  // Lengths are explicit where a NUL is part of the text: six Cyrillic letters of two bytes make
  // 12, and the newline and the NUL bring it to 14. The other half of each row is valid, so only
  // one thing can be refused.
  const Refused refused[] = {
      {"id with NUL", std::string("mi\0ne", 5), text},
      {"text with NUL", "other", std::string("сайнуу\n\0", 14)},
      {"text not UTF-8", "other", "\xFF\xFE\n"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(handle->loadOverlay(r.id, r.text), -1);
    // The queued form has no result to check, so the unchanged count is what shows that the text
    // was refused.
    handle->enqueueOverlay(r.id, r.text);
    EXPECT_EQ(handle->overlayCount(), entries);
  }
  // Cut at its NUL this id would read "mine" and unload the overlay loaded above. Ids are compared
  // whole or refused, so the count stays.
  EXPECT_FALSE(handle->unloadOverlay(std::string("mine\0x", 6))) << "no overlay has that id";
  EXPECT_EQ(handle->overlayCount(), entries);

  handle->enqueueOverlay("other", text);
  // The same text under a second id is counted again; overlays are not merged by content.
  EXPECT_EQ(handle->overlayCount(), 2 * entries);
  // Queueing an id without text unloads its overlay, and only that one: the count drops from twice
  // the entries to once.
  handle->enqueueOverlay("mine", std::nullopt);
  EXPECT_EQ(handle->overlayCount(), entries);
  EXPECT_TRUE(handle->unloadOverlay("other"));
  EXPECT_FALSE(handle->unloadOverlay("other"));
  EXPECT_EQ(handle->overlayCount(), 0);
}

TEST_F(EngineHandleTest, ClosingIsFinalAndKeepsWhatWasQueued) {
  const auto handle = withUserModel();
  handle->learn(std::vector<std::string>{"монголжуу"});
  // Taken before the close, since the handle gives out no owner afterwards and the test still has
  // to ask it whether it has closed.
  const auto owner = handle->nativeOwner();
  ASSERT_NE(owner, nullptr);
  auto choice = owner->tokenChoice(std::vector<std::string>{"улс"}, std::vector<std::string>{"хот"});
  ASSERT_TRUE(choice);
  ASSERT_TRUE(owner->acceptTokens(*choice));
  handle->close();
  EXPECT_TRUE(owner->requestClose()) << "close waited until the owner had closed";

  const std::vector<std::string> context{"хот"};
  EXPECT_TRUE(handle->complete("монго", context, 5).empty());
  EXPECT_TRUE(handle->predict(context, 5).empty());
  EXPECT_TRUE(handle->correct("монгл", context, 5).empty());
  EXPECT_EQ(handle->queryModelIdentity(), std::nullopt);
  EXPECT_EQ(handle->nativeOwner(), nullptr);
  // A closed handle has nothing left to wait for, so it counts as ready, although its queries give
  // no rows.
  EXPECT_TRUE(handle->isReadyForSynchronousQuery());
  EXPECT_EQ(handle->recallFlags(), RecallFlags(RecallFlags::all));
  EXPECT_EQ(handle->overlayCount(), 0);
  EXPECT_EQ(handle->loadOverlay("mine", "сайнуу\n"), -1);
  EXPECT_FALSE(handle->unloadOverlay("mine"));
  EXPECT_FALSE(handle->saveUserModel());
  EXPECT_EQ(handle->userSnapshot(), std::nullopt);
  EXPECT_EQ(handle->userExport(), std::nullopt);
  EXPECT_FALSE(handle->importUserSnapshot("{}", true));
  const auto analysed = handle->zhAnalyze({"nihao", 0, 0, false, {}, 9, false, 0}, std::nullopt, nullptr);
  ASSERT_FALSE(analysed);
  EXPECT_EQ(analysed.error(), ChineseQueryError(ChineseQueryFailure::unavailable));
  const auto attached = handle->attachUserModel(modelFile(), std::nullopt);
  ASSERT_FALSE(attached);
  EXPECT_EQ(refusal(attached.error()), "用户模型只能在引擎加载期挂载");
  // A plain optional is enough here: on a closed handle the callback runs before enqueueReset
  // returns. On an open one the answer may come later and has to be waited for.
  std::optional<Result<void, EngineHandle::ModelError>> reset;
  handle->enqueueReset([&reset](Result<void, EngineHandle::ModelError> result) { reset = result; });
  ASSERT_TRUE(reset) << "answered at once";
  EXPECT_EQ(reset->error(), EngineHandle::ModelError(ChineseQueryFailure::unavailable));
  handle->close();

  // Both the word and the pair were given without a save before the close, so finding them in the
  // reopened file shows that closing carried them out and wrote them.
  const auto reopened = withUserModel();
  EXPECT_TRUE(exportHolds(*reopened, "монголжуу"));
  EXPECT_EQ(words(reopened->predict(context, 1)), std::vector<std::string>{"улс"})
      << "learning queued before the close was carried out";

  const auto unowned = open();
  unowned->close();
  EXPECT_TRUE(unowned->complete("монго", {}, 5).empty());
  EXPECT_EQ(unowned->nativeOwner(), nullptr) << "closing made no owner";
}

TEST_F(EngineHandleTest, ARequestedCloseStopsServiceWithoutWaiting) {
  const auto handle = open();
  EXPECT_FALSE(handle->complete("монго", {}, 5).empty());
  // Held by the test, because the handle lets go of its owner as soon as a close is requested.
  const auto owner = handle->nativeOwner();
  ASSERT_NE(owner, nullptr);

  handle->requestClose();
  EXPECT_EQ(handle->nativeOwner(), nullptr);
  EXPECT_EQ(handle->queryModelIdentity(), std::nullopt);
  EXPECT_TRUE(handle->complete("монго", {}, 5).empty());
  // The ticket stands for a close that may still be under way. Waiting on it comes first; only
  // then must requestClose report that the owner has closed.
  const auto closing = owner->closeTicket();
  ASSERT_NE(closing, nullptr) << "the owner was asked to close";
  EXPECT_TRUE(owner->wait(closing));
  EXPECT_TRUE(owner->requestClose());
}

TEST_F(EngineHandleTest, UnlearningKeepsToItsOwnEngine) {
  const auto handle = withUserModel();
  handle->learn(std::vector<std::string>{"монголжуу"});
  const auto learned = handle->queryModelIdentity();
  ASSERT_TRUE(learned);
  const std::vector<std::string> tokens{"монголжуу"};

  // The epoch is right and only the owner id is foreign, so the id alone makes the request be
  // ignored.
  handle->unlearn(tokens, ChineseModelIdentity{QUuid::createUuid(), learned->epoch});
  EXPECT_TRUE(exportHolds(*handle, "монголжуу")) << "another engine's page";
  // Epoch 0 is accepted here. Unlearning compares the owner and not the revision, unlike an
  // analysis, which is refused as stale when its epoch differs.
  handle->unlearn(tokens, ChineseModelIdentity{learned->owner, 0});
  EXPECT_FALSE(exportHolds(*handle, "монголжуу")) << "an older page of this engine";
}

// The standard output of a tool that must succeed.
TEST(EngineHandleMvf, AGeneratedFolderCompletesAndWritesItsCachesOnlyWhenAllowed) {
  const Scratch scratch;
  const fs::path folder = scratch.path / "mvf";
  testing::runTool(TOLV_TEST_IMETOOL,
                   {"mvf-fixture", "--lines", "3000", QString::fromStdString(folder.string())});

  // The first and third switches give the two flags checked below, and the second, left false, is
  // the one that permits writing caches.
  const auto readOnly = EngineHandle::open(Language::mvf, folder, true, false, true);
  ASSERT_NE(readOnly, nullptr) << EngineHandle::lastError().value_or("");
  EXPECT_EQ(readOnly->loadFlags(), EngineHandle::kSkipChecksum | EngineHandle::kLazyBlobs);
  EXPECT_EQ(words(readOnly->complete("rai", {}, 1)), std::vector<std::string>{"ᠷᠠᠢ"});
  // Closed before the folder is looked at, so that a cache written as late as the close would be
  // noticed.
  readOnly->close();
  EXPECT_FALSE(fs::exists(folder / "mvf_core.aux"));

  // The same folder and query are used again with only the switches changed, so the cache file
  // must be due to the permission to write.
  const auto writing = EngineHandle::open(Language::mvf, folder, false, true, false);
  ASSERT_NE(writing, nullptr) << EngineHandle::lastError().value_or("");
  EXPECT_EQ(writing->loadFlags(), EngineHandle::kAllowAuxWrite);
  EXPECT_EQ(words(writing->complete("rai", {}, 1)), std::vector<std::string>{"ᠷᠠᠢ"});
  writing->close();
  EXPECT_TRUE(fs::exists(folder / "mvf_core.aux"));
}

// One engine of the Chinese folder the build makes, for the whole suite:
// opening it takes seconds.
class ChineseEngineHandle : public ::testing::Test {
 protected:
  // A failed open leaves a null pointer here; SetUp then fails each test with the reason instead
  // of letting it use the pointer.
  static void SetUpTestSuite() { handle_ = openBuilt(Language::zh); }
  // The tests share one engine, so none of them may close it or teach it anything that another
  // would notice.
  static void TearDownTestSuite() {
    if (handle_) handle_->close();
    handle_.reset();
  }
  void SetUp() override { ASSERT_NE(handle_, nullptr) << EngineHandle::lastError().value_or(""); }

  // Starts from an analysis that succeeds with 9 rows, so a test can change a single value. The
  // last number limits the syllables to 5.
  static ChineseAnalysisRequest request(std::string keys, std::int64_t desiredCount) {
    return {std::move(keys), 0, 0, false, {}, desiredCount, false, 5};
  }

  static inline std::shared_ptr<EngineHandle> handle_;
};

TEST_F(ChineseEngineHandle, GivesACheckedPageWithItsPreeditAndAnInlineMixPlan) {
  const auto page = handle_->zhAnalyze(request("nihao", 9), std::nullopt, nullptr);
  ASSERT_TRUE(page) << page.error().description();
  ASSERT_EQ(page->candidates.size(), 9u);
  EXPECT_EQ(page->candidates[0].word, "你好");
  EXPECT_EQ(page->model, handle_->queryModelIdentity());
  EXPECT_EQ(page->inputGeneration, std::nullopt) << "no input assets attached";
  EXPECT_LE(page->syllables.size(), 5u);
  ASSERT_TRUE(page->composition);
  EXPECT_EQ(page->composition->displayText(), "ni'hao");
  // Runs the page through the check for received analyses with the same keys and count, and with a
  // token that nobody cancels.
  EXPECT_TRUE(ChinesePageAssembly::checkReceivedAnalysis(*page, "nihao", 9, EngineQueryToken()));

  const auto plan = ZhInlineMix::plan("nihao", 0, words(page->candidates), true, true);
  ASSERT_TRUE(plan);
  ASSERT_FALSE(plan->rows.empty());
  const auto mixed = ZhInlineMix::apply(*plan, page->candidates);
  EXPECT_EQ(mixed.front().word, "你好");
  // Rows taken out and rows put in must both be accounted for: 9 candidates with 1 removed and 2
  // added would make 10.
  EXPECT_EQ(mixed.size(), page->candidates.size() - plan->remove.size() + plan->rows.size());
}

TEST_F(ChineseEngineHandle, FurtherPagesOfOneModelContinueTheFirst) {
  const auto first = handle_->zhAnalyze(request("zhongguo", 9), std::nullopt, nullptr);
  ASSERT_TRUE(first) << first.error().description();
  ChineseCandidatePageState state{*first, first->candidates};
  // The longer page is asked from the start, 18 rows and not the next 9. Passing the first page's
  // model makes the engine refuse if the model has changed, so rows of two models cannot be mixed.
  const auto longer = handle_->zhAnalyze(request("zhongguo", 18), first->model, nullptr);
  ASSERT_TRUE(longer) << longer.error().description();
  EXPECT_TRUE(state.append(*longer));
  // The rows both pages share are not repeated: a full longer page gives 18 merged rows, not 27.
  EXPECT_EQ(state.merged.size(), longer->candidates.size());
}

TEST_F(ChineseEngineHandle, RefusesAnalysesItCannotAnswer) {
  EngineQueryToken cancelled;
  cancelled.cancel();
  // This request has to succeed once, both to learn the current identity and to show that the
  // refusals below come from the one value each case changes.
  const auto answered = handle_->zhAnalyze(request("nihao", 9), std::nullopt, nullptr);
  ASSERT_TRUE(answered);
  const ChineseModelIdentity identity = answered->model;
  struct Case {
    std::string name;
    ChineseAnalysisRequest request;
    std::optional<ChineseModelIdentity> expected;
    const EngineQueryToken* token;
    ChineseQueryError error;
  };
  // Hands a fresh copy of the good request to `change`, so a case cannot affect the next one.
  const auto with = [](auto change) {
    ChineseAnalysisRequest asked = request("nihao", 9);
    change(asked);
    return asked;
  };
  // The numbers are checked before they are narrowed to 32 bits. Otherwise 4294967296 would turn
  // into 0 and a layout of -1 into 4294967295, and the engine would be asked something else.
  const Case cases[] = {
      {"no rows asked", with([](auto& r) { r.desiredCount = 0; }), std::nullopt, nullptr,
       ChineseQueryFailure::invalidDemand},
      {"too many rows", with([](auto& r) { r.desiredCount = kBeyondUInt32; }), std::nullopt, nullptr,
       ChineseQueryFailure::invalidDemand},
      {"negative layout", with([](auto& r) { r.layout = -1; }), std::nullopt, nullptr,
       ChineseQueryFailure::invalidDemand},
      {"syllables beyond 32 bits", with([](auto& r) { r.syllableTopK = kBeyondUInt32; }), std::nullopt,
       nullptr, ChineseQueryFailure::invalidDemand},
      {"another engine's model", request("nihao", 9),
       ChineseModelIdentity{QUuid::createUuid(), identity.epoch}, nullptr, ChineseQueryFailure::staleModel},
      {"another revision of the model", request("nihao", 9),
       ChineseModelIdentity{identity.owner, identity.epoch + 1}, nullptr, ChineseQueryFailure::staleModel},
      {"cancelled before", request("nihao", 9), std::nullopt, &cancelled, QueryCancellation{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto page = handle_->zhAnalyze(c.request, c.expected, c.token);
    ASSERT_FALSE(page);
    EXPECT_EQ(page.error(), c.error);
  }
  // Layout 3 is in range as a number, so it gets past the handle's own check and the engine
  // refuses it. The error is therefore the owner's failure and not invalidDemand as for -1.
  const auto unknownLayout = handle_->zhAnalyze(with([](auto& r) { r.layout = 3; }), std::nullopt, nullptr);
  ASSERT_FALSE(unknownLayout);
  EXPECT_TRUE(std::holds_alternative<NativeEngineOwner::Failure>(unknownLayout.error().reason()))
      << "the engine's refusal: " << unknownLayout.error().description();
}

TEST_F(ChineseEngineHandle, APredictionIsAPageOfTheModelItWasAskedOf) {
  const auto page = handle_->zhPredict(ChinesePredictionHost("你好", true), 5, false, std::nullopt, nullptr);
  ASSERT_TRUE(page) << page.error().description();
  ASSERT_EQ(page->candidates.size(), 5u);
  EXPECT_TRUE(page->hasMore);
  // Predicting does not change the model, so the identity on the first page is still current and
  // is accepted as the expected one.
  const auto again = handle_->zhPredict(ChinesePredictionHost("你好", true), 5, false, page->model, nullptr);
  ASSERT_TRUE(again) << "the same model still answers";
  EXPECT_EQ(again->candidates.size(), 5u);
}

TEST_F(ChineseEngineHandle, APredictionTheEngineRefusesIsAnInvalidResult) {
  // A surrogate without its pair inside the host text.
  const auto refused =
      handle_->zhPredict(ChinesePredictionHost({0x6211, 0xDC00, 0x4EEC}, false), 5, false, std::nullopt, nullptr);
  // 0xDC00 is a low surrogate and may only follow a high one. 0x6211 is an ordinary character, so
  // the text is not valid UTF-16.
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), ChineseQueryError(ChineseQueryFailure::invalidNativeResult,
                                               "invalid_nonleading_utf16_surrogate"));

  struct Case {
    std::string name;
    std::int64_t desiredCount;
    std::optional<ChineseModelIdentity> expected;
    ChineseQueryFailure failure;
  };
  // The host text is valid in these cases, so the demand or the model is what gets refused. The
  // random owner id cannot match this engine, whatever its epoch.
  const Case cases[] = {
      {"no rows asked", 0, std::nullopt, ChineseQueryFailure::invalidDemand},
      {"too many rows", kBeyondUInt32, std::nullopt, ChineseQueryFailure::invalidDemand},
      {"another engine's model", 5, ChineseModelIdentity{QUuid::createUuid(), 0},
       ChineseQueryFailure::staleModel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto page =
        handle_->zhPredict(ChinesePredictionHost("我们", false), c.desiredCount, false, c.expected, nullptr);
    ASSERT_FALSE(page);
    EXPECT_EQ(page.error(), ChineseQueryError(c.failure));
  }
}

TEST(ChineseEngineHandlePack, InputAssetsComposeThePreeditOfTheEnginesPages) {
  const Scratch scratch;
  const fs::path pack = scratch.path / "zh";
  // The digest of the pack just made is what its input assets are opened with.
  const std::string digest = testing::makeSmallChinesePack(pack);
  const auto assets = ChineseInputAssets::open(pack, 11, digest, std::nullopt);
  ASSERT_TRUE(assets);

  EXPECT_EQ(EngineHandle::open(Language::mvf, builtFolder(Language::mvf), false, false, false, *assets),
            nullptr);
  // An engine that refuses the assets must not use them up, since the same ones are given to the
  // Chinese engine next.
  EXPECT_TRUE((*assets)->isAvailable());

  const auto handle = EngineHandle::open(Language::zh, pack, false, false, false, *assets);
  ASSERT_NE(handle, nullptr) << EngineHandle::lastError().value_or("");
  EXPECT_EQ(handle->chineseInputAssets(), *assets);
  EXPECT_EQ(handle->deriveChineseInput(12), nullptr) << "assets are attached already";
  const auto page = handle->zhAnalyze({"xian", 0, 0, false, {}, 2, false, 3}, std::nullopt, nullptr);
  ASSERT_TRUE(page) << page.error().description();
  EXPECT_EQ(page->candidates[0].word, "先");
  EXPECT_EQ(page->inputGeneration, (*assets)->identity().generation);
  // Composing the same keys directly from the assets must give the page's composition, which shows
  // that the engine's page used these assets.
  EXPECT_EQ(page->composition, (*assets)->compose("xian", 0, 0, false).value());
  handle->close();

  // Without assets of the pack, the engine gives its own, but only while it
  // is being prepared.
  const auto deriving = EngineHandle::open(Language::zh, pack, false, false, false);
  ASSERT_NE(deriving, nullptr);
  // Comes before any query, because the analysis below makes the owner and ends the time in which
  // assets can be derived.
  const auto derived = deriving->deriveChineseInput(12);
  ASSERT_NE(derived, nullptr) << EngineHandle::lastError().value_or("");
  EXPECT_EQ(derived->identity().directoryIdentity, 12u);
  EXPECT_EQ(deriving->chineseInputAssets(), derived);
  const auto derivedPage = deriving->zhAnalyze({"xian", 0, 0, false, {}, 2, false, 3}, std::nullopt, nullptr);
  ASSERT_TRUE(derivedPage) << derivedPage.error().description();
  EXPECT_EQ(derivedPage->inputGeneration, derived->identity().generation);
  deriving->close();

  const auto owned = EngineHandle::open(Language::zh, pack, false, false, false);
  ASSERT_NE(owned, nullptr);
  // This query makes the owner, so the derivation after it comes too late and leaves the handle
  // without assets.
  EXPECT_FALSE(owned->complete("xian", {}, 1).empty());
  EXPECT_EQ(owned->deriveChineseInput(13), nullptr);
  EXPECT_EQ(owned->chineseInputAssets(), nullptr);
  owned->close();
}

TEST(ChineseEngineHandlePack, PredictsTheNextWordsAsACheckedPage) {
  const Scratch scratch;
  const fs::path pack = scratch.path / "zh";
  testing::makeSmallChinesePack(pack);
  const auto handle = EngineHandle::open(Language::zh, pack, false, false, false);
  ASSERT_NE(handle, nullptr) << EngineHandle::lastError().value_or("");
  const auto page = handle->zhPredict(ChinesePredictionHost("西", true), 3, false, std::nullopt, nullptr);
  ASSERT_TRUE(page) << page.error().description();
  // A small pack may have fewer than the 3 rows asked for, so only an empty page is an error.
  ASSERT_FALSE(page->candidates.empty());
  // Metadata runs parallel to the candidates, one entry per row, so the two lists must have the
  // same length.
  EXPECT_EQ(page->metadata.size(), page->candidates.size());
  EXPECT_EQ(page->model, handle->queryModelIdentity());
  EXPECT_EQ(page->nativePage, std::nullopt);
  handle->close();
}

}  // namespace
}  // namespace tolv::core
