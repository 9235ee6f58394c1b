#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tolv::bench {

// librime's pinyin with Debian's luna_pinyin_simp schema, the peer of the
// Chinese keystroke benchmarks: a fresh user folder over the shared data of
// rime-data-luna-pinyin, nothing learned, one session typed a key at a time.
class RimePinyin {
 public:
  RimePinyin();
  ~RimePinyin();
  RimePinyin(const RimePinyin&) = delete;
  RimePinyin& operator=(const RimePinyin&) = delete;

  // The first `count` candidates after typing `keys` after those typed
  // since the last clear, as a key typed into an open composition.
  std::vector<std::string> type_and_page(std::string_view keys, std::size_t count);
  // The composition ends.
  void clear();

 private:
  std::filesystem::path folder_;
  unsigned long long session_ = 0;
};

}  // namespace tolv::bench
