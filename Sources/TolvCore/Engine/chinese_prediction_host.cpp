/*
 * Builds a host from UTF-16 units, moved in as they are, or from text converted by utf16Units,
 * filling the same fields.
 */
#include "TolvCore/Engine/chinese_prediction_host.h"

#include <utility>

#include "TolvCore/Base/utf16.h"

namespace tolv::core {

ChinesePredictionHost::ChinesePredictionHost(std::vector<std::uint16_t> units, bool documentStart)
    : units(std::move(units)), documentStart(documentStart) {}

ChinesePredictionHost::ChinesePredictionHost(std::string_view text, bool documentStart)
    : units(utf16Units(text)), documentStart(documentStart) {}

}  // namespace tolv::core
