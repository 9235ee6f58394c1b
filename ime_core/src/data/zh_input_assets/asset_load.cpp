// The loader of an installed Chinese input asset file.

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/fd_io.h"
#include "base/unique_fd.h"
#include "chinese/zh_input_preview/chinese_input_assets.h"
#include "data/format/lexicon_layout.h"
#include "data/zh_input_assets/asset_file.h"

namespace ime::zh_input_preview {

Result<std::shared_ptr<const ChineseInputAssets>> ChineseInputAssets::load(
    std::string_view lexicon_path, std::string_view asset_path, const Sha256Digest& installed_sha256,
    const ImeQueryToken* token) {
  if (cancelled(token)) return fail("cancelled");

  // The header names the lexicon the assets must come from; the rest of the
  // lexicon is never read, so the assets are ready long before the engine.
  const UniqueFd lexicon(::open(std::string(lexicon_path).c_str(), O_RDONLY | O_CLOEXEC));
  if (lexicon.get() < 0) return fail(std::strerror(errno));
  IME_TRY_ASSIGN(parent, format::read_v5_source_identity_header(lexicon.get()));

  const UniqueFd asset(::open(std::string(asset_path).c_str(), O_RDONLY | O_CLOEXEC));
  if (asset.get() < 0) return fail(std::strerror(errno));
  std::vector<std::uint8_t> bytes(zh_input_assets::kReadLimit);
  const ssize_t count = read_full_at(asset.get(), bytes, 0);
  if (count < 0) return fail(std::strerror(errno));
  if (static_cast<std::size_t>(count) == zh_input_assets::kReadLimit)
    return fail("oversized Chinese input asset");
  bytes.resize(static_cast<std::size_t>(count));
  if (sha256(bytes) != installed_sha256) return fail("Chinese input asset file SHA mismatch");

  if (cancelled(token)) return fail("cancelled");
  IME_TRY_ASSIGN(assets,
                 decode_with_table(bytes, parent, std::make_shared<const pinyin::SyllableTable>(), token));
  return std::make_shared<const ChineseInputAssets>(std::move(assets));
}

}  // namespace ime::zh_input_preview
