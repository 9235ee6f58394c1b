#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include <QImage>

#include "TolvCore/Base/result.h"
#include "TolvType/Ocr/batch_ocr_page.h"

namespace tolv::app {

// The files of a batch recognition job: importing chosen images and PDF
// documents into the job's private folder as page records, and drawing a
// page at a bounded size, as a bitmap or as the JPEG that recognition takes.
// Stateless; any thread.
class BatchOcrDocuments {
 public:
  BatchOcrDocuments() = delete;

  // Why a document function failed.
  struct Failure {
    enum class Kind {
      unreadable,    // `name`: the file (import) or the page title (drawing)
      encrypted,     // `name`: a PDF that needs a password
      tooManyPages,  // the job would hold more pages than allowed
      cancelled,     // the caller stopped the import
      fileSystem,    // `detail`: the system's reason
    };

    static Failure unreadable(std::string name) { return {Kind::unreadable, std::move(name), {}}; }
    static Failure encrypted(std::string name) { return {Kind::encrypted, std::move(name), {}}; }
    static Failure tooManyPages() { return {Kind::tooManyPages, {}, {}}; }
    static Failure cancelled() { return {Kind::cancelled, {}, {}}; }
    static Failure fileSystem(std::error_code code) { return {Kind::fileSystem, {}, code.message()}; }

    // What the user is shown: "batchOcr.fileError" for an unreadable file,
    // "batchOcr.encrypted" for a password-protected one,
    // "batchOcr.unitsRange" for too many pages, the system's reason for a
    // file-system failure.
    std::string description() const;

    Kind kind;
    std::string name;
    std::string detail;

    bool operator==(const Failure&) const = default;
  };

  // Asked before each file, before each chunk copied and after the last file.
  using CancellationTest = std::function<bool()>;

  static constexpr int kRecognitionMaxDimension = 2400;
  // PDF pages are drawn at 200 dots per inch at most.
  static constexpr double kMaxPdfScale = 200.0 / 72.0;

  // Makes the job folder with its parents and leaves the folder itself
  // private (mode 0700); refuses a symbolic link or a folder of another user.
  static core::Result<void, Failure> makeJobFolder(const std::filesystem::path& directory);

  // Copies each file, in order, into `directory` (made with its parents; the
  // folder itself private, mode 0700) as a fresh lower-case UUID with the
  // file's own extension (mode 0600), hashing it on the way, and makes one
  // pending, included record per page: every page of a file whose extension
  // is "pdf" in any case, one record for any other file, which must be an
  // image. Fails as a whole, removing every copy this call made: a file
  // that is no regular file or cannot be read as what it claims is
  // unreadable, a PDF that needs a password encrypted, more than
  // `remaining` pages in all tooManyPages.
  static core::Result<std::vector<BatchOcrPage>, Failure> importFiles(
      const std::vector<std::filesystem::path>& files, const std::filesystem::path& directory,
      long long remaining, const CancellationTest& isCancelled = {});

  // The page as a bitmap whose longer side is at most `maxDimension` pixels:
  // a PDF page on white, without alpha, at 200/72 pixels per point at most;
  // an image turned upright by its orientation, never enlarged. Unreadable
  // with the page's title otherwise.
  static core::Result<QImage, Failure> image(const BatchOcrPage& page, int maxDimension);

  // The page drawn at kRecognitionMaxDimension as a JPEG of quality 90, what
  // is transparent shown on white.
  static core::Result<std::string, Failure> jpeg(const BatchOcrPage& page);
};

}  // namespace tolv::app
