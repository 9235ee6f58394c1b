/*
 * Holds the process-wide decoder choice in one atomic, whose relaxed access keeps it whole but
 * orders no other memory.
 */
#include "engine/realtime_product/decoder_path.h"

#include <atomic>

namespace ime::realtime_product {
namespace {

std::atomic<DecoderPath> path{DecoderPath::kLattice};

}  // namespace

DecoderPath decoder_path() { return path.load(std::memory_order_relaxed); }

void use_decoder_path(DecoderPath value) { path.store(value, std::memory_order_relaxed); }

}  // namespace ime::realtime_product
