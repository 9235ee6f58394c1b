// Fuzz target of the update feed's reader. Besides not crashing, every item
// it accepts is one the updater may fetch and check: a build number above 0,
// an accepted address, a lower-case digest and a signature of 64 bytes; and
// the newest item is newer than the build it was asked about.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "TolvCore/Foundation/service_request.h"
#include "TolvType/Updater/appcast.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolv::app;
  const auto items = Appcast::parse(tolv::fuzz::text_of(data, size));
  if (!items) return 0;
  for (const auto& item : *items) {
    FUZZ_REQUIRE(Appcast::buildNumber(item.version).has_value());
    FUZZ_REQUIRE(!item.displayVersion.empty());
    FUZZ_REQUIRE(tolv::core::acceptedServiceAddress(item.url).has_value());
    FUZZ_REQUIRE(item.sha256.size() == 64);
    FUZZ_REQUIRE(item.sha256.find_first_not_of("0123456789abcdef") == std::string::npos);
    const auto signature = QByteArray::fromBase64Encoding(QByteArray::fromStdString(item.signature),
                                                          QByteArray::AbortOnBase64DecodingErrors);
    FUZZ_REQUIRE(signature && signature.decoded.size() == 64);
  }
  if (const auto newest = Appcast::newest(*items, 1))
    FUZZ_REQUIRE(*Appcast::buildNumber(newest->version) > 1);
  return 0;
}
