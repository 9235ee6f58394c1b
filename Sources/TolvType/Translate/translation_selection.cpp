#include "TolvType/Translate/translation_selection.h"

#include <QString>

#include "TolvType/Controller/imk_client_adapter.h"

namespace tolv::app {
namespace {

using core::HostTextRange;

std::vector<std::uint16_t> unitsOf(const std::string& text) {
  const QString string = QString::fromStdString(text);
  return std::vector<std::uint16_t>(string.utf16(), string.utf16() + string.size());
}

}  // namespace

std::optional<TranslationSelection> TranslationSelection::read(
    const std::shared_ptr<IMKClientAdapter>& adapter) {
  if (adapter == nullptr || !adapter->isUsable()) return std::nullopt;
  if (core::holdsMarkedText(adapter->markedUTF16())) return std::nullopt;
  const auto selection = adapter->selectionUTF16();
  if (!selection || selection->location == HostTextRange::kNotFound) return std::nullopt;
  auto text = adapter->textUTF16(*selection);
  if (!text) return std::nullopt;
  // A second, independent read: the client must give the same units.
  auto units = adapter->utf16Units(*selection);
  if (!units || unitsOf(*text) != *units) return std::nullopt;
  return TranslationSelection(adapter, *selection, std::move(*text), std::move(*units));
}

bool TranslationSelection::isCurrent() const {
  const auto adapter = adapter_.lock();
  if (adapter == nullptr || !adapter->isUsable()) return false;
  if (core::holdsMarkedText(adapter->markedUTF16())) return false;
  if (adapter->selectionUTF16() != range_) return false;
  return adapter->utf16Units(range_) == originalUnits_;
}

bool TranslationSelection::replace(std::string_view text) const {
  if (text.empty() || !isCurrent()) return false;
  const auto adapter = adapter_.lock();
  if (adapter == nullptr) return false;
  return adapter->replaceText(range_, text) != core::HostWriteResult::rejected;
}

}  // namespace tolv::app
