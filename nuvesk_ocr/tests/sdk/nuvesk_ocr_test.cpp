// The exported functions on sessions of an engine without models: argument
// and handle checks, tasks of callback and queued puts, gets, and the codes
// and log lines of every refusal.

#include "nuvesk_ocr.h"

#include <atomic>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/test_packs.h"
#include "sdk/fake_ocr_engine.h"
#include "sdk/internal_session.h"
#include "sdk/log_capture.h"
#include "sdk/nuvesk_put_ocr.h"
#include "sdk/nuvesk_sdk.h"
#include "sdk/nuvesk_session_put.h"
#include "sdk/session_test_support.h"

namespace nuvesk::ocr {
namespace {

using testing::Collector;
using testing::FakeOcrEngine;
using testing::Get;
using testing::GetAll;
using testing::Got;
using testing::LogCapture;
using testing::Put;
using testing::PutAsync;
using testing::TempFolder;
using Texts = std::vector<std::string>;

// The line JSON the fake engine's line `index` (0-based) gives for `text`.
std::string FakeLine(int index, const std::string& text) {
  // Lines lie 10 apart and are 8 high: index 2 gives top 20 and bottom 28. The text is inserted
  // without escaping, so it must hold no quotes or backslashes.
  const std::string top = std::to_string(10 * index);
  const std::string bottom = std::to_string(10 * index + 8);
  return R"([{"bottom_left_x":0,"bottom_left_y":)" + bottom + R"(,"bottom_right_x":100,"bottom_right_y":)" +
         bottom + R"(,"score":0.5,"top_left_x":0,"top_left_y":)" + top +
         R"(,"top_right_x":100,"top_right_y":)" + top + R"(,"txt":")" + text + "\"}]";
}

// gtest builds a new fixture object for each test, so the folder, the fake engine and the captured
// log are not carried from one test to the next.
class OcrInterface : public ::testing::Test {
 protected:
  std::string SessionParams(const std::string& extra = "") const {
    // The comma is added only when there is something to follow it, so an empty extra gives just
    // the res_dir pair.
    return "res_dir=" + folder_.path().string() + (extra.empty() ? "" : "," + extra);
  }

  void* Begin(const std::string& extra = "") {
    void* session = nullptr;
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
    // After a failed begin the caller gets whatever the out-pointer holds, null at the start.
    EXPECT_EQ(NuveskOCRSessionBegin(SessionParams(extra).c_str(), &session), NUVESK_OCR_OK);
    EXPECT_NE(session, nullptr);
    return session;
  }

  // Waits until no task runs on `session`.
  static void WaitUntilIdle(void* session) {
    while (static_cast<S_INTERNAL_SESSION*>(session)->busy) std::this_thread::yield();
  }

  // Queued lines of `session` until the task is done, with the last code.
  std::pair<Texts, int> Drain(void* session) {
    Texts lines;
    // Starts as "more results", so a drain that made no get does not look like a finished task.
    // The returned code is that of the last get.
    int code = NUVESK_OCR_MORE_RESULTS;
    for (const Got& got : GetAll(session)) {
      if (got.has_line) lines.push_back(got.line);
      code = got.code;
    }
    return {lines, code};
  }

  TempFolder folder_;
  FakeOcrEngine engine_;
  LogCapture log_;
};

TEST_F(OcrInterface, VersionIsTheBuildTimeAndRevision) {
  char buffer[128];
  // The filling with 'x' makes visible which bytes the call wrote and which it left alone.
  std::memset(buffer, 'x', sizeof buffer);
  // 60 is 19 characters of time, one dot and 40 hexadecimal digits. The full length is returned
  // whatever the buffer size, so a caller can tell that its copy was cut.
  EXPECT_EQ(NuveskOCRVersion(buffer, sizeof buffer), 60);
  EXPECT_TRUE(std::regex_match(buffer, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.[0-9a-f]{40})")))
      << buffer;
  const std::string full = buffer;

  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(NuveskOCRVersion(buffer, 10), 60);
  // A size of 10 leaves room for nine characters and the terminator at index 9; index 10 must
  // still hold the filling.
  EXPECT_EQ(std::string(buffer), full.substr(0, 9));
  EXPECT_EQ(buffer[10], 'x');

  std::memset(buffer, 'x', sizeof buffer);
  // Zero and negative sizes write nothing, not even a terminator, and a null buffer is accepted as
  // a way to ask for the length.
  EXPECT_EQ(NuveskOCRVersion(buffer, 0), 60);
  EXPECT_EQ(NuveskOCRVersion(buffer, -4), 60);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(NuveskOCRVersion(nullptr, 128), 60);
  EXPECT_EQ(NuveskOCRWorkingThread(), 0);
}

TEST_F(OcrInterface, BeginRefusesBadSessionsAndLeavesNothing) {
  // engine_init is the code the fake engine's init returns, with 0 for success; null_out passes a
  // null out-pointer; errors is the full list of error lines expected, in order.
  struct Case {
    const char* name;
    std::string params;
    bool null_out;
    int engine_init;
    int code;
    Texts errors;
  };
  const std::string dir = SessionParams();
  // Several rows break two rules at once to fix the order of the checks: a bad engine type wins
  // over a null out-pointer, and bad hardware wins over the refusal of cloud sessions. A res_dir
  // of one blank counts as not set. Engine codes 5 and 6 are mapped to 12008 and 12009, while 13
  // and -1 reach the caller unchanged.
  const Case cases[] = {
      {"engine type checked before the out-pointer",
       "engine_type=gpu",
       true,
       0,
       12016,
       {"param \"engine_type\" is invalid"}},
      {"null out-pointer", dir + ",engine_type=local", true, 0, 12001, {"session_id is null"}},
      {"no res_dir",
       "",
       false,
       0,
       12003,
       {"session param \"res_dir\" is not set", "make session failed 12003"}},
      {"empty res_dir",
       "res_dir= ,language=chs",
       false,
       0,
       12003,
       {"session param \"res_dir\" is not set", "make session failed 12003"}},
      {"bad hardware",
       dir + ",hardware=gpu8",
       false,
       0,
       12013,
       {"session param \"hardware\" is invalid 12013", "make session failed 12013"}},
      {"bad mode",
       dir + ",mode=diagonal",
       false,
       0,
       12034,
       {"session param \"mode\" is invalid 12034", "make session failed 12034"}},
      {"gpu without index",
       dir + ",hardware=gpu3",
       false,
       0,
       12013,
       {"hw 5 index -1 invalid", "make session failed 12013"}},
      {"cloud with bad hardware",
       dir + ",engine_type=cloud,hardware=gpu1",
       false,
       0,
       12013,
       {"hw 3 index -1 invalid", "make session failed 12013"}},
      {"cloud",
       dir + ",engine_type=cloud",
       false,
       0,
       10045,
       {"unsupport cloud ability", "make session failed 10045"}},
      {"language not served",
       dir,
       false,
       5,
       12008,
       {"read p file failed", "call engine init falied ret: 5", "make session failed 12008"}},
      {"model pack unusable",
       dir,
       false,
       6,
       12009,
       {"read p file failed", "call engine init falied ret: 6", "make session failed 12009"}},
      {"engine code outside the table",
       dir,
       false,
       13,
       13,
       {"read p file failed", "call engine init falied ret: 13", "make session failed 13"}},
      {"negative engine code",
       dir,
       false,
       -1,
       -1,
       {"read p file failed", "call engine init falied ret: -1", "make session failed -1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew for each row, as the setting outlasts a begin. Rows with 0 have an engine that
    // would open, so their refusal must come from the checks on the parameters.
    engine_.FailInit(c.engine_init);
    log_.Clear();
    // An arbitrary non-null value shows that a failed begin does not write the out-pointer at all,
    // not even to clear it.
    void* session = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(NuveskOCRSessionBegin(c.params.c_str(), c.null_out ? nullptr : &session), c.code);
    EXPECT_EQ(session, reinterpret_cast<void*>(0x1234));
    Texts errors = log_.Texts('E');
    // Every begin that reaches the session layer logs its version first.
    if (!errors.empty() && errors[0].starts_with("sdk version: ")) errors.erase(errors.begin());
    // The whole list is compared, so an extra error line fails the row just as a missing one does.
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(engine_.open_sessions(), 0);
  }
  // The last row left the engine failing with -1. With that cleared, null parameters are refused
  // with 12003, the same code as for a missing res_dir.
  engine_.FailInit(0);
  void* session = nullptr;
  EXPECT_EQ(NuveskOCRSessionBegin(nullptr, &session), 12003);
  EXPECT_EQ(session, nullptr);
}

TEST_F(OcrInterface, BeginOpensTheEngineWithTheSessionKeys) {
  struct Case {
    std::string extra;
    FakeOcrEngine::InitCall init;
  };
  const std::string dir = folder_.path().string();
  // Expected values are language, resource folder, file prefix, device index, warm-up and longest
  // side. The language zho reaches the engine as chs and mon_i as mon, while mon_o stays as it is.
  // Only lower-case "off" turns the warm-up off. An index that is no number, x2, becomes 0 for gpu
  // hardware, and cpu_fast ignores its index 4 and passes -1.
  const Case cases[] = {
      {"", {"chs", dir, "", -1, 1, -1}},
      {"language=zho", {"chs", dir, "", -1, 1, -1}},
      {"language=mon_i,res_file_prefix=ocr_mon_i_", {"mon", dir, "ocr_mon_i_", -1, 1, -1}},
      {"language=mon_o,warmup=off", {"mon_o", dir, "", -1, 0, -1}},
      {"warmup=OFF,max_side_len=960", {"chs", dir, "", -1, 1, 960}},
      {"hardware=gpu3,hardware_index=0", {"chs", dir, "", 0, 1, -1}},
      {"hardware=gpu,hardware_index=x2", {"chs", dir, "", 0, 1, -1}},
      {"hardware=cpu_fast,hardware_index=4", {"chs", dir, "", -1, 1, -1}},
      {"mode=column,engine_type=local", {"chs", dir, "", -1, 1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    void* session = Begin(c.extra);
    // The newest init call belongs to the begin just made, since nothing else opens a session in
    // this test.
    const FakeOcrEngine::InitCall init = engine_.init_calls().back();
    EXPECT_EQ(init.language, c.init.language);
    EXPECT_EQ(init.res_dir, c.init.res_dir);
    EXPECT_EQ(init.prefix, c.init.prefix);
    EXPECT_EQ(init.device_index, c.init.device_index);
    EXPECT_EQ(init.warm_up, c.init.warm_up);
    EXPECT_EQ(init.max_side_len, c.init.max_side_len);
    EXPECT_EQ(NuveskOCRSessionEnd(session), 0);
  }
  // The engine takes no mode; the modes it would not know are reported.
  EXPECT_TRUE(log_.Logged('E', "unknown ocr mode 4"));
  EXPECT_EQ(engine_.open_sessions(), 0);
}

TEST_F(OcrInterface, AcceptsOnlyLiveHandles) {
  void* session = Begin();
  // A session record starts with these eight bytes; the comparison leaves out a terminator.
  EXPECT_EQ(std::memcmp(session, "nuvesocr", 8), 0);
  void* ended = Begin();
  ASSERT_EQ(NuveskOCRSessionEnd(ended), 0);
  // Memory that starts like a session is still no session.
  char foreign[4096] = "nuvesocr";
  const std::string image = "a";
  // A null pointer, lookalike memory and a handle already ended must all be answered alike by the
  // five calls below.
  for (void* handle : {static_cast<void*>(nullptr), static_cast<void*>(foreign), ended}) {
    log_.Clear();
    Collector collector;
    void* line = nullptr;
    int length = 0;
    EXPECT_EQ(NuveskOCRSessionEnd(handle), 12002);
    EXPECT_EQ(Put(handle, "", image, collector), 12002);
    EXPECT_EQ(PutAsync(handle, "", image), 12002);
    EXPECT_EQ(NuveskOCRGet(handle, &line, &length), 12002);
    EXPECT_EQ(NuveskOCRPutSync2(handle, "", image.data(), 1, nullptr, nullptr), 12002);
    // Five copies of the message, one for each call above: a refused handle logs a single line and
    // goes no further.
    EXPECT_EQ(log_.Texts('E'), Texts(5, "session is invalid"));
  }
  // No put reached the engine, although a live session existed all the while.
  EXPECT_EQ(engine_.reads(), Texts{});
  EXPECT_EQ(NuveskOCRSessionEnd(session), 0);
  EXPECT_EQ(engine_.open_sessions(), 0);
}

TEST_F(OcrInterface, CallbackPutDeliversEveryLineBeforeItReturns) {
  void* session = Begin();
  Collector collector;
  EXPECT_EQ(Put(session, "input_mode=once", "abc\ndef\nghi", collector), 0);
  EXPECT_EQ(collector.Lines(), (Texts{FakeLine(0, "abc"), FakeLine(1, "def"), FakeLine(2, "ghi")}));
  // The size counts the line breaks: three times three letters and two breaks make 11.
  EXPECT_TRUE(log_.Logged('I', "start call kem_ocr_read input mode 0 size 11"));
  EXPECT_TRUE(log_.Logged('I', "end call kem_ocr_read 0"));

  // Empty lines are not delivered.
  Collector second;
  EXPECT_EQ(Put(session, nullptr, "a\n\nb", second), 0);
  EXPECT_EQ(second.Lines(), (Texts{FakeLine(0, "a"), FakeLine(2, "b")}));
  EXPECT_TRUE(log_.Logged('E', "ocr cb text is empty str"));

  // The task is a callback task: get is not for it.
  EXPECT_EQ(Get(session).code, 14025);
  EXPECT_TRUE(log_.Logged('E', "put type 2 call get illegal"));
  EXPECT_EQ(NuveskOCRSessionEnd(session), 0);
}

TEST_F(OcrInterface, RefusedPutsChangeNothing) {
  struct Case {
    const char* name;
    const char* params;
    const char* image;
    bool with_callback;
    int code;
    Texts errors;
  };
  // The first row also has a bad file format, yet only the missing callback is reported, so that
  // check comes first. The first two rows log a single line; the others pass through the ability
  // layer, which adds its own "put failed" line.
  const Case cases[] = {
      {"null callback", "file_format=png", "a", false, 12001, {"callback is null"}},
      {"bad input mode",
       "input_mode=later",
       "a",
       true,
       12019,
       {"ability 1 put param \"input_mode\" is invalid"}},
      {"no data", "", nullptr, true, 12001, {"put data is empty", "ability 1 put failed 12001"}},
      {"end without data opening a task",
       "input_mode=end",
       nullptr,
       true,
       12001,
       {"put data is empty", "ability 1 put failed 12001"}},
      {"bad file format",
       "file_format=png",
       "a",
       true,
       12001,
       {"file format png invalid", "ability 1 put failed 12001"}},
      {"bad pdf type",
       "pdf_type=raster",
       "a",
       true,
       12001,
       {"pdf type raster invalid", "ability 1 put failed 12001"}},
      {"bad out type",
       "out_type=html",
       "a",
       true,
       12001,
       {"out type html invalid", "ability 1 put failed 12001"}},
  };
  void* session = Begin();
  // A finished queued task whose lines nobody has read yet: a put that
  // started a new task would drop them.
  ASSERT_EQ(PutAsync(session, "", "q1\nq2"), 0);
  // The worker has to be finished here, or the puts below could be refused as busy instead of for
  // the fault each row is about.
  WaitUntilIdle(session);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    Collector collector;
    // strlen must not see a null pointer; a row without an image is sent with size 0.
    const int size = c.image != nullptr ? static_cast<int>(std::strlen(c.image)) : 0;
    EXPECT_EQ(NuveskOCRPut(session, c.params, c.image, size, c.with_callback ? Collector::Collect : nullptr,
                           &collector),
              c.code);
    EXPECT_EQ(log_.Texts('E'), c.errors);
    EXPECT_TRUE(collector.Lines().empty());
  }
  EXPECT_EQ(NuveskOCRPutAsync(session, "", nullptr, 0), 12001);
  EXPECT_EQ(NuveskOCRPutSync2(session, "", "a", 1, nullptr, nullptr), 90001);
  // Both lines of the first task are still there, which shows that no refusal cleared the queue,
  // and reads() shows that no refused input reached the engine.
  EXPECT_EQ(Drain(session), std::make_pair(Texts{"q1", "q2"}, 0));
  EXPECT_EQ(engine_.reads(), Texts{"q1\nq2"});
  EXPECT_EQ(NuveskOCRSessionEnd(session), 0);
}

TEST_F(OcrInterface, EngineFailuresEndTheTaskWithTheirMappedCode) {
  struct Case {
    const char* image;
    int code;
  };
  // The image text tells the fake engine which code to return. 2, 3 and 11 are mapped to other
  // codes, and 13 comes back as it is.
  const Case cases[] = {{"!code 2", 12001}, {"!code 3", 12006}, {"!code 11", 90001}, {"!code 13", 13}};
  void* session = Begin();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    log_.Clear();
    Collector collector;
    // Sent as a continue put because a successful one would leave the task open. That makes it
    // visible below that the failure closed it.
    EXPECT_EQ(Put(session, "input_mode=continue", c.image, collector), c.code);
    // "!code " is six characters long, so "!code 11" leaves "11".
    const std::string engine_code = std::string(c.image).substr(6);
    EXPECT_EQ(log_.Texts('E'), (Texts{"call ocr engine failed " + engine_code + " .",
                                      "ability 1 put failed " + std::to_string(c.code)}));
    // The failed continue put ended its task: an end put opens a new one and
    // needs data of its own.
    EXPECT_EQ(NuveskOCRPut(session, "input_mode=end", nullptr, 0, Collector::Collect, &collector), 12001);
    EXPECT_EQ(Put(session, "input_mode=once", "fine", collector), 0);
    // The same collector has served three puts and holds one line, so the two failed ones
    // delivered nothing.
    EXPECT_EQ(collector.Lines(), Texts{FakeLine(0, "fine")});
  }
  EXPECT_EQ(NuveskOCRSessionEnd(session), 0);
}

TEST_F(OcrInterface, UnexpectedFailuresAreReportedAndTheSessionGoesOn) {
  // An exception thrown by the engine must not leave the exported function: it becomes 12042, and
  // the out-pointer keeps its old value.
  engine_.ThrowOnInit(true);
  void* failed = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(NuveskOCRSessionBegin(SessionParams().c_str(), &failed), 12042);
  EXPECT_EQ(failed, reinterpret_cast<void*>(0x1234));
  EXPECT_TRUE(log_.Logged('E', "unexpected failure: engine cannot open"));
  engine_.ThrowOnInit(false);

  void* session = Begin();
  log_.Clear();
  Collector collector;
  EXPECT_EQ(Put(session, "", "!throw", collector), 12042);
  EXPECT_EQ(log_.Texts('E'), (Texts{"put failed: engine failure", "ability 1 put failed 12042"}));
  EXPECT_EQ(Put(session, "", "a", collector), 0);
  EXPECT_EQ(collector.Lines(), Texts{FakeLine(0, "a")});

  log_.Clear();
  // The same exception on the worker: the put has only queued the input and returns 0, so the
  // failure shows up in the get that Drain makes. The log line is another one too, without the
  // ability layer's second line.
  ASSERT_EQ(PutAsync(session, "", "!throw"), 0);
  EXPECT_EQ(Drain(session), std::make_pair(Texts{}, 12042));
  EXPECT_EQ(log_.Texts('E'), Texts{"queued input failed: engine failure"});
  // The drain can see the failure before the worker has left the task, so a new put may still be
  // answered with 14022, session busy. It is repeated until the answer is another one.
  int code = PutAsync(session, "", "b");
  while (code == 14022) code = PutAsync(session, "", "b");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Drain(session), std::make_pair(Texts{"b"}, 0));
  EXPECT_EQ(NuveskOCRSessionEnd(session), 0);
  EXPECT_EQ(engine_.open_sessions(), 0);
}

// Refusals of the layers behind the exported functions, which those
// functions never trigger: they always pass one input, their own line
// callbacks and a known ability.
TEST_F(OcrInterface, InnerLayersRefuseWhatTheExportedFunctionsNeverPass) {
  void* session = Begin();
  // The handle is the address of the session record, which lets the test call the inner layers on
  // a session begun in the normal way.
  S_INTERNAL_SESSION& record = *static_cast<S_INTERNAL_SESSION*>(session);
  const PutRequest request{PutType::kCallback, Collector::Collect, nullptr};
  const PutInput two[] = {{"a", 1}, {"b", 1}};
  log_.Clear();
  // An empty list is refused by the count check before the ability layer is reached, hence one log
  // line; two inputs get further and leave two.
  EXPECT_EQ(NuveskPut(record, request, "", {}), 12001);
  EXPECT_EQ(log_.Texts('E'), Texts{"input data count is invalid(0)"});
  log_.Clear();
  EXPECT_EQ(NuveskPut(record, request, "", two), 12001);
  EXPECT_EQ(log_.Texts('E'), (Texts{"put data is invalid", "ability 1 put failed 12001"}));
  EXPECT_EQ(engine_.reads(), Texts{});

  // Line callbacks skip what they cannot deliver.
  Collector collector;
  // One parameter block lacks the session and the other the user's callback, so each check in the
  // line callbacks can be met by itself.
  NuveskOCRProcessCBParam without_session{nullptr, Collector::Collect, &collector, my_ocr_engine_cb_sync};
  NuveskOCRProcessCBParam without_callback{&record, nullptr, &collector, my_ocr_engine_cb_sync};
  struct Case {
    kem_ocr_line_callback callback;
    void* user_data;
    const char* text;
    const char* error;
  };
  // The first row lacks both text and callback and reports only the text, so the text is checked
  // before the callback. The asynchronous callback gives the same message for a null parameter
  // block as for a null session, where the synchronous one tells them apart.
  const Case cases[] = {
      {my_ocr_engine_cb_sync, &without_callback, nullptr, "ocr cb text is null"},
      {my_ocr_engine_cb_sync, nullptr, "a", "ocr sync engine cb user param is null"},
      {my_ocr_engine_cb_sync, &without_session, "a", "ocr sync engine cb user param session is null"},
      {my_ocr_engine_cb_sync, &without_callback, "a", "ocr callback is null"},
      {my_ocr_engine_cb_async, nullptr, "a", "ocr engine cb user param session is null"},
      {my_ocr_engine_cb_async, &without_session, "a", "ocr engine cb user param session is null"},
      {my_ocr_engine_cb_async, &without_callback, "", "ocr cb text is empty str"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    log_.Clear();
    c.callback(c.user_data, c.text, 0.5f, nullptr);
    EXPECT_EQ(log_.Texts('E'), Texts{c.error});
  }
  // Neither way out was used: no line went to the collector and none was queued in the session
  // record.
  EXPECT_TRUE(collector.Lines().empty());
  EXPECT_TRUE(record.results.lines.empty());

  // Only the on-device and the cloud ability can be set up.
  log_.Clear();
  std::unique_ptr<S_INTERNAL_SESSION> unknown;
  CNuveskParamParser params;
  params.Parser(SessionParams().c_str());
  // 7 is cast to the enumeration to reach the branch for unknown abilities. The version text
  // passed in is logged before the refusal, and the session pointer stays null.
  EXPECT_EQ(NuveskSessionBegin(static_cast<ENuveskAbilityTypes>(7), "v", params, unknown), 12005);
  EXPECT_EQ(unknown, nullptr);
  EXPECT_EQ(log_.Texts('E'), (Texts{"sdk version: v", "Unknow ability 7"}));
  EXPECT_EQ(NuveskOCRSessionEnd(session), 0);
  EXPECT_EQ(engine_.open_sessions(), 0);
}

TEST_F(OcrInterface, TasksKeepTheirPutFormAndKeys) {
  void* session = Begin();
  Collector collector;
  // The first put of a task fixes its parameters, its put form and its receiver. Each put that
  // follows changes one of these and is refused with 12046.
  ASSERT_EQ(Put(session, "input_mode=continue,out_type=docx", "a", collector), 0);
  EXPECT_EQ(Put(session, "input_mode=continue,out_type=text", "b", collector), 12046);
  EXPECT_TRUE(log_.Logged('E', "put data param info inconsistent"));
  Collector other;
  // Same parameters and same function as before, but another collector as user data; that alone
  // makes it a different receiver.
  EXPECT_EQ(Put(session, "input_mode=continue,out_type=docx", "c", other), 12046);
  EXPECT_TRUE(log_.Logged('E', "put type info inconsistent"));
  EXPECT_EQ(NuveskOCRPutSync2(session, "input_mode=continue,out_type=docx", "d", 1, nullptr, nullptr), 12046);
  EXPECT_EQ(PutAsync(session, "input_mode=continue,out_type=docx", "e"), 12046);
  // The refusals left the task going: its end put is accepted.
  EXPECT_EQ(Put(session, "input_mode=end,out_type=docx", "f", collector), 0);
  // Both lines have index 0, because numbering starts again with each put and does not run on
  // through the task.
  EXPECT_EQ(collector.Lines(), (Texts{FakeLine(0, "a"), FakeLine(0, "f")}));
  EXPECT_EQ(engine_.reads(), (Texts{"a", "f"}));

  // The second synchronous form is refused as a task of its own, and the
  // session takes a new task afterwards.
  log_.Clear();
  // With no task open this form gets as far as the ability layer and is refused as unsupported
  // with 90001, where it was 12046 inside the open task above.
  EXPECT_EQ(NuveskOCRPutSync2(session, "", "g", 1, nullptr, nullptr), 90001);
  EXPECT_EQ(log_.Texts('E'), (Texts{"unsupport ocr put type 3", "ability 1 put failed 90001"}));
  EXPECT_EQ(Put(session, "", "h", collector), 0);
  EXPECT_EQ(engine_.reads(), (Texts{"a", "f", "h"}));
  EXPECT_EQ(NuveskOCRSessionEnd(session), 0);
}

TEST_F(OcrInterface, EndPutWithoutDataClosesAContinuedTask) {
  void* session = Begin();
  Collector collector;
  ASSERT_EQ(Put(session, "input_mode=continue", "a", collector), 0);
  // The engine refuses the empty input: the task ends with its error.
  EXPECT_EQ(NuveskOCRPut(session, "input_mode=end", nullptr, 0, Collector::Collect, &collector), 12001);
  EXPECT_EQ(Put(session, "", "b", collector), 0);
  EXPECT_EQ(collector.Lines(), (Texts{FakeLine(0, "a"), FakeLine(0, "b")}));

  ASSERT_EQ(PutAsync(session, "input_mode=continue", "c"), 0);
  // Queuing the empty end input succeeds. The engine's refusal comes later on the worker and is
  // reported by the get, which is why this returns 0 and the drain 12001.
  ASSERT_EQ(NuveskOCRPutAsync(session, "input_mode=end", nullptr, 0), 0);
  WaitUntilIdle(session);
  // A failed task answers with its error, not with the lines it had.
  EXPECT_EQ(Drain(session), std::make_pair(Texts{}, 12001));
  // A failed task keeps answering with its error until a new task starts.
  EXPECT_EQ(Get(session).code, 12001);
  EXPECT_EQ(NuveskOCRSessionEnd(session), 0);
}

TEST_F(OcrInterface, AsyncCallbackPutsKeepTheSessionBusyUntilTheirEnd) {
  void* session = Begin();
  Collector collector;
  ASSERT_EQ(Put(session, "input_mode=continue,async=on", "a", collector), 0);
  // The continue put has returned and its line is delivered, yet with async=on the session counts
  // as busy until the end put. "b" is therefore missing from the lines below.
  EXPECT_EQ(Put(session, "input_mode=once", "b", collector), 14022);
  EXPECT_TRUE(log_.Logged('E', "session is busy"));
  EXPECT_EQ(Put(session, "input_mode=end,async=on", "c", collector), 0);
  EXPECT_EQ(Put(session, "input_mode=once", "d", collector), 0);
  EXPECT_EQ(collector.Lines(), (Texts{FakeLine(0, "a"), FakeLine(0, "c"), FakeLine(0, "d")}));
  EXPECT_EQ(NuveskOCRSessionEnd(session), 0);
}

TEST_F(OcrInterface, QueuedPutHandsItsLinesOutOneByOne) {
  void* session = Begin();
  // Before any put the put type is 0, and a get is refused with the same code as after a callback
  // put.
  EXPECT_EQ(Get(session).code, 14025);
  EXPECT_TRUE(log_.Logged('E', "put type 0 call get illegal"));

  // The leading "!block" line makes the fake engine stop until Release and is not delivered as
  // text. Waiting for the stop puts the following calls in the middle of a run without relying on
  // timing.
  ASSERT_EQ(PutAsync(session, "input_mode=once", "!block\na\nb\nc"), 0);
  engine_.WaitUntilBlocked();
  // 14004 with no line means that the task is still running and has nothing to hand out yet.
  const Got waiting = Get(session);
  EXPECT_EQ(waiting.code, 14004);
  EXPECT_FALSE(waiting.has_line);
  // A new task while the worker runs is refused, and the running task is
  // still there to be read.
  EXPECT_EQ(PutAsync(session, "input_mode=once", "x"), 14022);
  Collector collector;
  EXPECT_EQ(Put(session, "input_mode=once", "y", collector), 14022);
  EXPECT_EQ(Get(session).code, 14004);
  engine_.Release();
  // With the run finished, the last line comes with 0.
  WaitUntilIdle(session);

  // Reading only after the run has finished makes the codes predictable: 14004 while lines remain
  // and 0 together with the last one. During a run "c" could come with 14004, as the queue cannot
  // know yet that nothing follows.
  const std::vector<Got> got = GetAll(session);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].line, "a");
  EXPECT_EQ(got[0].code, 14004);
  EXPECT_EQ(got[1].line, "b");
  EXPECT_EQ(got[1].code, 14004);
  EXPECT_EQ(got[2].line, "c");
  EXPECT_EQ(got[2].code, 0);
  // A further get on the finished task still answers 0, now without a line, so reading once too
  // often is no error.
  const Got after = Get(session);
  EXPECT_EQ(after.code, 0);
  EXPECT_FALSE(after.has_line);
  void* line = nullptr;
  EXPECT_EQ(NuveskOCRGet(session, &line, nullptr), 12001);
  EXPECT_TRUE(log_.Logged('E', "param is invalid"));

  // Continue, continue, end: run in order, done once the end input ran.
  ASSERT_EQ(PutAsync(session, "input_mode=continue", "!block\nd"), 0);
  ASSERT_EQ(PutAsync(session, "input_mode=continue", "e"), 0);
  ASSERT_EQ(PutAsync(session, "input_mode=end", "f\ng"), 0);
  engine_.WaitUntilBlocked();
  EXPECT_EQ(Get(session).code, 14004);
  engine_.Release();
  EXPECT_EQ(Drain(session), std::make_pair(Texts{"d", "e", "f", "g"}, 0));
  EXPECT_EQ(engine_.reads(), (Texts{"!block\na\nb\nc", "!block\nd", "e", "f\ng"}));
  EXPECT_EQ(NuveskOCRSessionEnd(session), 0);
}

TEST_F(OcrInterface, ANewTaskDropsTheUnreadLinesOfTheLastOne) {
  void* session = Begin();
  ASSERT_EQ(PutAsync(session, "", "a\nb"), 0);
  // The first get can come before the worker has produced a line; it is repeated as long as the
  // answer is 14004 without a line.
  Got first = Get(session);
  while (!first.has_line && first.code == 14004) first = Get(session);
  EXPECT_EQ(first.line, "a");
  // Accepted once the worker has finished the first task, whose "b" nobody
  // read.
  int code = PutAsync(session, "", "c");
  while (code == 14022) code = PutAsync(session, "", "c");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Drain(session), std::make_pair(Texts{"c"}, 0));
  EXPECT_EQ(NuveskOCRSessionEnd(session), 0);
}

TEST_F(OcrInterface, AFailedQueuedRunStopsItsTask) {
  void* session = Begin();
  ASSERT_EQ(PutAsync(session, "input_mode=continue", "!code 2"), 0);
  // This input may be queued before or after the first one fails. In both cases it must not run,
  // and the put itself still returns 0.
  ASSERT_EQ(PutAsync(session, "input_mode=continue", "never run"), 0);
  EXPECT_EQ(Drain(session), std::make_pair(Texts{}, 12001));
  EXPECT_EQ(Get(session).code, 12001);
  // The get that reported the failure ended the task for the put path.
  ASSERT_EQ(PutAsync(session, "input_mode=end", "z"), 0);
  EXPECT_EQ(Drain(session), std::make_pair(Texts{"z"}, 0));
  EXPECT_EQ(engine_.reads(), (Texts{"!code 2", "z"}));
  EXPECT_EQ(NuveskOCRSessionEnd(session), 0);
}

TEST_F(OcrInterface, AnInputQueuedAfterItsTaskFailedLeavesTheSessionFree) {
  void* session = Begin();
  ASSERT_EQ(PutAsync(session, "input_mode=continue", "!code 2"), 0);
  // Waiting here makes sure that the failure has happened before the next put, the order that the
  // test above leaves to chance.
  WaitUntilIdle(session);
  // Accepted into the failed task but not run. It must not leave the session marked busy either,
  // or the end put after the drain would be refused with 14022.
  ASSERT_EQ(PutAsync(session, "input_mode=continue", "never run"), 0);
  EXPECT_EQ(Drain(session), std::make_pair(Texts{}, 12001));
  ASSERT_EQ(PutAsync(session, "input_mode=end", "z"), 0);
  EXPECT_EQ(Drain(session), std::make_pair(Texts{"z"}, 0));
  EXPECT_EQ(engine_.reads(), (Texts{"!code 2", "z"}));
  EXPECT_EQ(NuveskOCRSessionEnd(session), 0);
}

TEST_F(OcrInterface, EndWaitsForTheRunningInputAndDropsTheQueue) {
  void* session = Begin();
  ASSERT_EQ(PutAsync(session, "input_mode=continue", "!block\na"), 0);
  ASSERT_EQ(PutAsync(session, "input_mode=continue", "b"), 0);
  ASSERT_EQ(PutAsync(session, "input_mode=continue", "c"), 0);
  // The first input is inside the engine and the other two are still queued, which is the state
  // the end has to deal with.
  engine_.WaitUntilBlocked();
  int ended = -1;
  // The end runs on a thread of its own because it does not return while the input is held; called
  // here, it would never let this thread get to Release.
  std::thread ender([&] { ended = NuveskOCRSessionEnd(session); });
  // Released once the end holds the session: it waits for the running input.
  std::mutex& put_lock = static_cast<S_INTERNAL_SESSION*>(session)->put_lock;
  // try_lock succeeds as long as the end has not taken the lock; it is given back at once and
  // tried again. When it fails, the end holds it. The record stays valid throughout this loop, as
  // the end is waiting for the blocked input.
  while (put_lock.try_lock()) {
    put_lock.unlock();
    std::this_thread::yield();
  }
  engine_.Release();
  // ended is a plain int written by the other thread, so it may only be read after the join.
  ender.join();
  EXPECT_EQ(ended, 0);
  // "b" and "c" are absent: the end lets the running input finish and throws away what was queued.
  EXPECT_EQ(engine_.reads(), Texts{"!block\na"});
  EXPECT_EQ(engine_.open_sessions(), 0);
  EXPECT_TRUE(log_.Logged('I', "end call kem_ocr_uninit ret: 0"));
}

TEST_F(OcrInterface, CallbackAndQueuedPutsNeverRunTheEngineAtOnce) {
  void* session = Begin();
  ASSERT_EQ(PutAsync(session, "input_mode=continue", "!block\na"), 0);
  engine_.WaitUntilBlocked();
  Collector collector;
  // Two refusals for two reasons: an end put belongs to the open task and has the wrong form for
  // it, 12046, while a once put would start a new task on a session whose worker is running,
  // 14022.
  EXPECT_EQ(Put(session, "input_mode=end", "b", collector), 12046);
  EXPECT_EQ(Put(session, "input_mode=once", "b", collector), 14022);
  engine_.Release();
  // The matching form is still accepted, so the refused callback puts have not ended or altered
  // the queued task.
  ASSERT_EQ(PutAsync(session, "input_mode=end", "c"), 0);
  EXPECT_EQ(Drain(session), std::make_pair(Texts{"a", "c"}, 0));
  EXPECT_FALSE(engine_.overlapped());
  EXPECT_EQ(NuveskOCRSessionEnd(session), 0);
}

// Sessions used at once from several threads; run under the thread
// sanitizer build, this is the check that the locking holds.
TEST_F(OcrInterface, SessionsServeSeveralThreadsAtOnce) {
  // Each of the three sessions is used by two threads, one with callback puts and one with queued
  // puts, and a seventh thread begins and ends sessions of its own.
  constexpr int kSessions = 3;
  constexpr int kRounds = 40;
  std::vector<void*> sessions;
  for (int i = 0; i < kSessions; ++i) sessions.push_back(Begin());
  std::vector<std::thread> threads;
  std::atomic<int> unexpected{0};
  for (void* session : sessions) {
    threads.emplace_back([session, &unexpected] {
      for (int round = 0; round < kRounds; ++round) {
        Collector collector;
        const std::string text = "line " + std::to_string(round);
        const int code = Put(session, "", text, collector);
        // If the put was accepted, exactly its one line must have arrived; if not, the only
        // permitted reason is 14022, the other thread's task being under way.
        if (code == 0 ? collector.Lines() != Texts{FakeLine(0, text)} : code != 14022) ++unexpected;
      }
    });
    threads.emplace_back([session, &unexpected] {
      for (int round = 0; round < kRounds; ++round) {
        const int code = PutAsync(session, "", "q\nr");
        if (code != 0 && code != 14022) ++unexpected;
        for (const Got& got : GetAll(session)) {
          // 14025 is permitted because the callback thread may start its task between this put and
          // the gets, and the session then has no queued task to read.
          if (got.code != 0 && got.code != 14004 && got.code != 14025) ++unexpected;
        }
      }
    });
  }
  threads.emplace_back([this, &unexpected] {
    // A quarter of the rounds, so 10. Nobody else knows these sessions, so here even a busy answer
    // counts as unexpected.
    for (int round = 0; round < kRounds / 4; ++round) {
      void* session = nullptr;
      if (NuveskOCRSessionBegin(SessionParams().c_str(), &session) != 0) ++unexpected;
      Collector collector;
      if (Put(session, "", "s", collector) != 0) ++unexpected;
      if (NuveskOCRSessionEnd(session) != 0) ++unexpected;
    }
  });
  // All threads are joined before the shared sessions are ended, since the threads go on using the
  // handles until their last round.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(unexpected.load(), 0);
  EXPECT_FALSE(engine_.overlapped());
  for (void* session : sessions) EXPECT_EQ(NuveskOCRSessionEnd(session), 0);
  EXPECT_EQ(engine_.open_sessions(), 0);
}

}  // namespace
}  // namespace nuvesk::ocr
