#include "user/user_model/published_model.h"

#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <vector>

#include "text/utf8.h"

namespace ime::user_model {

EvidenceCache& EvidenceCache::operator=(const EvidenceCache& other) {
  if (this == &other) return *this;
  std::shared_ptr<const void> value = other.get();
  std::lock_guard lock(mutex_);
  value_ = std::move(value);
  return *this;
}

std::shared_ptr<const void> EvidenceCache::get() const {
  std::lock_guard lock(mutex_);
  return value_;
}

void EvidenceCache::clear() {
  std::lock_guard lock(mutex_);
  value_.reset();
}

std::string fold_case(std::string_view text) {
  // ICU works in UTF-16; ill-formed bytes become U+FFFD like everywhere else.
  std::u16string source;
  for (const char32_t c : utf8::decode(text)) {
    if (c < 0x10000) {
      source.push_back(static_cast<char16_t>(c));
    } else {
      source.push_back(static_cast<char16_t>(0xD7C0 + (c >> 10)));
      source.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    }
  }
  std::u16string lower(source.size() + 8, u'\0');
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strToLower(lower.data(), static_cast<int32_t>(lower.size()), source.data(),
                                        static_cast<int32_t>(source.size()), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      lower.assign(static_cast<std::size_t>(length), u'\0');
      continue;
    }
    lower.resize(static_cast<std::size_t>(length));
    break;
  }
  std::string out;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    char32_t c = lower[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < lower.size()) c = 0x10000 + ((c - 0xD800) << 10) + (lower[++i] - 0xDC00);
    utf8::append(out, c);
  }
  return out;
}

std::string PublishedModel::key(std::string_view text) const {
  return fold_case ? user_model::fold_case(text) : std::string(text);
}

bool PublishedModel::pair_blocked(std::string_view previous, std::string_view next) const {
  const auto row = block_list.block_assoc.find(previous);
  return row != block_list.block_assoc.end() && row->second.contains(next);
}

void PublishedModel::recount_mass() {
  mass = 0;
  for (const auto& [key, count] : uni) mass += count;
}

const std::string& PublishedModel::shown_form(const std::string& key) const {
  const auto form = display.find(key);
  return form == display.end() ? key : form->second;
}

}  // namespace ime::user_model
