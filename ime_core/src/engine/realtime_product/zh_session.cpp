#include "engine/realtime_product/zh_session.h"

#include "engine/realtime_product/zh_session_state.h"

namespace ime::realtime_product {

ZhSession::ZhSession() = default;
ZhSession::~ZhSession() = default;
ZhSession::ZhSession(ZhSession&&) noexcept = default;
ZhSession& ZhSession::operator=(ZhSession&&) noexcept = default;

void ZhSession::clear() { state_.reset(); }

bool ZhSession::holds_same_state(const ZhSession& other) const {
  if (!state_ || !other.state_) return !state_ && !other.state_;
  return state_->same_as(*other.state_);
}

engine::ZhSearchReuse ZhSession::last_reuse() const {
  return state_ ? state_->search.reuse : engine::ZhSearchReuse{};
}

}  // namespace ime::realtime_product
