#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gmpxx.h>

#include "certified/zh_prediction/numeric/arithmetic.h"
#include "certified/zh_prediction/numeric/exact_stats.h"
#include "certified/zh_prediction/numeric/rational.h"
#include "certified/zh_prediction/numeric/rational_printer.h"
#include "certified/zh_prediction/scaled/interval.h"
#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"
#include "engine/zh_prediction/source/chinese_source_fixture.h"
#include "engine/zh_prediction/source/source.h"

namespace ime::zh_prediction::source::testing {

using numeric::Rational;
using scaled::Interval;

// In byte order: 中 0, 中国 1, 中文 2, 人 3, 你 4, 你们 5, 你好 6, 你好吗 7,
// 好 8; the counts sum to 30. First characters: 中 10, 人 4, 你 14, 好 2.
inline const std::vector<tolv::tools::WordValue> kWords = {{"中", 3},   {"中国", 5},   {"中文", 2},
                                                           {"人", 4},   {"你", 6},     {"你们", 1},
                                                           {"你好", 7}, {"你好吗", 0}, {"好", 2}};

inline constexpr WordId kZhong = WordId::lexicon(0);
inline constexpr WordId kZhongguo = WordId::lexicon(1);
inline constexpr WordId kRen = WordId::lexicon(3);
inline constexpr WordId kNi = WordId::lexicon(4);
inline constexpr WordId kHao = WordId::lexicon(8);
inline constexpr WordId kPengyou = WordId::external(0);

// After 你 a quarter each goes to 你好 and 你们 and half backs off; after
// 中 你 half goes to 你好; after 人 all goes to 中国, leaving the unigram
// level nothing; a sentence starts with 你 half the time.
inline tolv::tools::LexiconSource factor_lexicon() {
  tolv::tools::LexiconSource source = ::ime::testing::chinese_source(kWords);
  using ::ime::testing::kChineseScale;
  source.bigrams = {{"你", "你好", kChineseScale / 4},
                    {"你", "你们", kChineseScale / 4},
                    {"人", "中国", kChineseScale},
                    {std::nullopt, "你", kChineseScale}};
  source.trigrams = {{"中", "你", "你好", kChineseScale / 2}};
  return source;
}

// A source over that lexicon whose user typed 朋友 (no lexicon word: the
// external word 0) and 中国 after 中, with the evidence of a context
// without personal words (`neutral`) and of 中 (`personal`).
class FactorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.runtime_mut().personal.pairs.set_flat("中\x1F朋友", 2.0);
    engine.runtime_mut().personal.pairs.set_flat("中\x1F中国", 1.0);
    Result<Source> made = Source::create(engine, nullptr);
    if (!made.ok()) throw std::runtime_error(made.error().message);
    source.emplace(std::move(made).value());
    neutral = evidence("人");
    personal = evidence("中");
  }

  std::uint64_t evidence(const std::string& context) {
    const Result<std::size_t> id = source->evidence_at(context, nullptr);
    if (!id.ok()) throw std::runtime_error(id.error().message);
    return *id;
  }

  Rational fraction(const mpz_class& numerator, const mpz_class& denominator) {
    return Rational::make(numerator, denominator, arithmetic).value();
  }
  Rational fraction(mpq_class value) {
    value.canonicalize();
    return fraction(value.get_num(), value.get_den());
  }

  // The personal row's static weight and a word's extra weight.
  mpq_class static_weight() {
    const evidence::SharedEvidenceRow row = source->catalog().row(personal).value();
    return mpq_class(row->static_numerator(), row->denominator());
  }
  mpq_class extra(WordId word) {
    const evidence::SharedEvidenceRow row = source->catalog().row(personal).value();
    return mpq_class(row->extra().at(word), row->denominator());
  }

  // Whether the interval holds the exact value.
  ::testing::AssertionResult encloses(const Interval& x, const Rational& value) {
    const auto above_lo = value.compare_bound(x.lo, arithmetic);
    const auto below_hi = value.compare_bound(x.hi, arithmetic);
    if (above_lo.ok() && below_hi.ok() && *above_lo >= 0 && *below_hi <= 0)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Interval::display(x) << " misses " << value.numerator().get_str()
                                         << '/' << value.denominator().get_str();
  }

  ::ime::testing::LanguageFolder folder;
  engine::Engine engine = engine::Engine::create(folder.lexicon(factor_lexicon()));
  std::optional<Source> source;
  std::uint64_t neutral = 0;
  std::uint64_t personal = 0;
  numeric::ExactStats exact_stats;
  numeric::Arithmetic arithmetic{exact_stats, nullptr};
};

}  // namespace ime::zh_prediction::source::testing
