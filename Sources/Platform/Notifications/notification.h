#pragma once

#include <map>
#include <string>

namespace tolv::platform {

using UserInfo = std::map<std::string, std::string>;

// One posted notification: its name, the object that posted it (compared by
// address only, never dereferenced by the centres) and its user information.
struct Notification {
  std::string name;
  const void* object = nullptr;
  UserInfo userInfo;
};

}  // namespace tolv::platform
