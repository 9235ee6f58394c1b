/*
 * Copies picked files into a private job folder, lists their pages, and later renders a page as an
 * image or JPEG. The import works file by file: it creates the copy, fills and hashes it, counts
 * pages from that copy and appends one record per page; if any file fails, the copies are dropped
 * and no records are returned. The later calls read the copy named in the record, so its path,
 * index and PDF flag must stay together.
 */
#include "TolvType/Ocr/batch_ocr_documents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <utility>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include "Platform/Documents/pdf_document.h"
#include "Platform/Files/file_descriptor.h"
#include "Platform/Files/file_writing.h"
#include "Platform/Files/folders.h"
#include "TolvCore/Base/ascii_case.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Foundation/sha256_hasher.h"

namespace tolv::app {
namespace {

namespace fs = std::filesystem;
using Failure = BatchOcrDocuments::Failure;
using platform::FileDescriptor;

constexpr std::size_t kCopyChunk = 1'048'576;
constexpr int kJpegQuality = 90;

// Reads errno, so it has to be called right after the failed call, before anything else can change
// it.
std::error_code lastError() { return {errno, std::generic_category()}; }

// The extension without its dot, as it is written; empty for none.
std::string extensionOf(const fs::path& file) {
  std::string extension = file.extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  return extension;
}

// Removes the copies of a failed import; a failure to remove is ignored.
class CopiesOfCall {
 public:
  // Runs on every return from importFiles once the list exists; after keep the list is empty and
  // nothing is deleted.
  ~CopiesOfCall() {
    for (const auto& copy : copies_) {
      std::error_code ignored;
      fs::remove(copy, ignored);
    }
  }
  void add(fs::path copy) { copies_.push_back(std::move(copy)); }
  void keep() { copies_.clear(); }

 private:
  std::vector<fs::path> copies_;
};

// Copies `source` into the empty `copy` chunk by chunk and returns the
// digest of what was copied.
core::Result<std::string, Failure> copyHashing(const fs::path& source, const std::string& name,
                                               const FileDescriptor& copy,
                                               const BatchOcrDocuments::CancellationTest& isCancelled) {
  // Not blocking, and only a regular file: a FIFO would wait for a writer
  // and stall every later task of the caller's queue.
  FileDescriptor input(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!input) return Failure::fileSystem(lastError());
  // Checked on the open descriptor rather than the path, so the file tested is the file that is
  // read.
  struct stat info {};
  if (::fstat(input.get(), &info) != 0) return Failure::fileSystem(lastError());
  if (!S_ISREG(info.st_mode)) return Failure::unreadable(name);

  core::Sha256Hasher hasher;
  std::string chunk(kCopyChunk, '\0');
  for (;;) {
    const auto count = ::read(input.get(), chunk.data(), chunk.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return Failure::fileSystem(lastError());
    if (count == 0) break;
    // Asked once per chunk, so cancelling takes effect in the middle of a large file.
    if (isCancelled && isCancelled()) return Failure::cancelled();
    const std::string_view bytes(chunk.data(), static_cast<std::size_t>(count));
    hasher.update(bytes);
    if (!platform::writeAll(copy.get(), bytes)) return Failure::fileSystem(lastError());
  }
  // Flushes the copy to storage before the digest is handed out, and catches write errors that
  // surface only then.
  if (::fsync(copy.get()) != 0) return Failure::fileSystem(lastError());
  return hasher.finishHex();
}

// How many pages the copy holds, and whether they are PDF pages.
core::Result<std::pair<int, bool>, Failure> pagesOf(const fs::path& copy, const std::string& extension,
                                                    const std::string& name) {
  // The extension alone picks the reader, whatever its case; a PDF under another extension is
  // tried as a picture.
  if (core::asciiLowercased(extension) == "pdf") {
    platform::PdfDocument::OpenFailure failure{};
    const auto document = platform::PdfDocument::open(copy, nullptr, &failure);
    if (!document) {
      return failure == platform::PdfDocument::OpenFailure::locked ? Failure::encrypted(name)
                                                                   : Failure::unreadable(name);
    }
    if (document->pageCount() < 1) return Failure::unreadable(name);
    return std::pair{document->pageCount(), true};
  }
  QImageReader reader(QString::fromStdString(copy.string()));
  if (!reader.canRead()) return Failure::unreadable(name);
  // A picture counts as one page, even if its format holds several frames.
  return std::pair{1, false};
}

int pixelsFor(double points, double scale, int maxDimension) {
  // Rounds up and then clamps: 0.3 becomes 1, so a very narrow page keeps at least one pixel per
  // side, and a result a hair above the limit falls back to it.
  const double pixels = std::ceil(points * scale);
  return static_cast<int>(std::clamp(pixels, 1.0, static_cast<double>(maxDimension)));
}

core::Result<QImage, Failure> pdfPageImage(const BatchOcrPage& page, int maxDimension) {
  const auto unreadable = Failure::unreadable(page.title());
  const auto document = platform::PdfDocument::open(page.source);
  if (!document) return unreadable;
  // Qt PDF measures the page as displayed: its crop box, turned by its
  // rotation.
  const auto size = document->pageSize(page.index);
  // Written as a negated comparison so that a NaN size is refused too.
  if (!size || !(size->width > 0) || !(size->height > 0)) return unreadable;
  // Fits the longer side to the limit without passing the largest scale. For a page of 612 by 792
  // and a limit of 2000 the scale is about 2.525, if the cap allows it, which gives 1546 by 2000
  // pixels.
  const double scale =
      std::min(maxDimension / std::max(size->width, size->height), BatchOcrDocuments::kMaxPdfScale);
  const QSize pixels(pixelsFor(size->width, scale, maxDimension),
                     pixelsFor(size->height, scale, maxDimension));
  QImage image = document->renderOnWhite(page.index, pixels);
  if (image.isNull()) return unreadable;
  return image;
}

core::Result<QImage, Failure> pictureImage(const BatchOcrPage& page, int maxDimension) {
  QImageReader reader(QString::fromStdString(page.source.string()));
  // Applies the orientation stored in the file, so the size test below sees the sides as they are
  // displayed.
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  if (image.isNull()) return Failure::unreadable(page.title());
  // Pictures are only ever reduced: with a limit of 2000, 4000 by 3000 becomes 2000 by 1500, while
  // 800 by 600 stays as it is.
  if (std::max(image.width(), image.height()) <= maxDimension) return image;
  QImage scaled = image.scaled(maxDimension, maxDimension, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  if (scaled.isNull()) return Failure::unreadable(page.title());
  return scaled;
}

// JPEG has no alpha: what is transparent would come out black, and dark
// text on a transparent background would vanish.
QImage onWhite(const QImage& image) {
  if (!image.hasAlphaChannel()) return image;
  QImage flat(image.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  QPainter painter(&flat);
  painter.drawImage(0, 0, image);
  painter.end();
  return flat;
}

}  // namespace

std::string BatchOcrDocuments::Failure::description() const {
  switch (kind) {
    case Kind::unreadable:
      return core::L10n::t("batchOcr.fileError");
    case Kind::encrypted:
      return core::L10n::t("batchOcr.encrypted");
    case Kind::tooManyPages:
      return core::L10n::t("batchOcr.unitsRange");
    case Kind::cancelled:
      return core::L10n::t("common.cancelled");
    case Kind::fileSystem:
      break;
  }
  return detail;
}

core::Result<void, Failure> BatchOcrDocuments::makeJobFolder(const fs::path& directory) {
  std::error_code code;
  if (directory.has_parent_path()) fs::create_directories(directory.parent_path(), code);
  if (code) return Failure::fileSystem(code);
  std::string reason;
  if (!platform::Folders::makePrivateFolder(directory, &reason))
    return Failure{Failure::Kind::fileSystem, {}, reason};
  return {};
}

core::Result<std::vector<BatchOcrPage>, Failure> BatchOcrDocuments::importFiles(
    const std::vector<fs::path>& files, const fs::path& directory, long long remaining,
    const CancellationTest& isCancelled) {
  TOLV_TRY(makeJobFolder(directory));
  const auto cancelled = [&] { return isCancelled && isCancelled(); };

  std::vector<BatchOcrPage> records;
  CopiesOfCall copies;
  for (const auto& source : files) {
    if (cancelled()) return Failure::cancelled();
    const std::string name = source.filename().string();
    const std::string extension = extensionOf(source);
    const fs::path copyPath =
        directory / (BatchOcrPage::newId() + (extension.empty() ? "" : "." + extension));

    // Exclusive creation refuses a name that already exists, so a copy never overwrites a file,
    // and the mode gives access to the owner alone.
    FileDescriptor copy(::open(copyPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!copy) return Failure::unreadable(name);
    // Registered only once this call has created the file, and before the copying that may fail,
    // so cleanup removes just its own files.
    copies.add(copyPath);
    TOLV_TRY_ASSIGN(digest, copyHashing(source, name, copy, isCancelled));
    (void)copy.close();

    TOLV_TRY_ASSIGN(pages, pagesOf(copyPath, extension, name));
    const auto [count, isPDF] = pages;
    // The budget covers all files of the call together: with 10 remaining and 7 recorded, a file
    // of 3 pages fits and one of 4 fails the whole import.
    if (remaining < static_cast<long long>(records.size()) + count) return Failure::tooManyPages();
    for (int index = 0; index < count; ++index) {
      BatchOcrPage page;
      page.id = BatchOcrPage::newId();
      page.source = copyPath;
      page.filename = name;
      page.fileSha256 = digest;
      page.index = index;
      page.isPDF = isPDF;
      page.requestId = BatchOcrPage::newId();
      records.push_back(std::move(page));
    }
  }
  if (cancelled()) return Failure::cancelled();
  // Has to follow the last possible failure; from here on the copies outlive the call.
  copies.keep();
  return records;
}

core::Result<QImage, Failure> BatchOcrDocuments::image(const BatchOcrPage& page, int maxDimension) {
  // A limit below 1 would break the scaling and the clamp, whose upper bound must not fall under
  // its lower one.
  maxDimension = std::max(maxDimension, 1);
  return page.isPDF ? pdfPageImage(page, maxDimension) : pictureImage(page, maxDimension);
}

core::Result<std::string, Failure> BatchOcrDocuments::jpeg(const BatchOcrPage& page) {
  TOLV_TRY_ASSIGN(drawn, image(page, kRecognitionMaxDimension));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(kJpegQuality);
  if (!buffer.open(QIODevice::WriteOnly) || !writer.write(onWhite(drawn)))
    return Failure::unreadable(page.title());
  return bytes.toStdString();
}

}  // namespace tolv::app
