#pragma once

namespace ime::realtime_product {

// The process CPU time, in microseconds, that each stage of one key's
// analysis took, as a benchmark asks of a session: the syllable graph, the
// word search (with the furthest reach), the decoder's set-up, its first
// words, the beam decode, the syllable row without it, the longest covered
// prefix when the keys' tail is not covered (its graphs, searches and
// decoders), the selection with the composition, the page's rows and their
// finishing into candidates. What the key took besides, such as the release
// of what it made, is the key's time less their sum.
struct ZhKeyStages {
  double graph_us = 0;
  double search_us = 0;
  double setup_us = 0;
  double firsts_us = 0;
  double decode_us = 0;
  double syllables_us = 0;
  double prefix_us = 0;
  double selection_us = 0;
  double page_us = 0;
  double finish_us = 0;

  double sum() const {
    return graph_us + search_us + setup_us + firsts_us + decode_us + syllables_us + prefix_us + selection_us +
           page_us + finish_us;
  }
};

}  // namespace ime::realtime_product
