#include "TolvCore/Text/vurel_mongolian_converter.h"

#include <cstdint>
#include <mutex>

#include <unicode/brkiter.h>
#include <unicode/locid.h>

#include "Platform/Bundle/bundle.h"
#include "Platform/Files/file_reading.h"
#include "TolvCore/Text/vurel_rules.h"

namespace tolv::core {
namespace {

constexpr std::int32_t kMaxPieceUnits = 512;
constexpr int kMaxPostPasses = 3;

std::mutex cacheLock;
std::shared_ptr<const VurelMongolianConverter> cached;  // guarded by cacheLock

// The rule file in the bundle's "rules" folder, else at the top of its
// resources. A bundle that was not found has no files.
std::optional<std::string> readRuleFile(const platform::Bundle& bundle, std::string_view name,
                                        std::string_view extension) {
  if (bundle.contents().empty()) return std::nullopt;
  const std::string fileName = std::string(name) + "." + std::string(extension);
  if (auto bytes = platform::readFile(bundle.resources() / "rules" / fileName)) return bytes;
  return platform::readFile(bundle.resources() / fileName);
}

// A grapheme that is exactly one of these ends a segment of a long line.
bool isSegmentSeparator(const icu::UnicodeString& line, std::int32_t start, std::int32_t end) {
  if (end - start != 1) return false;
  const char16_t unit = line.charAt(start);
  return unit == u' ' || unit == u'\t' || unit == u'\u202F';
}

// The main rules once each, then the post rules as passes until a pass
// changes nothing, three at most. Rules never run on an empty text.
void applyTo(const VurelRules& rules, icu::UnicodeString& piece) {
  for (const auto& rule : rules.main) {
    if (piece.isEmpty()) break;
    rule.apply(piece);
  }
  for (int pass = 0; pass < kMaxPostPasses; ++pass) {
    const icu::UnicodeString before = piece;
    for (const auto& rule : rules.post) {
      if (piece.isEmpty()) break;
      rule.apply(piece);
    }
    if (piece == before) break;
  }
}

// A line longer than one piece, converted in chunks of whole segments: a
// segment ends after a space, a tab or a narrow no-break space.
icu::UnicodeString segmentAndApply(const VurelRules& rules, const icu::UnicodeString& line) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> graphemes(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  icu::UnicodeString output;
  icu::UnicodeString chunk;
  const auto addSegment = [&](std::int32_t start, std::int32_t end) {
    if (!chunk.isEmpty() && chunk.length() + (end - start) > kMaxPieceUnits) {
      applyTo(rules, chunk);
      output.append(chunk);
      chunk.remove();
    }
    chunk.append(line, start, end - start);
  };

  std::int32_t segmentStart = 0;
  if (U_SUCCESS(status)) {
    graphemes->setText(line);
    for (std::int32_t start = graphemes->first(), end = graphemes->next(); end != icu::BreakIterator::DONE;
         start = end, end = graphemes->next()) {
      if (isSegmentSeparator(line, start, end)) {
        addSegment(segmentStart, end);
        segmentStart = end;
      }
    }
  }
  if (segmentStart < line.length()) addSegment(segmentStart, line.length());
  applyTo(rules, chunk);
  output.append(chunk);
  return output;
}

}  // namespace

std::string VurelMongolianConverter::normalizeUpstream(std::string_view text, std::string_view imeLang,
                                                       const platform::Bundle& bundle) {
  if (text.empty() || imeLang != "mvf") return std::string(text);
  return shared(bundle)->convert(text);
}

std::shared_ptr<const VurelMongolianConverter> VurelMongolianConverter::shared(
    const platform::Bundle& bundle) {
  // Loading under the lock makes callers that arrive meanwhile wait for the
  // same converter instead of reading the files again.
  const std::lock_guard lock(cacheLock);
  if (!cached) cached = load(bundle);
  return cached;
}

std::shared_ptr<const VurelMongolianConverter> VurelMongolianConverter::load(const platform::Bundle& bundle) {
  const auto mainRules = readRuleFile(bundle, kMainRulesName, "txt");
  const auto postRules = readRuleFile(bundle, kPostRulesName, "json");
  return fromRuleFiles(mainRules, postRules);
}

std::shared_ptr<const VurelMongolianConverter> VurelMongolianConverter::fromRuleFiles(
    std::optional<std::string_view> mainRules, std::optional<std::string_view> postRules) {
  auto rules = std::make_unique<VurelRules>();
  if (mainRules) rules->readMain(*mainRules);
  if (postRules) rules->readPost(*postRules);
  return std::shared_ptr<const VurelMongolianConverter>(new VurelMongolianConverter(std::move(rules)));
}

VurelMongolianConverter::VurelMongolianConverter(std::unique_ptr<const VurelRules> rules)
    : rules_(std::move(rules)) {}

VurelMongolianConverter::~VurelMongolianConverter() = default;

const VurelMongolianConverter::Stats& VurelMongolianConverter::stats() const { return rules_->stats; }

void VurelMongolianConverter::evict() {
  const std::lock_guard lock(cacheLock);
  cached.reset();
}

std::string VurelMongolianConverter::convert(std::string_view text) const {
  // ICU strings hold at most 2^31 units; no recognised text comes near that.
  if (text.empty() || text.size() > static_cast<std::size_t>(INT32_MAX) ||
      (rules_->main.empty() && rules_->post.empty())) {
    return std::string(text);
  }
  const auto input =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  icu::UnicodeString output;
  std::int32_t start = 0;
  while (true) {
    std::int32_t end = input.indexOf(u'\n', start);
    const bool last = end < 0;
    if (last) end = input.length();
    icu::UnicodeString line(input, start, end - start);
    if (line.length() <= kMaxPieceUnits) {
      applyTo(*rules_, line);
      output.append(line);
    } else {
      output.append(segmentAndApply(*rules_, line));
    }
    if (last) break;
    output.append(u'\n');
    start = end + 1;
  }
  std::string result;
  output.toUTF8String(result);
  return result;
}

}  // namespace tolv::core
