/*
 * Drives LocalSdkRuntime against a scripted library and compares the begin, put and end calls it
 * makes, the results it hands back and the lines it logs. The runtime owns the fake library, so
 * the tests keep a raw pointer to it for reading the events, which is valid only while that
 * runtime lives. Library calls arrive on another thread than the test's, so the fake guards its
 * state with a mutex, and results come back through promises that the test waits on. Session
 * numbers in the events start at 0.
 */
#include "TolvType/Offline/local_sdk_runtime.h"

#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/tests/recording_log.h"

namespace tolv::app {
namespace {

using TextResult = core::Result<std::string, core::AiError>;

// One recognised line in the library's form, with four corners: x runs from 10 to 90 and y from 20
// to 40, which the runtime turns into a box 80 wide and 20 high.
const std::string kLine =
    R"([{"bottom_left_x":10,"bottom_left_y":40,"bottom_right_x":90,"bottom_right_y":40,"score":0.98,)"
    R"("top_left_x":10,"top_left_y":20,"top_right_x":90,"top_right_y":20,"txt":"ᠮᠣᠩᠭᠣᠯ"}])";

// A library that answers as told and records what it was asked, in order.
class FakeLibrary final : public LocalSdkRuntime::Library {
 public:
  // The script for one session. Sessions take the entries in order, and once the entries run out
  // the last one serves the rest.
  struct Answers {
    int begin = 0;
    // Independent of the begin code, so that a begin can report 0 and still leave the session
    // null.
    bool giveSession = true;
    std::vector<std::string> fragments;
    int put = 0;
    // When set, the put waits for it.
    std::shared_future<void> holdPut;
  };

  explicit FakeLibrary(std::vector<Answers> answers) : answers_(std::move(answers)) {}

  int begin(const std::string& params, void** session) override {
    std::lock_guard lock(mutex_);
    // The vector must hold at least one entry: with none, size() - 1 would wrap and the index
    // would be out of range.
    const auto& answer = answers_[std::min(begun_, answers_.size() - 1)];
    events.push_back("begin " + std::to_string(begun_) + " " + params);
    // Counted before the handle is made, so the first session gets handle 1 and the second 2.
    // Handle 0 would be a null pointer, which stands for no session; put and end subtract the 1
    // again.
    ++begun_;
    *session = answer.giveSession ? reinterpret_cast<void*>(begun_) : nullptr;
    return answer.begin;
  }
  int put(void* session, std::string_view image, std::vector<std::string>* fragments) override {
    // Copied under the lock and used after it. Waiting with the mutex held would block
    // eventCount() on the test thread, which must see the put before it releases it.
    Answers answer;
    {
      std::lock_guard lock(mutex_);
      const auto index = reinterpret_cast<std::size_t>(session) - 1;
      answer = answers_[std::min(index, answers_.size() - 1)];
      events.push_back("put " + std::to_string(index) + " " + std::string(image));
    }
    // A default-constructed future has no state and must not be waited on.
    if (answer.holdPut.valid()) answer.holdPut.wait();
    *fragments = answer.fragments;
    return answer.put;
  }
  int end(void* session) override {
    std::lock_guard lock(mutex_);
    events.push_back("end " + std::to_string(reinterpret_cast<std::size_t>(session) - 1));
    return 0;
  }

  std::size_t eventCount() {
    std::lock_guard lock(mutex_);
    return events.size();
  }
  // Empties the list, so the next call returns just what was recorded since.
  std::vector<std::string> takeEvents() {
    std::lock_guard lock(mutex_);
    return std::exchange(events, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> events;
  std::vector<Answers> answers_;
  std::size_t begun_ = 0;
};

class LocalSdkRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override { core::Log::useSystemLog(log); }
  void TearDown() override { core::Log::useSystemLog(nullptr); }

  // Runs one recognition and waits for its completion.
  TextResult recognise(LocalSdkRuntime& runtime, std::string image = "jpeg") {
    // The completion holds a reference to this local; blocking on the future keeps it alive until
    // the value is set. A completion that is not called would hang the test here.
    std::promise<TextResult> answer;
    runtime.ocr(image, "mon_i", "/x/ocr/mon_i",
                [&](TextResult result) { answer.set_value(std::move(result)); });
    return answer.get_future().get();
  }

  std::shared_ptr<core::testing::RecordingLog> log = std::make_shared<core::testing::RecordingLog>();
};

TEST_F(LocalSdkRuntimeTest, SessionParametersNameTheModelItsFolderAndPrefix) {
  EXPECT_EQ(LocalSdkRuntime::sessionParams("mon_i", "/x/ocr/mon_i"),
            "language=mon_i,res_dir=/x/ocr/mon_i,res_file_prefix=ocr_mon_i_,mode=multi_row");
  EXPECT_EQ(LocalSdkRuntime::sessionParams("tib", "/cache/plain/ocr/tib"),
            "language=tib,res_dir=/cache/plain/ocr/tib,res_file_prefix=ocr_tib_,mode=multi_row");
}

TEST_F(LocalSdkRuntimeTest, OneSessionPerImageGivesTheBlockListOffTheCallersThread) {
  auto library = std::make_unique<FakeLibrary>(std::vector<FakeLibrary::Answers>{{0, true, {kLine}, 0, {}}});
  auto* fake = library.get();
  LocalSdkRuntime runtime(std::move(library));

  // The thread id is taken inside the completion, since that is the thread whose identity matters.
  std::promise<std::pair<TextResult, std::thread::id>> answer;
  runtime.ocr("jpeg", "mon_i", "/x/ocr/mon_i", [&](TextResult result) {
    answer.set_value({std::move(result), std::this_thread::get_id()});
  });
  auto [result, thread] = answer.get_future().get();
  ASSERT_TRUE(result.ok());
  // Width is 90 - 10 = 80 and height 40 - 20 = 20; the score is not carried over.
  EXPECT_EQ(*result, R"({"content":[{"h":20.0,"txt":"ᠮᠣᠩᠭᠣᠯ","w":80.0,"x":10.0,"y":20.0}]})");
  EXPECT_NE(thread, std::this_thread::get_id());
  // Read as soon as the result is in, so "end 0" must have been recorded before the completion
  // ran.
  EXPECT_EQ(fake->takeEvents(),
            (std::vector<std::string>{
                "begin 0 language=mon_i,res_dir=/x/ocr/mon_i,res_file_prefix=ocr_mon_i_,mode=multi_row",
                "put 0 jpeg", "end 0"}));
  EXPECT_TRUE(log->take().empty());
}

TEST_F(LocalSdkRuntimeTest, FailuresAreLoggedWithTheirStageAndReportedAsLocalFailures) {
  struct Case {
    const char* name;
    FakeLibrary::Answers answers;
    TextResult expected;
    std::vector<std::string> events;
    std::vector<std::string> logged;
  };
  const auto local = core::AiError::keyed("offlineAi.err.local");
  const std::string params = "language=mon_i,res_dir=/x/ocr/mon_i,res_file_prefix=ocr_mon_i_,mode=multi_row";
  // Without a session there is neither put nor end, even if begin returned 0. Once a session
  // exists it is ended whatever put returned. Unreadable lines give the parse error and log
  // nothing, while no lines at all is a success with an empty list.
  const Case cases[] = {
      {"model folder without its files",
       {12003, false, {}, 0, {}},
       local,
       {"begin 0 " + params},
       {"[离线SDK] ocr-begin mon_i 失败:12003 资源路径未设置"}},
      {"begin without a session",
       {0, false, {}, 0, {}},
       local,
       {"begin 0 " + params},
       {"[离线SDK] ocr-begin mon_i 失败:0 成功"}},
      {"put failing after a line",
       {0, true, {kLine}, 12042, {}},
       local,
       {"begin 0 " + params, "put 0 jpeg", "end 0"},
       {"[离线SDK] ocr-put mon_i 失败:12042 处理异常"}},
      {"a code outside the table",
       {0, true, {}, 4242, {}},
       local,
       {"begin 0 " + params, "put 0 jpeg", "end 0"},
       {"[离线SDK] ocr-put mon_i 失败:4242 未知错误码 4242"}},
      {"a line that is no JSON",
       {0, true, {"not json"}, 0, {}},
       core::AiError::parse(),
       {"begin 0 " + params, "put 0 jpeg", "end 0"},
       {}},
      {"a line of another shape",
       {0, true, {R"([{"txt":"x"}])"}, 0, {}},
       core::AiError::parse(),
       {"begin 0 " + params, "put 0 jpeg", "end 0"},
       {}},
      {"no line at all",
       {0, true, {}, 0, {}},
       std::string(R"({"content":[]})"),
       {"begin 0 " + params, "put 0 jpeg", "end 0"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto library = std::make_unique<FakeLibrary>(std::vector<FakeLibrary::Answers>{c.answers});
    auto* fake = library.get();
    LocalSdkRuntime runtime(std::move(library));
    const auto result = recognise(runtime);
    // Must stop the test on a mismatch, because the branches below read the value or the error of
    // both sides.
    ASSERT_EQ(result.ok(), c.expected.ok());
    if (result.ok()) {
      EXPECT_EQ(*result, *c.expected);
    } else {
      EXPECT_EQ(result.error(), c.expected.error());
    }
    EXPECT_EQ(fake->takeEvents(), c.events);
    // The log is shared by all cases, so taking the messages here also clears them for the next
    // case.
    EXPECT_EQ(log->take(), c.logged);
  }
  EXPECT_EQ(local.message, core::L10n::t("offlineAi.err.local"));
  EXPECT_EQ(local.statusCode, 0);
  EXPECT_EQ(local.action(), core::AiErrorAction::retryOnly);
}

TEST_F(LocalSdkRuntimeTest, ASecondImageBeginsOnlyAfterTheFirstSessionEnded) {
  std::promise<void> release;
  // Puts of session 0 wait on this future; session 1 answers at once with no lines.
  FakeLibrary::Answers held{0, true, {kLine}, 0, release.get_future().share()};
  FakeLibrary::Answers answered{0, true, {}, 0, {}};
  auto library = std::make_unique<FakeLibrary>(std::vector<FakeLibrary::Answers>{held, answered});
  auto* fake = library.get();
  LocalSdkRuntime runtime(std::move(library));

  std::promise<TextResult> first;
  std::promise<TextResult> second;
  runtime.ocr("one", "mon_i", "/m", [&](TextResult r) { first.set_value(std::move(r)); });
  runtime.ocr("two", "mon_i", "/m", [&](TextResult r) { second.set_value(std::move(r)); });
  // The first put is held: nothing of the second image has happened yet.
  while (fake->eventCount() < 2) std::this_thread::yield();
  // These are "begin 0" and "put 0 one": the fake records a put before it waits. Taking them
  // leaves the list empty for the order check below.
  EXPECT_EQ(fake->takeEvents().size(), 2u);
  release.set_value();
  EXPECT_TRUE(first.get_future().get().ok());
  EXPECT_TRUE(second.get_future().get().ok());
  // Both results are in, so the four remaining events are complete. "end 0" ahead of "begin 1"
  // shows that the sessions did not overlap.
  const auto events = fake->takeEvents();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0], "end 0");
  EXPECT_TRUE(events[1].starts_with("begin 1 "));
  EXPECT_EQ(events[2], "put 1 two");
  EXPECT_EQ(events[3], "end 1");
}

}  // namespace
}  // namespace tolv::app
