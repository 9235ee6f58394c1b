#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"

namespace ime::zh_prediction::kernel {

inline constexpr const char* kUnpairedSurrogate = "invalid_nonleading_utf16_surrogate";

// The text before the insertion point that a prediction conditions on, cut to
// a window of the last 64 UTF-16 units, which bounds all later work. The
// beginning-of-sentence flag survives only when nothing was cut in front.
class Host {
 public:
  static constexpr std::size_t kWindowUnits = 64;

  // The trailing run of Chinese characters of the text, and whether it
  // begins the text of a host that begins a sentence.
  struct Segment {
    std::string_view run;
    bool bos = false;
  };

  // Keeps the last 64 units; a low surrogate that starts the kept part (cut
  // off from its pair, or lone) is dropped and clears the flag. Any other
  // unpaired surrogate is "invalid_nonleading_utf16_surrogate".
  static Result<Host> from_utf16(std::u16string_view units, bool bos);
  static Result<Host> from_text(std::string_view text, bool bos);
  // The host that follows `word`: this text directly followed by the word,
  // with this host's flag, cut to the window again.
  Result<Host> advance(std::string_view word) const;

  const std::string& text() const { return text_; }
  bool bos() const { return bos_; }

  Segment segment() const;
  // Whether the Chinese run begins a sentence: for a run that is the whole
  // text, the host's flag; otherwise whether the first character before the
  // run, tabs, spaces and ideographic spaces skipped, ends a sentence.
  bool effective_bos() const;
  // Whether the character right before the Chinese run is an ASCII or
  // full-width digit.
  bool after_digit() const;

 private:
  Host(std::string text, bool bos) : text_(std::move(text)), bos_(bos) {}

  // The byte offset where the trailing Chinese run starts.
  std::size_t run_start() const;

  std::string text_;  // UTF-8, at most 64 UTF-16 units
  bool bos_ = false;
};

}  // namespace ime::zh_prediction::kernel
