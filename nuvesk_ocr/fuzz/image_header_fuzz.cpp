// Fuzz target of the image header reader. Whatever it reads must be a size
// with both sides positive, and the same bytes must give the same answer;
// cutting the data short may lose the size but never changes it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/image_header.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto declared = nuvesk::ocr::EncodedImageSize(bytes);
  FUZZ_REQUIRE(declared == nuvesk::ocr::EncodedImageSize(bytes));
  if (!declared) return 0;
  FUZZ_REQUIRE(declared->width > 0 && declared->height > 0);
  if (size > 0) {
    const auto shorter = nuvesk::ocr::EncodedImageSize(bytes.first(size - 1));
    FUZZ_REQUIRE(!shorter || *shorter == *declared);
  }
  return 0;
}
