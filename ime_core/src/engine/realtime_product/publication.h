#pragma once

#include <cstddef>
#include <variant>

#include "chinese/zh_lattice/zh_cand.h"
#include "engine/realtime_product/analysis_page.h"
#include "learning/choice_receipt/native_choice_path.h"

namespace ime::realtime_product {

// A row with its finished native path.
struct NativePath {
  choice_receipt::NativeChoicePath path;
};

// A partial word whose path is built only when the row reaches the page, so
// rows the page never shows cost no path.
struct PartialPath {
  std::size_t first_index = 0;  // into the decoder's firsts
  double score = 0;
};

// Raw, abbreviation and overlay rows carry no native path.
struct UnboundPath {};

using PublicationPath = std::variant<NativePath, PartialPath, UnboundPath>;

// One row of a page before it is finished.
struct Publication {
  PublicationPath path = UnboundPath{};
  zh_lattice::ZhCand candidate;
  ZhCandidateSource source = ZhCandidateSource::kNative;
};

}  // namespace ime::realtime_product
