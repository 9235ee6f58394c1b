// Writing and reading the Chinese input asset file; see tvinput.md.

#include "data/zh_input_assets/asset_file.h"

#include <algorithm>
#include <cstring>

#include "base/little_endian.h"
#include "chinese/zh_input_preview/chinese_input_assets.h"
#include "data/zh_input_assets/input_algorithm_identity.h"

namespace ime::zh_input_preview {
namespace {

using namespace zh_input_assets;

// True for an empty span as well. Writing and reading both use it to refuse a parent identity made
// only of zero bytes.
bool all_zero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

void append_bytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Reads a whole digest from the offset without a length check, so the caller must have checked the
// size of bytes first.
bool digest_at(std::span<const std::uint8_t> bytes, std::size_t at, const Sha256Digest& digest) {
  return std::equal(digest.begin(), digest.end(), bytes.begin() + at);
}

}  // namespace

// Writes the priors in syllable order, 8 bytes each. Decoding pairs them with syllables by
// position alone, so this order is part of the format.
std::vector<std::uint8_t> ChineseInputAssets::prior_f64_le() const {
  std::vector<std::uint8_t> payload;
  payload.reserve(8 * prior_.syllable_priors.size());
  for (double prior : prior_.syllable_priors) append_le(payload, prior);
  return payload;
}

Result<std::vector<std::uint8_t>> ChineseInputAssets::encode() const {
  if (!parent_ || all_zero(*parent_)) return fail("input asset export requires a v5 source identity");
  const std::vector<std::uint8_t> payload = prior_f64_le();
  std::vector<std::uint8_t> file;
  file.reserve(kHeaderSize + payload.size());
  // Fields are appended without using the offset constants, so their order and widths must match
  // them: 8 bytes of magic and four 4-byte integers end at 24, and five 32-byte digests end at
  // 184, the header size.
  file.insert(file.end(), std::begin(kMagic), std::end(kMagic));
  append_le(file, kVersion);
  // The cast fixes the field at 4 bytes; a size_t would usually take 8 and shift everything after
  // it.
  append_le(file, static_cast<std::uint32_t>(kHeaderSize));
  append_le(file, static_cast<std::uint32_t>(table_->syllables().size()));
  append_le(file, kFixedField);
  append_bytes(file, *parent_);
  append_bytes(file, table_->lexical_mapping_identity());
  append_bytes(file, table_->input_events().support_identity());
  append_bytes(file, input_algorithm_identity());
  // This digest covers the payload only. The header fields need none here, since decoding compares
  // each of them with an expected value.
  append_bytes(file, sha256(payload));
  append_bytes(file, payload);
  return file;
}

Result<ChineseInputAssets> ChineseInputAssets::decode_with_table(
    std::span<const std::uint8_t> bytes, const Sha256Digest& parent,
    std::shared_ptr<const pinyin::SyllableTable> table, const ImeQueryToken* token) {
  if (cancelled(token)) return fail("cancelled");
  // Has to come before any field is read: the exact length, 184 + 8 * 414 = 3496 bytes, keeps
  // every header offset below within bounds.
  if (bytes.size() != kFileSize) return fail("invalid Chinese input asset length");
  const bool format_ok = std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0 &&
                         load_le<std::uint32_t>(&bytes[kVersionAt]) == kVersion &&
                         load_le<std::uint32_t>(&bytes[kHeaderLengthAt]) == kHeaderSize &&
                         load_le<std::uint32_t>(&bytes[kSyllableCountAt]) ==
                             static_cast<std::uint32_t>(table->syllables().size()) &&
                         load_le<std::uint32_t>(&bytes[kFixedFieldAt]) == kFixedField;
  if (!format_ok) return fail("unsupported Chinese input asset format");
  if (all_zero(parent) || !digest_at(bytes, kParentAt, parent))
    return fail("Chinese input asset parent mismatch");
  // The priors carry no syllable names, so they are accepted only for a table with the same
  // mapping and support identities as the one they were written with.
  if (!digest_at(bytes, kMappingIdentityAt, table->lexical_mapping_identity()) ||
      !digest_at(bytes, kSupportIdentityAt, table->input_events().support_identity()))
    return fail("Chinese input asset table/support mismatch");
  if (!digest_at(bytes, kAlgorithmIdentityAt, input_algorithm_identity()))
    return fail("Chinese input asset algorithm mismatch");
  const std::span<const std::uint8_t> payload = bytes.subspan(kHeaderSize);
  if (!digest_at(bytes, kPayloadDigestAt, sha256(payload)))
    return fail("Chinese input asset payload mismatch");

  std::vector<double> priors;
  priors.reserve(payload.size() / 8);
  // The payload is 3312 bytes, so the last value starts at 3304 and 414 priors are read.
  for (std::size_t at = 0; at + 8 <= payload.size(); at += 8) priors.push_back(load_le<double>(&payload[at]));
  // Uses the table by reference, so it must run before the return statement moves the table into
  // the result.
  IME_TRY_ASSIGN(prior, InputPrior::from_syllables(*table, std::move(priors), token));
  if (cancelled(token)) return fail("cancelled");
  return ChineseInputAssets(std::move(prior), std::move(table), parent);
}

}  // namespace ime::zh_input_preview
