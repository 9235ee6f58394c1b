/*
 * Registering a font goes through Qt, while reading a file's faces asks fontconfig directly and
 * needs no registration first. The set of registered paths is the only state, guarded by the
 * mutex; faces() touches neither and so takes no lock.
 */
#include "Platform/Fonts/font_manager.h"

#include <memory>
#include <mutex>
#include <set>

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QString>

namespace tolv::platform {
namespace {

struct FontSetDeleter {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

std::string stringOf(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  // The pattern keeps ownership of the string, so it is copied out before the font set is
  // destroyed. Index 0 takes the first value when a face carries several names.
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr) return {};
  return reinterpret_cast<const char*>(value);
}

class SystemFontManager final : public FontManager {
 public:
  bool registerForProcess(const std::filesystem::path& file) override {
    // Qt would add a second copy of a file registered before.
    std::lock_guard guard(lock_);
    if (registered_.contains(file)) return true;
    if (QFontDatabase::addApplicationFont(QString::fromStdString(file.string())) < 0) return false;
    // Recorded only once Qt has accepted the file, so a failed one is tried again on the next
    // call.
    registered_.insert(file);
    return true;
  }

  std::vector<FontFace> faces(const std::filesystem::path& file) const override {
    std::unique_ptr<FcFontSet, FontSetDeleter> set(FcFontSetCreate());
    if (!set) return {};
    // Index -1 asks for every face (and named instance) of the file.
    FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(file.c_str()), -1, nullptr, nullptr, set.get());
    std::vector<FontFace> result;
    for (int index = 0; index < set->nfont; ++index) {
      FontFace face{stringOf(set->fonts[index], FC_FAMILY), stringOf(set->fonts[index], FC_POSTSCRIPT_NAME)};
      // A face without a family is left out; a missing PostScript name just stays empty.
      if (!face.family.empty()) result.push_back(std::move(face));
    }
    return result;
  }

 private:
  std::mutex lock_;
  std::set<std::filesystem::path> registered_;
};

}  // namespace

FontManager& FontManager::system() {
  static SystemFontManager manager;
  return manager;
}

}  // namespace tolv::platform
