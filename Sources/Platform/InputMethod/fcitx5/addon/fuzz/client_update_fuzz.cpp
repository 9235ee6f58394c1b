// Fuzz target of the add-on's reading of the service's updates: whatever an
// update holds, what is accepted is well-formed for fcitx5 and its clients
// (UTF-8 text, a preedit caret on a character boundary, a deletion of
// something) and a candidate list built from it never makes fcitx5 throw,
// however its rows, labels and page are read.
//
// Input: kind, first and second (4 bytes each, little-endian), flags, then
// the text, rows and labels (a segment that begins with "L") separated by
// newlines.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include <fcitx-utils/utf8.h>

#include "Platform/InputMethod/fcitx5/addon/client_update.h"
#include "Platform/InputMethod/fcitx5/addon/service_candidate_list.h"
#include "fuzz_support.h"

namespace {

using namespace tolv::fcitx5addon;

std::int32_t int32At(const std::uint8_t* data) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
      static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24);
}

tolv::platform::fcitx5::WireUpdate updateOf(const std::uint8_t* data, std::size_t size) {
  tolv::platform::fcitx5::WireUpdate update;
  update.kind = data[0] % 8;
  update.first = int32At(data + 1);
  update.second = int32At(data + 5);
  update.flags = data[9];
  const auto rest = tolv::fuzz::text_of(data + 10, size - 10);
  std::size_t start = 0;
  for (int segment = 0; start <= rest.size(); ++segment) {
    const auto end = std::min(rest.find('\n', start), rest.size());
    const std::string piece(rest.substr(start, end - start));
    if (segment == 0) {
      update.text = piece;
    } else if (piece.starts_with("L")) {
      update.labels.push_back(piece.substr(1));
    } else {
      update.rows.push_back(piece);
    }
    start = end + 1;
  }
  return update;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 10) return 0;
  const auto update = readUpdate(updateOf(data, size));
  if (!update) return 0;
  if (const auto* commit = std::get_if<Commit>(&*update)) {
    FUZZ_REQUIRE(!commit->text.empty() && fcitx::utf8::validate(commit->text));
  } else if (const auto* preedit = std::get_if<Preedit>(&*update)) {
    FUZZ_REQUIRE(fcitx::utf8::validate(preedit->text));
    FUZZ_REQUIRE(preedit->caretBytes >= 0 &&
                 static_cast<std::size_t>(preedit->caretBytes) <= preedit->text.size());
    FUZZ_REQUIRE(
        fcitx::utf8::validate(preedit->text.substr(0, static_cast<std::size_t>(preedit->caretBytes))));
  } else if (const auto* deletion = std::get_if<DeleteSurrounding>(&*update)) {
    FUZZ_REQUIRE(deletion->count > 0);
  } else if (const auto* page = std::get_if<CandidatePage>(&*update)) {
    FUZZ_REQUIRE(page->pageSize >= 1 && page->cursor >= 0 &&
                 static_cast<std::size_t>(page->cursor) < page->rows.size());
    try {
      ServiceCandidateList list(*page, [page](tolv::platform::fcitx5::CandidateAction, int row) {
        FUZZ_REQUIRE(row >= 0 && row < page->pageSize);
      });
      FUZZ_REQUIRE(list.currentPage() == page->page());
      FUZZ_REQUIRE(list.cursorIndex() == (page->cursorVisible ? page->cursor % page->pageSize : -1));
      // As fcitx5's panel reads the shown page and clicks on it.
      for (int row = 0; row < list.size(); ++row) {
        (void)list.label(row);
        list.candidate(row).select(nullptr);
      }
      FUZZ_REQUIRE(list.hasPrev() == (page->page() > 0));
      if (page->moreRows) FUZZ_REQUIRE(list.hasNext());
    } catch (const std::exception& error) {
      std::fprintf(stderr, "fcitx5 threw: %s\n", error.what());
      FUZZ_REQUIRE(false);
    }
  }
  return 0;
}
