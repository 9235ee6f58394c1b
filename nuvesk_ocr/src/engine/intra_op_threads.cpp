#include "engine/intra_op_threads.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace nuvesk::ocr {

int IntraOpThreads(int asked, int cores, double load) {
  if (asked <= 1) return asked;
  const double free_cores = static_cast<double>(cores) - std::max(load, 0.0);
  // The runtime counts the calling thread among its threads: two threads
  // need two free cores.
  const int spare = static_cast<int>(std::floor(free_cores));
  return std::clamp(std::min({asked, cores / 2, spare}), 1, asked);
}

int IntraOpThreadsNow(int asked) {
  double load = 0;
  // Without a load figure the machine counts as busy.
  const double assumed = getloadavg(&load, 1) == 1 ? load : 1e9;
  return IntraOpThreads(asked, static_cast<int>(std::thread::hardware_concurrency()), assumed);
}

}  // namespace nuvesk::ocr
