/*
 * Tokenizes the host's run joined with the predicted word and cuts the run's bytes off the front.
 * Both surface checks compare bytes, so a tokenizer that rewrites text fails.
 */
#include "certified/zh_prediction/kernel/new_tokens.h"

#include "base/nanoseconds.h"
#include "certified/zh_prediction/check.h"

namespace ime::zh_prediction::kernel {

Result<std::vector<std::string>> new_tokens(KernelSource& source, const Host& host, std::string_view word,
                                            KernelStats& stats, const ImeQueryToken* token) {
  const ElapsedInto timer(stats.new_tokens_ns);
  IME_TRY(check(token));
  const std::string_view run = host.segment().run;
  std::string joined(run);
  joined += word;
  IME_TRY_ASSIGN(tokens, source.context_tokens(joined, token));
  std::string spelled;
  for (const auto& piece : tokens) spelled += piece;
  if (spelled != joined) return fail(kTokenizerMismatch);

  std::vector<std::string> parts;
  std::string spelled_word;
  std::size_t start = 0;
  for (const auto& piece : tokens) {
    IME_TRY(check(token));
    const std::size_t end = start + piece.size();
    // Tokens ending at or before the run's end are dropped. With a 6-byte run, a token over bytes
    // 3 to 9 starts inside it, so substr(3) keeps its last three bytes.
    if (end > run.size()) {
      parts.push_back(start >= run.size() ? piece : piece.substr(run.size() - start));
      spelled_word += parts.back();
    }
    start = end;
  }
  if (spelled_word != word) return fail(kNewTokenMismatch);
  return parts;
}

}  // namespace ime::zh_prediction::kernel
