// Fuzz target of the service's messages beyond the JSON replies of
// service_replies: speech-recognition frames, error replies, the sync
// channel's notices and lists, the phrase sync state file and the service's
// times. Besides not crashing: items read from lists keep their promised
// bounds, the phrase sync state reads back equal from its own text, and a
// time the reader accepts is written and read back to the same second.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "TolvCore/Base/internet_date_time.h"
#include "TolvCore/Service/ai_error.h"
#include "TolvCore/Service/asr_protocol.h"
#include "TolvCore/Sync/iso8601_time.h"
#include "TolvCore/Sync/sync_contracts.h"
#include "fuzz_support.h"

namespace {

using namespace tolv::core;

void check_asr(std::string_view frame) {
  const AsrProtocol::Incoming incoming = AsrProtocol::parse(frame);
  (void)AsrProtocol::event(incoming);
  for (const char* code : {"zh", "mn", "ug"}) {
    AsrProtocol::StreamDecoder decoder(code);
    for (const AsrProtocol::Incoming& piece : decoder.receive(frame)) (void)AsrProtocol::event(piece);
    // After a final reply, the same frame again only extends the text.
    (void)decoder.receive(frame);
  }
}

void check_sync(std::string_view text) {
  (void)SyncContracts::parseNotice(text);
  const nlohmann::json reply = nlohmann::json::parse(text, nullptr, false);
  if (reply.is_discarded()) return;
  (void)SyncContracts::Health::parse(reply);
  (void)SyncContracts::Device::parseList(reply);
  for (const auto& clip : SyncContracts::ClipItem::parseList(reply)) FUZZ_REQUIRE(clip.id > 0);
  for (const auto& item : SyncContracts::parsePhraseResponse(reply).items) FUZZ_REQUIRE(!item.id.empty());
  (void)SyncContracts::intOf(reply);
  (void)SyncContracts::boolOf(reply);
}

void check_state(std::string_view bytes) {
  const auto state = SyncContracts::PhraseSyncState::decode(bytes);
  if (!state) return;
  const auto again = SyncContracts::PhraseSyncState::decode(state->encode());
  FUZZ_REQUIRE(again.has_value() && *again == *state);
}

void check_time(std::string_view text) {
  for (const bool fractional : {false, true}) {
    const auto seconds = parseInternetDateTime(text, fractional);
    if (!seconds) continue;
    FUZZ_REQUIRE(std::isfinite(*seconds));
    const auto whole = static_cast<std::time_t>(std::floor(*seconds));
    if (whole < -62135596800 || whole > 253402300799) continue;  // years 1 to 9999
    FUZZ_REQUIRE(parseInternetDateTime(internetDateTime(whole), false) == static_cast<double>(whole));
  }
  (void)parseLeadingUtcDateTime(text);
  (void)SyncContracts::epoch(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = tolv::fuzz::text_of(data, size);
  check_asr(text);
  const int status = size == 0 ? 0 : 400 + data[0] % 200;
  (void)AiError::fromResponse(status, text, {{"X-Tolv-Code", std::string(text.substr(0, 16))}});
  check_sync(text);
  check_state(text);
  check_time(text);
  return 0;
}
