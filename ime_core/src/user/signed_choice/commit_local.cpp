// The local learning step of the signed choice state.

#include <cmath>
#include <limits>

#include "user/signed_choice/signed_choice_state.h"

namespace ime::signed_choice {
namespace {

Error error(Error::Kind kind) { return Error{kind, {}, 0}; }

}  // namespace

// Runs in three stages: filter the requests down to real changes, work out the writer's new
// record, then patch copies of the derived tables. Members are assigned after the last check, so
// an error return leaves the state as it was.
Result<bool, Error> SignedChoiceState::commit_local(const std::string& writer, const WriterTable& expected,
                                                    const std::map<Feature, double>& requested) {
  // Compares whole records, so a merge or commit by another writer since the caller took its table
  // also stops this one.
  if (actors_ != expected) return error(Error::Kind::kFrontierChanged);
  if (!valid_signed_text(writer)) return error(Error::Kind::kWriterIdentity);

  std::vector<std::pair<Feature, Dyadic>> changes;
  for (const auto& [feature, value] : requested) {
    IME_TRY(feature.validate());
    if (!std::isfinite(value)) return error(Error::Kind::kNonFinite);
    // get gives the rounded weight, so an exact total that merely rounds to the requested value
    // counts as already holding it.
    if (get(feature) == value) continue;  // 0 and -0 count as equal
    changes.emplace_back(feature, Dyadic::from_f64(value));
  }
  if (changes.empty()) return false;

  ActorRecord record;
  if (const auto own = actors_.find(writer); own != actors_.end()) {
    record = own->second;
    // One more step would wrap to 0, which validate refuses as a revision.
    if (record.revision == std::numeric_limits<std::uint64_t>::max()) {
      return error(Error::Kind::kRevisionExhausted);
    }
    ++record.revision;
  } else {
    record.writer = writer;
    record.revision = 1;
  }
  // The writer absorbs the gap between target and total. With own 2, another writer's 3 and target
  // 4, the total is 5 and the new contribution 2 + 4 - 5 = 1, so the sum becomes 4.
  for (const auto& [feature, target] : changes) {
    const auto own = record.parameters.find(feature);
    const auto total = totals_.find(feature);
    Dyadic contribution = own == record.parameters.end() ? Dyadic() : own->second;
    contribution = contribution + target;
    if (total != totals_.end()) contribution = contribution - total->second;
    // Records are sparse and validate refuses a stored zero, so a cancelled contribution is
    // removed.
    if (contribution.is_zero()) {
      record.parameters.erase(feature);
    } else {
      record.parameters[feature] = std::move(contribution);
    }
  }
  IME_TRY(record.validate());

  auto totals = totals_;
  auto words = words_;
  auto pairs = pairs_;
  auto targets = targets_;
  std::set<std::string, std::less<>> changed_words;
  std::set<std::string, std::less<>> dropped;
  for (const auto& [feature, target] : changes) {
    // A zero target removes the entry from the derived tables, as rebuild would. Its text goes
    // into dropped because another weight may still make it a target.
    if (target.is_zero()) {
      totals.erase(feature);
      if (feature.kind == Feature::Kind::kWord) {
        words.erase(feature.first);
        dropped.insert(feature.first);
      } else {
        if (const auto row = pairs.find(feature.first); row != pairs.end()) {
          row->second.erase(feature.second);
          // Empty rows must go, or these tables would differ from the ones rebuild derives from
          // the same records.
          if (row->second.empty()) pairs.erase(row);
        }
        dropped.insert(feature.second);
      }
      continue;
    }
    IME_TRY_ASSIGN(weight, target.to_f64());
    totals[feature] = target;
    if (feature.kind == Feature::Kind::kWord) {
      words[feature.first] = weight;
      targets.insert(feature.first);
      changed_words.insert(feature.first);
    } else {
      pairs[feature.first][feature.second] = weight;
      targets.insert(feature.second);
      // Changes keep Feature order, words before pairs, so words already holds its final weights
      // here.
      const auto word_weight = words.find(feature.second);
      const double base = word_weight == words.end() ? 0.0 : word_weight->second;
      if (!std::isfinite(base + weight)) return error(Error::Kind::kNonFinite);
    }
  }
  // A text that still has a word weight stays a target whatever happened to its pairs.
  std::erase_if(dropped, [&](const std::string& text) { return words.contains(text); });

  if (!changed_words.empty() || !dropped.empty()) {
    std::set<std::string, std::less<>> still_targeted;
    for (const auto& [previous, row] : pairs) {
      // Takes the cheaper way through each row: with 5 affected texts, a row of 2 entries is
      // walked, while a row of 1000 is searched 5 times.
      const bool scan_row = row.size() < changed_words.size() + dropped.size();
      auto visit = [&](const std::string& next, double pair_weight) {
        // A new word weight can overflow together with a pair weight this commit did not touch, so
        // the sum is tested against the rows too.
        if (changed_words.contains(next) && !std::isfinite(words.find(next)->second + pair_weight))
          return false;
        if (dropped.contains(next)) still_targeted.insert(next);
        return true;
      };
      if (scan_row) {
        for (const auto& [next, pair_weight] : row) {
          if (!visit(next, pair_weight)) return error(Error::Kind::kNonFinite);
        }
      } else {
        for (const auto* texts : {&changed_words, &dropped}) {
          for (const auto& text : *texts) {
            const auto entry = row.find(text);
            if (entry != row.end() && !visit(entry->first, entry->second))
              return error(Error::Kind::kNonFinite);
          }
        }
      }
    }
    for (const auto& text : dropped) {
      if (!still_targeted.contains(text)) targets.erase(text);
    }
  }

  // The last copy is made before a member is touched; after that the tables are only moved into
  // place together.
  auto actors = actors_;
  actors[writer] = std::move(record);
  actors_ = std::move(actors);
  totals_ = std::move(totals);
  words_ = std::move(words);
  pairs_ = std::move(pairs);
  targets_ = std::move(targets);
  return true;
}

}  // namespace ime::signed_choice
