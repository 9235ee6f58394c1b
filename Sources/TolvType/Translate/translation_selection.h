#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Session/text_client.h"

namespace tolv::app {

class IMKClientAdapter;

// The selection of a client as the translation window found it when it
// opened: its range (a bare caret too) and its units, so that the
// translation replaces exactly that text and nothing the user changed
// since. Main thread only.
class TranslationSelection {
 public:
  // None when the client is gone, shows marked text, has no selection, or
  // cannot give the same units twice.
  static std::optional<TranslationSelection> read(const std::shared_ptr<IMKClientAdapter>& adapter);

  // The client still shows no marked text and the same selection over the
  // same units.
  bool isCurrent() const;
  // Replaces the selection with `text` while it is current; true when the
  // client was asked to (it does not confirm).
  bool replace(std::string_view text) const;

  const std::string& text() const { return text_; }

 private:
  TranslationSelection(std::weak_ptr<IMKClientAdapter> adapter, core::HostTextRange range, std::string text,
                       std::vector<std::uint16_t> units)
      : adapter_(std::move(adapter)),
        range_(range),
        text_(std::move(text)),
        originalUnits_(std::move(units)) {}

  std::weak_ptr<IMKClientAdapter> adapter_;
  core::HostTextRange range_;
  std::string text_;
  std::vector<std::uint16_t> originalUnits_;
};

}  // namespace tolv::app
