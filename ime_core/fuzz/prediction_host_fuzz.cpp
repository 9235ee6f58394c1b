// Fuzz target of the prediction host text, built from a caller's UTF-16
// units. The first byte holds the beginning-of-sentence flag, the rest are
// little-endian units. Besides not crashing: an accepted host is the tail of
// the input within the 64-unit window, less at most a leading low
// surrogate; its flag survives only an uncut input; the Chinese run is a
// suffix of Chinese characters; and advancing by a word ends the text with it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "certified/zh_prediction/kernel/host.h"
#include "text/chinese_char.h"
#include "text/utf16.h"
#include "text/utf8.h"

namespace {

using ime::zh_prediction::kernel::Host;

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool bos = (data[0] & 1) != 0;
  std::u16string units;
  for (std::size_t i = 1; i + 1 < size; i += 2)
    units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));

  const auto made = Host::from_utf16(units, bos);
  if (!made.ok()) {
    require(made.error().message == ime::zh_prediction::kernel::kUnpairedSurrogate);
    return 0;
  }
  const Host& host = *made;
  const std::u16string kept = ime::utf16::from_utf8(host.text());
  require(kept.size() <= Host::kWindowUnits);
  require(units.ends_with(kept));
  const std::size_t window = std::min(units.size(), Host::kWindowUnits);
  require(kept.size() == window ||
          (kept.size() + 1 == window && ime::utf16::is_low_surrogate(units[units.size() - window])));
  require(!host.bos() || (bos && units.size() <= Host::kWindowUnits && kept.size() == units.size()));

  const Host::Segment segment = host.segment();
  require(host.text().ends_with(segment.run));
  for (std::size_t at = 0; at < segment.run.size();)
    require(ime::is_chinese_char(ime::utf8::next(segment.run, at)));
  require(!segment.bos || segment.run.size() == host.text().size());
  if (segment.run.size() == host.text().size()) {
    require(host.effective_bos() == host.bos());
    require(!host.after_digit());
  }

  const auto advanced = host.advance("\xe4\xb8\xad");  // 中
  require(advanced.ok() && advanced->text().ends_with("\xe4\xb8\xad"));
  require(advanced->segment().run.ends_with("\xe4\xb8\xad"));
  return 0;
}
