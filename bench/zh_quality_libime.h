#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tolv::bench {

// libime's pinyin engine as fcitx5 sets it up by default: its system
// dictionary and language model from libime-data, two sentences (nbest 2)
// and fcitx5's default fuzzy pinyin; a fresh profile, nothing learned.
class LibimePinyin {
 public:
  LibimePinyin();
  ~LibimePinyin();

  // The first `count` candidates after typing all of `keys`.
  std::vector<std::string> page(std::string_view keys, std::size_t count);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tolv::bench
