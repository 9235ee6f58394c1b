/*
 * Turns the reported processor count into a worker count from 1 to 4; unknown gives 1.
 */
#include "base/ordered_chunks/ordered_chunks.h"

#include <algorithm>
#include <thread>

namespace ime::ordered_chunks {

unsigned workers_for(unsigned available) { return available == 0 ? 1 : std::min(available, 4u); }

unsigned workers() { return workers_for(std::thread::hardware_concurrency()); }

}  // namespace ime::ordered_chunks
