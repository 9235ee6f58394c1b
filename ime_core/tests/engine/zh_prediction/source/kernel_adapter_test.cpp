/*
 * Drives the kernel through a KernelAdapter over the fixture's Source. One test prepares a root
 * and checks its masses against exact fractions with encloses, then looks at the Source behind the
 * adapter to see that factors were evaluated there. The other asks for the evidence at byte
 * offsets of short texts.
 */
#include "engine/zh_prediction/source/kernel_adapter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "certified/zh_prediction/kernel/host.h"
#include "certified/zh_prediction/kernel/kernel_stats.h"
#include "certified/zh_prediction/kernel/prepare.h"
#include "engine/zh_prediction/source/factor_fixture.h"

namespace ime::zh_prediction::source::testing {
namespace {

class KernelAdapterTest : public FactorTest {};

TEST_F(KernelAdapterTest, PreparesTheRootOfASentenceStart) {
  KernelAdapter adapter(*source);
  const kernel::Host host = kernel::Host::from_text("", true).value();
  kernel::KernelStats stats;
  const Result<kernel::Root> root = kernel::prepare(adapter, host, stats, nullptr);
  ASSERT_TRUE(root.ok()) << root.error().message;
  ASSERT_TRUE(source->catalog().row(0).value()->is_neutral());

  // The sentence start's row gives 你 half and backs off with the other
  // half to the unigram level, where 你 has 14 of 30.
  EXPECT_TRUE(encloses(root->total, fraction(1, 1)));
  EXPECT_TRUE(encloses(root->unigram_scale, fraction(1, 2)));
  EXPECT_EQ(root->unigram_total, 30u);
  ASSERT_EQ(root->explicit_masses.size(), 1u);
  ASSERT_TRUE(root->explicit_masses.contains(U'你'));
  // The row's half plus half of the unigram share: 1/2 + 1/2 × 14/30 = 22/30 = 11/15.
  EXPECT_TRUE(encloses(root->explicit_masses.at(U'你'), fraction(11, 15)));
  // 中 stays implicit: 1/2 × 10/30.
  const Result<Interval> zhong = root->implicit_probability(adapter.first_frequency(U'中'));
  ASSERT_TRUE(zhong.ok());
  EXPECT_TRUE(encloses(*zhong, fraction(1, 6)));
  EXPECT_EQ(root->bmp_support, 4u);
  EXPECT_EQ(root->astral_support, 0u);

  ASSERT_EQ(root->first_characters, adapter.first_descending());
  std::vector<std::uint64_t> frequencies;
  for (const kernel::FirstCharacter& first : *root->first_characters) frequencies.push_back(first.frequency);
  // Largest first. The four add up to the unigram total of 30, and bmp_support counts the same
  // four characters.
  EXPECT_EQ(frequencies, (std::vector<std::uint64_t>{14, 10, 4, 2}));
  EXPECT_TRUE(source->observation_slot().has_value());
  EXPECT_GT(source->stats().factor_calls, 0u);
}

TEST_F(KernelAdapterTest, APositionsEvidenceIsThatOfTheTextBeforeIt) {
  KernelAdapter adapter(*source);
  // 中 is three bytes long.
  EXPECT_EQ(adapter.evidence_at("中人", 3, false, nullptr).value(), personal);
  // Offset 3 now falls after 人, so the 中 behind it must not lend its evidence.
  EXPECT_EQ(adapter.evidence_at("人中", 3, false, nullptr).value(), neutral);
  // Only the start of the run tells a position after a number apart.
  const std::uint64_t start = adapter.evidence_at("中", 0, false, nullptr).value();
  EXPECT_NE(adapter.evidence_at("中", 0, true, nullptr).value(), start);
  // Nothing lies before offset 0, so it makes no difference that 人 follows instead of 中.
  EXPECT_EQ(adapter.evidence_at("人", 0, false, nullptr).value(), start);
}

}  // namespace
}  // namespace ime::zh_prediction::source::testing
