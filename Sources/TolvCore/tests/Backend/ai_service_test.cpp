// Cloud translation, writing, dictation polish and OCR against a server on
// the loopback address.
#include "TolvCore/Backend/ai_service.h"

#include <random>

#include <gtest/gtest.h>
#include <QProcess>

#include "TolvCore/tests/Account/account_test_support.h"
#include "TolvCore/tests/Backend/backend_test_support.h"

namespace tolv::core {
namespace {

using nlohmann::json;
using testing::accountToken;
using testing::Handover;
using testing::LoopbackClient;
using testing::LoopbackServer;
using testing::MemorySession;
using Reply = LoopbackServer::Reply;
using TextResult = Result<std::string, AiError>;
using Call = std::function<void(AiService&, AiService::Completion)>;

// Each test gets its own server, session and client, starting signed out with a reply whose text
// is padded. A test makes one service call, then compares what the server recorded in requests
// with what the completion received.
class AiServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A session that was never signed in or out counts as still loading, and the client refuses
    // calls in that state. Signing out settles it, so tests can call without a token.
    session.signOut();
    // The spaces around the answer make a successful call depend on the service trimming the
    // reply.
    server.reply = [](const LoopbackServer::Request&) { return Reply{200, R"({"text":" 答 "})"}; };
  }
  // Turns the completion style into a return value: the receiver goes in as the completion, and
  // take() yields what it was given. Inside the body, call is the parameter, which hides this
  // method.
  TextResult call(const Call& call) {
    Handover<TextResult> received;
    call(service, received.receiver());
    return received.take();
  }
  // Needs at least one recorded request, because back() on an empty container is undefined. A body
  // that is not JSON makes parse throw, which fails the test.
  json lastBody() const { return json::parse(server.requests.back().body); }

  // The order of these members matters: loop is built from server and session.store, and service
  // from loop.client. They are destroyed in reverse, so the service goes before what it uses.
  LoopbackServer server;
  MemorySession session;
  LoopbackClient loop{server, session.store};
  AiService service{loop.client};
};

TEST_F(AiServiceTest, TranslatesTheTrimmedTextWithTheServicesLanguageCodes) {
  const auto token = accountToken(3);
  session.signIn(token);
  // Only the outer whitespace is dropped; the space between the two words stays. The codes are
  // mapped on the way out: mn_cyrl becomes mn and mvf becomes mw.
  EXPECT_EQ(*call([](AiService& s, auto done) { s.translate("  сайн уу \n", "mn_cyrl", "mvf", done); }),
            "答");
  EXPECT_EQ(server.requests.back().requestLine, "POST /api/v1/ai/translate HTTP/1.1");
  EXPECT_EQ(server.requests.back().headers.at("authorization"), "Bearer " + token);
  EXPECT_EQ(lastBody(), (json{{"text", "сайн уу"}, {"source", "mn"}, {"target", "mw"}}));

  // "auto" lets the service detect the source; the target is always mapped.
  session.signOut();
  ASSERT_TRUE(call([](AiService& s, auto done) { s.translate("hello", "auto", "kk_arab", done); }));
  EXPECT_EQ(lastBody(), (json{{"text", "hello"}, {"source", "auto"}, {"target", "hw"}}));
  EXPECT_EQ(server.requests.back().headers.count("authorization"), 0u);
}

TEST_F(AiServiceTest, WritingAndDictationPolishSendTheirPrompts) {
  ASSERT_TRUE(call(
      [](AiService& s, auto done) { s.writing(AiAssistant::Action::polish, " 今天天气好 ", "zh", done); }));
  // The expected prompt is built from text that is already trimmed, so the bodies match only if
  // the service trims before it builds its prompt. The prompt's wording can change without
  // touching this test.
  const auto writing = AiAssistant::prompt(AiAssistant::Action::polish, "今天天气好", "zh");
  EXPECT_EQ(server.requests.back().requestLine, "POST /api/v1/ai/writing HTTP/1.1");
  EXPECT_EQ(lastBody(), (json{{"system", writing.system}, {"text", writing.user}}));

  ASSERT_TRUE(call([](AiService& s, auto done) { s.voicePolish("\n嗯 今天 天气 好\n", "zh", done); }));
  // Dictation polish shares the writing endpoint and differs only in its prompt. The pauses inside
  // the text are kept.
  const auto polish = AiAssistant::voicePolishPrompt("嗯 今天 天气 好", "zh");
  EXPECT_EQ(server.requests.back().requestLine, "POST /api/v1/ai/writing HTTP/1.1");
  EXPECT_EQ(lastBody(), (json{{"system", polish.system}, {"text", polish.user}}));
}

TEST_F(AiServiceTest, OcrSendsTheImageInBase64WithoutLineBreaks) {
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(7);
  // 100,000 bytes are 33,333 groups of three and one byte over, which makes 133,336 base64
  // characters ending in two padding signs. That is long enough for an encoder that wraps lines to
  // show it.
  std::string image(100'000, '\0');
  for (auto& byte : image) byte = static_cast<char>(random());

  ASSERT_TRUE(call([&](AiService& s, auto done) { s.ocr(image, "mvf", done); }));
  EXPECT_EQ(server.requests.back().requestLine, "POST /api/v1/ai/ocr HTTP/1.1");
  // The expected value comes from a separate program, so the encoder is not checked against
  // itself. The -w0 option turns off that program's own line wrapping.
  QProcess base64;
  base64.start("base64", {"-w0"});
  base64.write(image.data(), static_cast<qint64>(image.size()));
  // Ends the program's input. Without it base64 would wait for more and waitForFinished would time
  // out.
  base64.closeWriteChannel();
  ASSERT_TRUE(base64.waitForFinished(30000));
  EXPECT_EQ(lastBody(), (json{{"image", base64.readAllStandardOutput().toStdString()}, {"lang", "mw"}}));
}

TEST_F(AiServiceTest, EmptyInputAndOfflineModeFailAtOnceWithoutARequest) {
  const std::pair<const char*, Call> empty[] = {
      {"translate", [](AiService& s, auto done) { s.translate(" \n\t", "auto", "zh", done); }},
      {"writing",
       [](AiService& s, auto done) { s.writing(AiAssistant::Action::expand, "\n \n", "zh", done); }},
      {"voicePolish", [](AiService& s, auto done) { s.voicePolish("", "zh", done); }},
      {"ocr", [](AiService& s, auto done) { s.ocr("", "mvf", done); }},
  };
  // The same four operations with real content, so that being offline is the only reason left for
  // them to fail.
  const std::pair<const char*, Call> filled[] = {
      {"translate", [](AiService& s, auto done) { s.translate("hi", "auto", "zh", done); }},
      {"writing", [](AiService& s, auto done) { s.writing(AiAssistant::Action::expand, "hi", "zh", done); }},
      {"voicePolish", [](AiService& s, auto done) { s.voicePolish("hi", "zh", done); }},
      {"ocr", [](AiService& s, auto done) { s.ocr("\xff\xd8", "mvf", done); }},
  };
  // arrived() is read before take(), so it holds only if the completion ran inside the call
  // itself.
  const auto atOnce = [&](const Call& c) {
    Handover<TextResult> received;
    c(service, received.receiver());
    EXPECT_TRUE(received.arrived());
    return received.take();
  };
  for (const auto& [name, c] : empty) {
    SCOPED_TRACE(name);
    EXPECT_EQ(atOnce(c).error(), AiError::noContent());
  }
  // Set only after the empty inputs were tried, so their noContent error comes from the input and
  // not from the offline gate.
  loop.offline = true;
  for (const auto& [name, c] : filled) {
    SCOPED_TRACE(name);
    EXPECT_EQ(atOnce(c).error(), AiError::keyed("offline.blocked"));
  }
  EXPECT_TRUE(server.requests.empty());
}

TEST_F(AiServiceTest, AnswersTheRepliesTrimmedTextOrAnEmptyResult) {
  struct Case {
    const char* name;
    Reply reply;
    // Holds either the text or the error, and its state decides below which of the two is
    // compared.
    TextResult expected;
  };
  // A 2xx reply without usable text gives emptyResult, whatever the cause. The number 5 is not
  // turned into "5", and a body that is not JSON raises no error of its own.
  const Case cases[] = {
      {"text with spaces and a line break", {200, R"({"text":"  word\n"})"}, std::string("word")},
      {"only spaces", {200, R"({"text":"   "})"}, AiError::emptyResult()},
      {"no text", {200, R"({"result":"word"})"}, AiError::emptyResult()},
      {"text a number", {200, R"({"text":5})"}, AiError::emptyResult()},
      {"body not JSON", {200, "word"}, AiError::emptyResult()},
      {"service error",
       {429, R"({"detail":"额度已用完"})"},
       AiError::fromResponse(429, R"({"detail":"额度已用完"})")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.reply = [&](const LoopbackServer::Request&) { return c.reply; };
    const auto result = call([](AiService& s, auto done) { s.translate("x", "auto", "zh", done); });
    if (c.expected) {
      ASSERT_TRUE(result) << result.error().message;
      EXPECT_EQ(*result, *c.expected);
    } else {
      EXPECT_EQ(result.error(), c.expected.error());
    }
  }
}

}  // namespace
}  // namespace tolv::core
