#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace tolv::platform {

// Makes font files in the user's fonts folder known to every program of the
// user, as the system's persistent registration does.
class UserFontRegistrar {
 public:
  struct Outcome {
    // False when the registration did not end within the wait; the files are
    // still in place and the font system finds them later on its own.
    bool finished = false;
    // What went wrong, one text per problem; an empty text where the cause
    // is unknown.
    std::vector<std::string> errors;
  };

  virtual ~UserFontRegistrar() = default;
  // Registers the files, waiting at most `wait`.
  virtual Outcome registerFonts(const std::vector<std::filesystem::path>& files,
                                std::chrono::milliseconds wait) = 0;

  // Refreshes fontconfig's caches of the folders that hold the files with
  // "fc-cache"; a run that outlasts the wait is ended.
  static UserFontRegistrar& fontconfig();
};

}  // namespace tolv::platform
