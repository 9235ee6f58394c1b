// Fuzz target of the readiness handshake's decoders, which read what another
// process sent. A reply or nonce they accept encodes back to text that
// decodes to the same value.
#include <cstddef>
#include <cstdint>

#include "TolvType/Controller/input_service_readiness.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolv::app::InputServiceReadiness;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (const auto reply = decodeReply(bytes)) {
    FUZZ_REQUIRE(decodeReply(encode(*reply)) == reply);
  }
  if (const auto nonce = decodeNonce(bytes)) {
    FUZZ_REQUIRE(decodeNonce(encodeNonce(*nonce)) == nonce);
  }
  return 0;
}
