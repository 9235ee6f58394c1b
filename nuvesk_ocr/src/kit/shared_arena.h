#pragma once

namespace nuvesk::ocr::fastdeploy {

// Sessions take their working memory from one arena of the environment:
// the detector, the classifier and the recogniser run one after the other, so
// a shared arena grows only to the largest of their needs, where arenas of
// their own would add up. It is let go of when the last session using it
// ends, so that models released after their idle time leave no arena behind.
class SharedArenaUse {
 public:
  SharedArenaUse();
  ~SharedArenaUse();
  SharedArenaUse(const SharedArenaUse&) = delete;
  SharedArenaUse& operator=(const SharedArenaUse&) = delete;
};

// How many sessions use the shared arena now.
int SharedArenaUsers();

}  // namespace nuvesk::ocr::fastdeploy
