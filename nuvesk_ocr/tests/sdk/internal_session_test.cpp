#include "sdk/internal_session.h"

#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "sdk/nuvesk_inter_types.h"
#include "sdk/nuvesk_put_ocr.h"

namespace nuvesk::ocr {
namespace {

TEST(EngineCodes, MapOneToTwelveAndPassTheRest) {
  const std::pair<int, int> cases[] = {
      {1, 10003}, {2, 12001},  {3, 12006},  {4, 12007},  {5, 12008}, {6, 12009}, {7, 12010}, {8, 12011},
      {9, 12012}, {10, 14005}, {11, 90001}, {12, 14019}, {0, 0},     {13, 13},   {-1, -1},
  };
  for (const auto& [engine, sdk] : cases) EXPECT_EQ(MapEngineCode(engine), sdk) << engine;
}

TEST(SessionRecord, SignatureReadsNuvesocr) {
  std::uint64_t word = g_cOCRSessionSignature;
  EXPECT_EQ(std::memcmp(&word, "nuvesocr", 8), 0);
}

TEST(SessionRecord, ResetEmptiesTheTaskButKeepsTheCurrentPut) {
  S_INTERNAL_SESSION session;
  OcrTaskInfo& info = session.ocr_param.task_info;
  const PutRequest current{PutType::kCallback, nullptr, &session};
  info.current = current;
  info.task = current;
  info.out_type = "docx";
  info.pdf_type = "scanning";
  info.file_format = "pdf";
  session.last_input_mode = kInputContinue;
  session.busy = true;
  session.finished = true;
  session.task_error = 12001;
  session.results.lines = {"a", "b"};
  session.get_buffer = std::make_unique<char[]>(2);
  session.get_buffer_length = 1;
  session.input_queue.emplace_back();
  session.wake.Post();
  session.wake.Post();

  session.Reset();
  EXPECT_EQ(session.last_input_mode, kInputOnce);
  EXPECT_FALSE(session.busy);
  EXPECT_FALSE(session.finished);
  EXPECT_EQ(session.task_error, 0);
  EXPECT_TRUE(session.results.lines.empty());
  EXPECT_EQ(session.get_buffer, nullptr);
  EXPECT_EQ(session.get_buffer_length, 0);
  EXPECT_TRUE(session.input_queue.empty());
  EXPECT_FALSE(session.wake.TryWait(0));
  EXPECT_EQ(info.task, PutRequest{});
  EXPECT_EQ(info.current, current);
  EXPECT_EQ(info.out_type, "text");
  EXPECT_EQ(info.pdf_type, "vector");
  EXPECT_EQ(info.file_format, "");
}

// A get that reports a task finished, or failed, answers for the session:
// the busy flag is already clear when the finished task can be seen, so the
// put a caller makes on that answer is accepted.
TEST(SessionRecord, AFinishedRunIsNeverSeenBusy) {
  S_INTERNAL_SESSION session;
  int seen_busy = 0;
  for (int round = 0; round < 200; ++round) {
    session.busy = true;
    session.finished = false;
    session.task_error = 0;
    std::thread run([&] { FinishRun(session, round % 2 == 0 ? kInputOnce : kInputEnd, round % 3); });
    // Spinning on try_lock takes the lock the moment the run gives it up.
    for (bool finished = false; !finished;) {
      if (!session.result_lock.try_lock()) continue;
      finished = session.finished;
      if (finished && session.busy) ++seen_busy;
      session.result_lock.unlock();
    }
    run.join();
  }
  EXPECT_EQ(seen_busy, 0);
}

}  // namespace
}  // namespace nuvesk::ocr
