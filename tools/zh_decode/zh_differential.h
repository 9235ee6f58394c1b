#pragma once

// The two Chinese decoders side by side: the pipeline of word search, word
// graph and beam decoder, and the composition's lattice that takes its
// place. Each page is asked of both, in a session each as the composition
// is typed and, when asked, statelessly too, and what the C interface and
// choice tracing read of it is compared byte for byte: the candidates, the
// syllable row and the composition as JSON, whether more rows exist, and
// the digest of every row's receipt with its frozen arcs.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "engine/engine/engine.h"
#include "engine/realtime_product/analysis_page.h"
#include "engine/realtime_product/zh_session.h"
#include "zh_session_scripts.h"

namespace tolv::tools {

// What the comparison reads of a page, one line each: its three JSON texts,
// has_more, each row's receipt digest ("none" for a row without one) and
// the receipt's frozen arcs, which carry what the digest leaves out (their
// numbers); or the analysis's error.
std::vector<std::string> zh_page_texts(const ime::Result<ime::realtime_product::ZhAnalysisPage>& page);

class ZhDecoderComparison {
 public:
  // `stateless` asks each page of both decoders statelessly as well.
  ZhDecoderComparison(const ime::engine::Engine& engine, bool stateless)
      : engine_(&engine), stateless_(stateless) {}

  // Asks both decoders for the composition's next page: empty when they
  // agree, else the first line in which they differ.
  std::string next(const ime::realtime_product::ZhAnalysisRequest& request);
  // The composition ended: the next request starts another.
  void clear();
  // Pages compared so far, each counted once however many ways it was asked.
  std::size_t pages() const { return pages_; }

 private:
  const ime::engine::Engine* engine_;
  bool stateless_;
  ime::realtime_product::ZhSession pipeline_;
  ime::realtime_product::ZhSession lattice_;
  std::size_t pages_ = 0;
};

// The pinyin column of a phrase table (`bench/data/zh_quality`: phrase, TAB,
// pinyin; lines starting with # aside); empty when the file cannot be read.
std::vector<std::string> read_phrase_pinyin(const std::string& path);

// Types `keys` key by key into one composition of `options`; the first
// difference, with the keys and options it came at, or empty.
std::string compare_typed(ZhDecoderComparison& comparison, std::string_view keys,
                          const ZhScriptOptions& options);
// Runs a script's edits, a composition each between its clears.
std::string compare_script(ZhDecoderComparison& comparison, const ZhScript& script);

}  // namespace tolv::tools
