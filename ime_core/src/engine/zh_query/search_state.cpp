#include "engine/zh_query/search_state.h"

namespace ime::engine {

bool ZhSearchState::operator==(const ZhSearchState&) const { return true; }

}  // namespace ime::engine
