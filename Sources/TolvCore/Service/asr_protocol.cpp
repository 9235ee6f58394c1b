/*
 * Writes the JSON frames of a speech recognition stream and reads the replies. Outgoing frames
 * carry a status of 0 to start, 1 for audio and 2 to end, and a reply with status 2 ends the
 * stream from the other side. Each reply goes through interpret(), which judges it alone;
 * StreamDecoder adds the memory of finished sentences, and event() turns the result into what a
 * listener receives.
 */
#include "TolvCore/Service/asr_protocol.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include "TolvCore/Base/bounded_json.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Service/websocket_base.h"

namespace tolv::core {
namespace {

using Json = nlohmann::json;

// Compact, keys ascending (the JSON object's own order); "{}" if a text in
// the frame cannot be written.
std::string frame(const Json& object) {
  // dump() throws when a string is not valid UTF-8, which a caller's language code could be.
  try {
    return object.dump();
  } catch (const Json::exception&) {
    return "{}";
  }
}

// The "data" object's "status" when the frame is an object whose "data" is an object.
std::optional<std::int64_t> dataStatus(const Json& message) {
  if (!message.is_object()) return std::nullopt;
  const auto data = message.find("data");
  if (data == message.end() || !data->is_object()) return std::nullopt;
  const auto status = data->find("status");
  if (status == data->end() || !status->is_number_integer()) return std::nullopt;
  return status->get<std::int64_t>();
}

// Unicode white space at the end of `text` (front = false) or its start.
bool whitespaceAt(std::string_view text, bool front) {
  // Two UTF-16 units are enough to hold any one character, even a surrogate pair, so the whole
  // text need not be converted to code points.
  const QString utf16 = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const auto scalars = (front ? utf16.left(2) : utf16.right(2)).toUcs4();
  return !scalars.isEmpty() && QChar::isSpace(front ? scalars.front() : scalars.back());
}

// What one received message means.
AsrProtocol::Incoming interpret(const Json& message) {
  using Incoming = AsrProtocol::Incoming;
  if (!message.is_object()) return {};

  const auto code = message.find("code");
  // A non-zero code makes the frame an error whatever "data" holds. A code of 0, or one that is no
  // integer, lets the frame be read as a normal reply.
  if (code != message.end() && code->is_number_integer() && code->get<std::int64_t>() != 0) {
    Incoming error{Incoming::Kind::error, {}, code->get<std::int64_t>()};
    const auto service = message.find("message");
    if (service != message.end() && service->is_string()) {
      error.text = trimmingWhitespaceAndNewlines(service->get_ref<const std::string&>());
    }
    if (error.text.empty()) error.text = L10n::t("ai.err.asr");
    return error;
  }

  const auto data = message.find("data");
  if (data == message.end() || !data->is_object()) return {};
  const auto text = data->find("text");
  const auto complete = data->find("is_complete");
  // A missing or non-boolean "is_complete" counts as false, so the text stays a partial one.
  const bool isComplete = complete != data->end() && complete->is_boolean() && complete->get<bool>();
  if (text != data->end() && text->is_string() && !text->get_ref<const std::string&>().empty()) {
    return {isComplete ? Incoming::Kind::final : Incoming::Kind::partial, text->get<std::string>(), 0};
  }
  // Reached only without usable text. A frame with both text and status 2 is reported as its text,
  // and StreamDecoder::receive() adds the close after it.
  return dataStatus(message) == 2 ? Incoming{Incoming::Kind::closed, {}, 0} : Incoming{};
}

}  // namespace

std::string AsrProtocol::webSocketURL(std::string_view baseURL) {
  return websocketBase(baseURL) + "/api/v1/ai/asr";
}

std::string AsrProtocol::startFrame(std::string_view asrCode) {
  return frame({{"business", {{"language", std::string(asrCode)}}},
                {"data", {{"audio", ""}, {"status", 0}}},
                {"service", "asr"}});
}

// JSON cannot carry raw bytes, so the audio travels as Base64, which makes 4 characters of every 3
// bytes.
std::string AsrProtocol::audioFrame(std::span<const std::uint8_t> audio) {
  const QByteArray bytes(reinterpret_cast<const char*>(audio.data()), static_cast<qsizetype>(audio.size()));
  return frame({{"data", {{"audio", bytes.toBase64().toStdString()}, {"status", 1}}}, {"service", "asr"}});
}

std::string AsrProtocol::endFrame() {
  return frame({{"data", {{"audio", ""}, {"status", 2}}}, {"service", "asr"}});
}

AsrProtocol::Incoming AsrProtocol::parse(std::string_view text) { return interpret(parseBoundedJson(text)); }

std::optional<AsrStreamEvent> AsrProtocol::event(const Incoming& incoming) {
  using In = Incoming::Kind;
  using Out = AsrStreamEvent::Kind;
  switch (incoming.kind) {
    case In::partial:
      return AsrStreamEvent{Out::partial, incoming.text, {}};
    case In::final:
      return AsrStreamEvent{Out::final, incoming.text, {}};
    case In::error:
      // The service's code takes the place of the HTTP status, so AiError::action() judges by it.
      return AsrStreamEvent{
          Out::error, {}, AiError{incoming.text, static_cast<int>(incoming.code), std::nullopt}};
    case In::closed:
      return AsrStreamEvent{Out::closed, {}, {}};
    case In::ignored:
      break;
  }
  return std::nullopt;
}

// Only the exact code "zh" joins sentences without a space between them.
AsrProtocol::StreamDecoder::StreamDecoder(std::string_view asrCode) : separateSentences_(asrCode != "zh") {}

// With "Hello." completed, the piece "How" gives "Hello. How". No space is added when either side
// is empty or already has white space at the seam, which avoids a leading or doubled space.
std::string AsrProtocol::StreamDecoder::joined(std::string_view piece) const {
  if (separateSentences_ && !completed_.empty() && !piece.empty() && !whitespaceAt(completed_, false) &&
      !whitespaceAt(piece, true)) {
    return completed_ + " " + std::string(piece);
  }
  return completed_ + std::string(piece);
}

std::vector<AsrProtocol::Incoming> AsrProtocol::StreamDecoder::receive(std::string_view text) {
  if (ended_) return {};
  // Parsed once and kept, because the end status is read from the same message after its text has
  // been handled.
  const Json message = parseBoundedJson(text);
  const Incoming incoming = interpret(message);
  std::vector<Incoming> out;
  switch (incoming.kind) {
    // completed_ stays as it is, so each partial replaces the one before: after "Hello.", the
    // pieces "how" and "how are" give "Hello. how" and then "Hello. how are".
    case Incoming::Kind::partial:
      out.push_back({Incoming::Kind::partial, joined(incoming.text), 0});
      break;
    case Incoming::Kind::final:
      // The joined text becomes the base for the next sentence, and the caller gets all of it, not
      // just the new piece.
      completed_ = joined(incoming.text);
      out.push_back({Incoming::Kind::final, completed_, 0});
      break;
    case Incoming::Kind::error:
    case Incoming::Kind::closed:
      // Returning here keeps the status check below from adding a second close to a frame that
      // already ended the stream.
      ended_ = true;
      return {incoming};
    case Incoming::Kind::ignored:
      break;
  }
  // A sentence that arrives with the end-of-stream status also ends it.
  if (dataStatus(message) == 2) {
    // The close follows the sentence in the result, so the last text is delivered before the end
    // is reported.
    ended_ = true;
    out.push_back({Incoming::Kind::closed, {}, 0});
  }
  return out;
}

}  // namespace tolv::core
