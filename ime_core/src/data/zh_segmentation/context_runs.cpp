/*
 * Cuts text into runs of Chinese and other characters, then joins Chinese runs across consecutive
 * context texts. The class runs are views into the text passed in, which must outlive them, while
 * the context runs are copies.
 */
#include "data/zh_segmentation/context_runs.h"

#include "text/chinese_char.h"
#include "text/utf8.h"

namespace ime::zh_segmentation {

Result<std::vector<ClassRun>, QueryCancelled> class_runs_controlled(std::string_view text,
                                                                    const ImeQueryToken* token) {
  std::vector<ClassRun> runs;
  std::size_t run_start = 0;
  std::size_t at = 0;
  bool run_chinese = false;
  while (at < text.size()) {
    if (cancelled(token)) return QueryCancelled{};
    std::size_t next = at;
    const bool chinese = is_chinese_char(utf8::next(text, next));
    // The first test keeps the unset class of a run that has no character yet from pushing an
    // empty run.
    if (at > run_start && chinese != run_chinese) {
      runs.push_back({text.substr(run_start, at - run_start), run_chinese});
      run_start = at;
    }
    run_chinese = chinese;
    at = next;
  }
  if (at > run_start) runs.push_back({text.substr(run_start), run_chinese});
  return runs;
}

Result<std::vector<std::string>, QueryCancelled> context_runs_controlled(std::span<const std::string> texts,
                                                                         const ImeQueryToken* token) {
  std::vector<std::string> runs;
  bool after_chinese = false;
  for (const std::string& text : texts) {
    IME_TRY_ASSIGN(pieces, class_runs_controlled(text, token));
    for (const ClassRun& piece : pieces) {
      // The flag turns true only after a piece was appended, so `back()` exists here. Other runs
      // are never joined.
      if (piece.chinese && after_chinese)
        runs.back() += piece.text;
      else
        runs.emplace_back(piece.text);
      after_chinese = piece.chinese;
    }
  }
  return runs;
}

}  // namespace ime::zh_segmentation
