// The rows a Chinese page takes beside the decoder, on the Chinese folder
// built from real data.

#include <string>

#include <gtest/gtest.h>

#include "chinese/pinyin/keys.h"
#include "chinese_engine.h"
#include "engine/realtime_product/extra_rows.h"

namespace tolv::langdata {
namespace {

using ime::realtime_product::OverlayClass;
using ime::zh_lattice::proof_display::DisplayTransducer;

TEST(ZhExtraRowsRealData, ShowsHotwordsInTraditionalCharacters) {
  ime::engine::Engine engine = open_chinese();
  // Each overlay row is the word, its pinyin with spaces between syllables, and a weight,
  // separated by tabs; the words go in as simplified text.
  engine.load_overlay("hotwords", "北京大学\tbei jing da xue\t100000\n北京\tbei jing\t50\n");
  ASSERT_TRUE(engine.assets().zh && engine.assets().zh->s2t);
  const std::optional<DisplayTransducer> traditional = DisplayTransducer::create(&*engine.assets().zh->s2t);
  ASSERT_TRUE(traditional);

  for (const std::uint32_t layout : {ime::pinyin::kLayoutFull, ime::pinyin::kLayoutT9}) {
    SCOPED_TRACE(layout);
    ime::realtime_product::ZhAnalysisRequest request;
    // keys_of turns the pinyin into the layout's own keys, so one spelling drives both the full
    // keyboard and the keypad.
    request.keys = ime::pinyin::keys_of("beijingdaxue", layout);
    request.layout = layout;
    const auto graph = engine.zh_input_graph_controlled(request.keys, layout, 0, nullptr);
    // The call can succeed and still hold a null graph, so both are checked before the double
    // dereference below.
    ASSERT_TRUE(graph.ok() && *graph);
    auto rows = ime::realtime_product::overlay_hits(engine, **graph, request, &*traditional, nullptr);
    ASSERT_TRUE(rows.ok()) << rows.error().message;
    // beijing covers 7 of the 12 keys, so the 北京 row must not appear.
    ASSERT_EQ(rows->size(), 1u) << "北京 spells only the first half of the keys";
    EXPECT_EQ(rows->front().candidate.w, "北京大學");
    EXPECT_EQ(rows->front().overlay_class, OverlayClass::kStrong);
    // bei, jing, da and xue take 3 + 4 + 2 + 3 = 12 keys, the same count in both layouts.
    EXPECT_EQ(rows->front().candidate.n, 12u);
  }
}

}  // namespace
}  // namespace tolv::langdata
