/*
 * Copies font files from the bundle's folder into the user's fonts folder and has the new copies
 * registered. An installation lists the shipped files, asks if told to, then skips, copies or
 * fails each file on its own, so one bad font does not stop the rest. Only files copied in that
 * run go to the registrar, after the last copy. The Result gathers the outcome by file name, and
 * its message turns that into one line of text.
 */
#include "TolvType/Fonts/font_installer.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "Platform/Bundle/bundle.h"
#include "Platform/Files/file_descriptor.h"
#include "Platform/Files/file_reading.h"
#include "Platform/Files/file_writing.h"
#include "Platform/Files/folders.h"
#include "Platform/Fonts/user_font_registrar.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Kit/ZaRI/font_provider.h"

namespace tolv::app::FontInstaller {
namespace {

using core::L10n;

// Anything under that name, a dangling link included, counts as there.
bool entryExists(const std::filesystem::path& path) {
  // Only a definite not_found means the name is free. If the status cannot be read for another
  // reason, the entry counts as there and the installer leaves it alone.
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (const auto& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

enum class CopyOutcome { copied, present, failed };

// Copies `source` to `destination` without ever replacing what is there: the
// bytes go to a new private file beside it, which is then renamed into place
// only if the name is still free. `reason` takes the system's description of
// a failure.
CopyOutcome copyWithoutReplacing(const std::filesystem::path& source,
                                 const std::filesystem::path& destination, std::string& reason) {
  // Cleared first so that a number left by an earlier call is not reported as the reason. When the
  // read fails and errno is still 0, EIO stands in for it.
  errno = 0;
  const auto bytes = platform::readFile(source);
  if (!bytes) {
    std::error_code ignored;
    reason = std::strerror(std::filesystem::is_directory(source, ignored) ? EISDIR
                           : errno != 0                                   ? errno
                                                                          : EIO);
    return CopyOutcome::failed;
  }
  // For "a.ttf" the pattern is ".a.ttf.XXXXXX" in the destination's own folder, because a rename
  // cannot cross file systems. mkostemp writes the real name into the string, so from then on
  // `pattern` is the path to rename or unlink.
  std::string pattern =
      (destination.parent_path() / ("." + destination.filename().string() + ".XXXXXX")).string();
  platform::FileDescriptor file(mkostemp(pattern.data(), O_CLOEXEC));
  if (!file) {
    reason = std::strerror(errno);
    return CopyOutcome::failed;
  }
  // Every failure after the temporary file exists must go through here or unlink it itself, or the
  // file stays in the fonts folder. The reason is taken before unlink, which may change errno.
  const auto fail = [&](int error) {
    reason = std::strerror(error);
    unlink(pattern.c_str());
    return CopyOutcome::failed;
  };
  // Fonts are read by every program of the user.
  if (fchmod(file.get(), 0644) != 0 || !platform::writeAll(file.get(), *bytes) || fsync(file.get()) != 0) {
    return fail(errno);
  }
  // The kernel checks and renames in one step. EEXIST means that another program took the name
  // after the caller's own check, which is reported as present, not as a failure.
  if (renameat2(AT_FDCWD, pattern.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EEXIST) return fail(errno);
    unlink(pattern.c_str());
    return CopyOutcome::present;
  }
  return CopyOutcome::copied;
}

ConfirmQuestion confirmationFor(const std::vector<std::filesystem::path>& fonts) {
  std::string message = L10n::t("lang.bundledFonts.tip") + "\n";
  for (const auto& font : fonts) message += "\n· " + font.filename().string();
  return {.title = L10n::t("lang.bundledFonts"),
          .message = message,
          .confirm = L10n::t("common.install"),
          .cancel = L10n::t("common.cancel"),
          .field = std::nullopt};
}

}  // namespace

// Cancelling outweighs everything else. Otherwise the installed names, the count of those present
// and one item per failure follow in that order, and a result with none of them gets the "none"
// text.
std::string Result::message() const {
  if (cancelled) return L10n::t("common.cancelled");
  std::vector<std::string> lines;
  if (!installed.empty()) {
    lines.push_back(L10n::t("font.result.installed", std::to_string(installed.size())) + ": " +
                    joined(installed, ", "));
  }
  if (!alreadyPresent.empty())
    lines.push_back(L10n::t("font.result.present", std::to_string(alreadyPresent.size())));
  for (const auto& [name, reason] : failed) lines.push_back(L10n::t("font.result.failedItem", name, reason));
  if (lines.empty()) return L10n::t("font.result.none");
  return joined(lines, "; ");
}

std::filesystem::path userFontsDirectory() { return platform::Folders::userFonts(); }

std::vector<std::filesystem::path> bundledFontURLs(const platform::Bundle& bundle) {
  std::vector<std::filesystem::path> fonts;
  std::error_code error;
  for (std::filesystem::directory_iterator it(bundle.resource("Fonts"), error), end; !error && it != end;
       it.increment(error)) {
    if (FontProvider::isFontFile(it->path())) fonts.push_back(it->path());
  }
  // An error halfway through drops the fonts already found, so callers get the complete list or an
  // empty one.
  if (error) return {};
  // Directory order is unspecified; sorting keeps the question, the copying and the summary in the
  // same order on each run.
  std::ranges::sort(
      fonts, [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
  return fonts;
}

std::vector<std::string> installedNames(const platform::Bundle& bundle) {
  std::vector<std::string> names;
  const auto folder = userFontsDirectory();
  for (const auto& font : bundledFontURLs(bundle)) {
    if (entryExists(folder / font.filename())) names.push_back(font.filename().string());
  }
  return names;
}

Result installBundledFonts(bool askUser, const platform::Bundle& bundle, const Services& services) {
  Result result;
  const auto fonts = bundledFontURLs(bundle);
  if (fonts.empty()) return result;
  // A missing confirm callback counts as a refusal: with `askUser` set, nothing is copied unless
  // someone has said yes.
  if (askUser && !(services.confirm && services.confirm(confirmationFor(fonts)))) {
    result.cancelled = true;
    return result;
  }

  const auto folder = userFontsDirectory();
  std::error_code ignored;  // each copy then fails with its own reason
  std::filesystem::create_directories(folder, ignored);
  std::vector<std::filesystem::path> copies;
  for (const auto& font : fonts) {
    const std::string name = font.filename().string();
    const auto destination = folder / name;
    // Spares reading and writing a font whose name is taken. The guarantee against replacing a
    // file comes from the rename, not from this check.
    if (entryExists(destination)) {
      result.alreadyPresent.push_back(name);
      continue;
    }
    std::string reason;
    switch (copyWithoutReplacing(font, destination, reason)) {
      case CopyOutcome::copied:
        result.installed.push_back(name);
        copies.push_back(destination);
        break;
      case CopyOutcome::present:
        result.alreadyPresent.push_back(name);
        break;
      case CopyOutcome::failed:
        result.failed.emplace_back(name, reason);
        break;
    }
  }

  // The copies stay in place if registration fails or times out, so such a run lists them under
  // `installed` and adds one entry to `failed` titled for the registration.
  if (!copies.empty()) {
    const auto outcome = services.registrar.registerFonts(copies, services.registrationWait);
    if (!outcome.finished) {
      result.failed.emplace_back(L10n::t("font.register.title"), L10n::t("font.register.timeout"));
    } else if (!outcome.errors.empty()) {
      std::vector<std::string> descriptions;
      for (const auto& error : outcome.errors) {
        descriptions.push_back(error.empty() ? L10n::t("common.unknownError") : error);
      }
      result.failed.emplace_back(L10n::t("font.register.title"), joined(descriptions, "; "));
    }
  }
  // Set even if copies or the registration failed. The two early returns above, for no fonts and
  // for a refusal, leave the setting as it was.
  services.settings.set(core::ImeSettings::Key::fontInstallPrompted, true);
  return result;
}

}  // namespace tolv::app::FontInstaller
