#pragma once

#include <cstdint>

namespace ime::realtime_product {

// Which decoder a Chinese analysis runs while the composition's lattice
// takes over from the pipeline of word search, word graph and beam decoder:
// both give the same pages, and the tests and benchmarks that compare them
// turn this switch. Process-wide; set it only while no analysis runs.
enum class DecoderPath : std::uint8_t { kPipeline, kLattice };

DecoderPath decoder_path();
void use_decoder_path(DecoderPath path);

// Turns the switch for its own lifetime, then back.
class DecoderPathScope {
 public:
  explicit DecoderPathScope(DecoderPath path) : before_(decoder_path()) { use_decoder_path(path); }
  ~DecoderPathScope() { use_decoder_path(before_); }
  DecoderPathScope(const DecoderPathScope&) = delete;
  DecoderPathScope& operator=(const DecoderPathScope&) = delete;

 private:
  DecoderPath before_;
};

}  // namespace ime::realtime_product
