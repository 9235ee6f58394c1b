// Fuzz target of the learned-lexicon download reader and the model-format
// check of snapshots. A copy is merged only when its digest matches: the
// same bytes under another digest bring no snapshot and count as damaged,
// under an older revision they bring nothing, and what is merged is UTF-8
// that survives the service's container. A format, when found, is the
// snapshot's own "v" of its language.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "TolvCore/Backup/backup_codec.h"
#include "TolvCore/Base/utf8_validation.h"
#include "TolvCore/Service/service_raw_response.h"
#include "TolvType/Sync/lexicon_convergence.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tolv::app::LexiconConvergence;
  using tolv::core::BackupCodec;
  const std::string body(tolv::fuzz::text_of(data, size));

  tolv::core::ServiceRawResponse reply{
      200, body, {{"x-rev", "7"}, {"X-SHA256", BackupCodec::sha256Hex(body)}}};
  const auto copy = LexiconConvergence::readCloudCopy(reply, 6);
  FUZZ_REQUIRE(copy.rev == 7);
  // A newer copy is merged or marked damaged, never silently passed over.
  FUZZ_REQUIRE(copy.damaged == !copy.snapshot);
  if (copy.snapshot) {
    FUZZ_REQUIRE(tolv::core::isValidUtf8(*copy.snapshot));
    FUZZ_REQUIRE(BackupCodec::ungzip(BackupCodec::gzip(*copy.snapshot).value()).value() == *copy.snapshot);
  }
  const auto seen = LexiconConvergence::readCloudCopy(reply, 7);
  FUZZ_REQUIRE(!seen.snapshot && !seen.damaged);
  reply.headers[1].second = BackupCodec::sha256Hex(body + "x");
  const auto altered = LexiconConvergence::readCloudCopy(reply, 6);
  FUZZ_REQUIRE(!altered.snapshot && altered.damaged);

  if (const auto format = LexiconConvergence::lexiconModelFormat(body, "mn_cyrl")) {
    const auto parsed = nlohmann::json::parse(body);
    FUZZ_REQUIRE(parsed.at("v").get<int>() == *format && (*format == 1 || *format == 2));
    FUZZ_REQUIRE(parsed.at("lang") == "mn_cyrl");
  }
  return 0;
}
