/*
 * Covers the JSON messages of the speech recognition stream in both directions. AsrProtocol builds
 * start, audio and end frames, marked by status 0, 1 and 2, and derives the socket address from
 * the HTTP base address. For incoming data, parse() classifies one frame without memory, while a
 * StreamDecoder keeps the finished sentences and returns the whole text so far. After an error or
 * a close a decoder yields nothing more, so a new stream needs a new decoder.
 */
#include "TolvCore/Service/asr_protocol.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TolvCore/Base/l10n.h"

namespace tolv::core {
namespace {

using Incoming = AsrProtocol::Incoming;
using Kind = Incoming::Kind;

// With status 2 the same frame also ends the stream.
std::string finalFrame(const std::string& text, int status = 1) {
  return nlohmann::json{{"data", {{"text", text}, {"is_complete", true}, {"status", status}}}}.dump();
}
std::string partialFrame(const std::string& text) {
  return nlohmann::json{{"data", {{"text", text}, {"is_complete", false}, {"status", 1}}}}.dump();
}

// Start and end frames are compared as raw text, so key order and the absence of spaces count, not
// just the JSON value.
TEST(AsrProtocol, FramesAreCompactWithKeysInOrder) {
  EXPECT_EQ(AsrProtocol::startFrame("mn"),
            R"({"business":{"language":"mn"},"data":{"audio":"","status":0},"service":"asr"})");
  EXPECT_EQ(AsrProtocol::endFrame(), R"({"data":{"audio":"","status":2},"service":"asr"})");
  // The first three bytes encode to "+/+/", the two characters in which the URL-safe alphabet
  // differs; the remaining two bytes need one "=" of padding.
  const std::uint8_t audio[] = {0xfb, 0xff, 0xbf, 0x00, 0x01};
  const auto frame = nlohmann::json::parse(AsrProtocol::audioFrame(audio));
  EXPECT_EQ(frame["data"]["audio"], "+/+/AAE=") << "standard Base64 with padding";
  EXPECT_EQ(frame["data"]["status"], 1);
  // The byte 0xff cannot occur in valid UTF-8, so the JSON text cannot be produced and an empty
  // object comes back.
  EXPECT_EQ(AsrProtocol::startFrame("\xff"), "{}") << "a frame that cannot be written";
}

// https becomes wss and http becomes ws. All trailing slashes go before the path is added, and an
// address without a scheme stays without one.
TEST(AsrProtocol, WebSocketAddress) {
  EXPECT_EQ(AsrProtocol::webSocketURL("https://api.example.cn/"), "wss://api.example.cn/api/v1/ai/asr");
  EXPECT_EQ(AsrProtocol::webSocketURL("http://127.0.0.1:9//"), "ws://127.0.0.1:9/api/v1/ai/asr");
  EXPECT_EQ(AsrProtocol::webSocketURL("api.example.cn"), "api.example.cn/api/v1/ai/asr");
}

TEST(AsrProtocol, ParsesEveryKindOfFrame) {
  struct Case {
    const char* name;
    const char* frame;
    Incoming expected;
  };
  const std::string asrFailed = L10n::t("ai.err.asr");
  // Expected values are kind, text and code. A nonzero numeric code makes an error with a trimmed
  // message, or the localised text if that is blank; the string "9" is no error. Only a JSON true
  // in is_complete makes a final, so 1 gives a partial. Empty text closes the stream at status 2
  // and is ignored at status 1.
  const Case cases[] = {
      {"error_blank_message", R"({"code":7,"message":"  "})", {Kind::error, asrFailed, 7}},
      {"error_trimmed", R"({"code":-3,"message":" busy \n"})", {Kind::error, "busy", -3}},
      {"code_zero_empty_text_end", R"({"code":0,"data":{"text":"","status":2}})", {Kind::closed, {}, 0}},
      {"partial", R"({"data":{"text":" a","status":1}})", {Kind::partial, " a", 0}},
      {"final", R"({"data":{"text":"b","is_complete":true}})", {Kind::final, "b", 0}},
      {"is_complete_not_bool", R"({"data":{"text":"b","is_complete":1}})", {Kind::partial, "b", 0}},
      {"empty_text_status_one", R"({"data":{"text":"","status":1}})", {}},
      {"no_data", R"({"code":"9"})", {}},
      {"not_json", "hello", {}},
      {"array", "[1]", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AsrProtocol::parse(c.frame), c.expected);
  }
  EXPECT_EQ(asrFailed, "语音识别失败");
}

TEST(AsrStreamDecoder, JoinsSentencesWithASpaceExceptForChinese) {
  AsrProtocol::StreamDecoder mongolian("mn");
  EXPECT_EQ(mongolian.receive(finalFrame("A")), (std::vector<Incoming>{{Kind::final, "A", 0}}));
  // A partial is joined to the finished text but not stored, so the next final gives "A B" and not
  // "A C B".
  EXPECT_EQ(mongolian.receive(partialFrame("C")), (std::vector<Incoming>{{Kind::partial, "A C", 0}}));
  EXPECT_EQ(mongolian.receive(finalFrame("B")), (std::vector<Incoming>{{Kind::final, "A B", 0}}));
  EXPECT_EQ(mongolian.receive(finalFrame(" D")), (std::vector<Incoming>{{Kind::final, "A B D", 0}}))
      << "a piece that begins with a space gets no extra one";

  AsrProtocol::StreamDecoder chinese("zh");
  EXPECT_FALSE(chinese.separateSentences());
  (void)chinese.receive(finalFrame("A"));
  EXPECT_EQ(chinese.receive(finalFrame("B")), (std::vector<Incoming>{{Kind::final, "AB", 0}}));

  // The line break that ends the first sentence already separates the two, so no space is added.
  AsrProtocol::StreamDecoder lineBreak("bo");
  (void)lineBreak.receive(finalFrame("A\n"));
  EXPECT_EQ(lineBreak.receive(finalFrame("B")), (std::vector<Incoming>{{Kind::final, "A\nB", 0}}));
}

TEST(AsrStreamDecoder, EndsOnErrorOrClose) {
  AsrProtocol::StreamDecoder failing("mn");
  const auto error = failing.receive(R"({"code":5,"message":" "})");
  ASSERT_EQ(error.size(), 1u);
  EXPECT_EQ(error[0].kind, Kind::error);
  EXPECT_TRUE(failing.receive(finalFrame("late")).empty());

  AsrProtocol::StreamDecoder closing("mn");
  // One frame yields two events here, the text before the close, so the last sentence still
  // arrives.
  EXPECT_EQ(closing.receive(finalFrame("last", 2)),
            (std::vector<Incoming>{{Kind::final, "last", 0}, {Kind::closed, {}, 0}}));
  EXPECT_TRUE(closing.receive(finalFrame("more")).empty());

  AsrProtocol::StreamDecoder open("mn");
  EXPECT_TRUE(open.receive(R"({"data":{"text":"","status":1}})").empty());
  EXPECT_EQ(open.receive(finalFrame("x")).size(), 1u) << "an ignored frame leaves the stream open";
}

TEST(AsrStreamDecoder, StreamEventsCarryTheFrameError) {
  // The frame's code ends up as the status code of the AiError.
  const auto event = AsrProtocol::event({Kind::error, "busy", 42});
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->kind, AsrStreamEvent::Kind::error);
  EXPECT_EQ(event->error, (AiError{"busy", 42, std::nullopt}));
  EXPECT_FALSE(AsrProtocol::event({Kind::ignored, {}, 0}).has_value());
  EXPECT_EQ(AsrProtocol::event({Kind::partial, "p", 0})->text, "p");
}

}  // namespace
}  // namespace tolv::core
