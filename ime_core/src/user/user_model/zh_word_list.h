#pragma once

#include <memory>
#include <mutex>

#include "user/user_model/zh_user_words.h"

namespace ime::user_model {

// The Chinese words the engine searches and resolves, user word ids indexing
// them: the learned words and the registered ones joined
// (ZhUserWords::with_registered). The first reader after a change joins them
// again, keeping the places of the words the list had, so that a word a page
// already showed keeps its id.
class ZhWordList {
 public:
  ZhWordList() = default;
  ZhWordList(const ZhWordList& other);
  ZhWordList& operator=(const ZhWordList& other);

  // The joined list, valid until the next change of this owner's words.
  const ZhUserWords& get(const ZhUserWords& learned, const ZhUserWords& registered) const;
  // Called on every change of the learned or the registered words.
  void invalidate();

 private:
  mutable std::mutex mutex_;
  mutable std::shared_ptr<const ZhUserWords> joined_;
  mutable bool stale_ = true;
};

}  // namespace ime::user_model
