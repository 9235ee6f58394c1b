#include "user/user_model/zh_word_list.h"

namespace ime::user_model {

ZhWordList::ZhWordList(const ZhWordList& other) {
  std::lock_guard lock(other.mutex_);
  joined_ = other.joined_;
  stale_ = other.stale_;
}

ZhWordList& ZhWordList::operator=(const ZhWordList& other) {
  if (this == &other) return *this;
  std::shared_ptr<const ZhUserWords> joined;
  bool stale = true;
  {
    std::lock_guard lock(other.mutex_);
    joined = other.joined_;
    stale = other.stale_;
  }
  std::lock_guard lock(mutex_);
  joined_ = std::move(joined);
  stale_ = stale;
  return *this;
}

const ZhUserWords& ZhWordList::get(const ZhUserWords& learned, const ZhUserWords& registered) const {
  std::lock_guard lock(mutex_);
  if (stale_ || !joined_) {
    // No other reader holds the list replaced here: only the sole owner of
    // a model or runtime changes it (a shared one is copied first).
    joined_ = std::make_shared<const ZhUserWords>(
        ZhUserWords::with_registered(learned, registered, joined_ ? *joined_ : ZhUserWords()));
    stale_ = false;
  }
  return *joined_;
}

void ZhWordList::invalidate() {
  std::lock_guard lock(mutex_);
  stale_ = true;
}

}  // namespace ime::user_model
