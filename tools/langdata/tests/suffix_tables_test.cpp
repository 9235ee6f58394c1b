#include <gtest/gtest.h>

#include "suffix_tables.h"

namespace tolv::langdata {
namespace {

TEST(SuffixTables, CountsEntriesThatTakeEachSuffixAndChainsContinuations) {
  auto affixes = parse_affix_file(
      "FLAG long\n"
      "SFX a0 Y 2\nSFX a0 0 аар/c0 .\nSFX a0 0 ын .\n"
      "SFX b0 Y 1\nSFX b0 0 ээр/c0 [^э]\n"
      "SFX c0 Y 2\nSFX c0 0 аа .\nSFX c0 0 ын .\n"
      "SFX d0 Y 2\nSFX d0 а ыг а\nSFX d0 а аа а\n");
  ASSERT_TRUE(affixes.ok());
  auto entries = parse_dictionary("4\nном/a0\nгэр/b0\nус/a0b0\nхаалга/d0\n", *affixes);
  ASSERT_TRUE(entries.ok());
  const SuffixTables tables = derive_suffix_tables("mn_cyrl", *affixes, *entries);

  // a0 is on two entries, b0 on two; c0 is reached after a0 and after b0.
  // A rule that puts back what it strips appends the rest ("хаалга" + "а"),
  // only to stems that meet its condition; one that rewrites the stem's end
  // ("хаалгыг") cannot be a suffix of the whole stem and is left out.
  EXPECT_EQ(tables.table_tsv,
            "# suffix\tclasses\tharmony\trules\tentries that take it\tcompletes\tstem condition\n"
            "а\td0\tback\t1\t1\t1\tа\n"
            "аа\tc0\tback\t1\t4\t1\t\n"
            "аар\ta0\tback\t1\t2\t1\t\n"
            "ын\ta0,c0\tback\t2\t6\t1\t\n"
            "ээр\tb0\tfront\t1\t2\t1\t[^э]\n");
  EXPECT_EQ(tables.chain_tsv,
            "# suffix\ta suffix that may follow it\n"
            "аар\tаа\nаар\tын\nээр\tаа\nээр\tын\n");
  EXPECT_EQ(tables.suffix_count, 5u);
  EXPECT_EQ(tables.chain_count, 4u);
}

}  // namespace
}  // namespace tolv::langdata
