#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QImage>
#include <QSize>

class QPdfDocument;

namespace tolv::platform {

// A PDF document opened for reading: its pages, their sizes and the text they
// carry. Use it on one thread.
class PdfDocument {
 public:
  struct PageSize {
    double width = 0;  // in points (1/72 inch)
    double height = 0;
    bool operator==(const PageSize&) const = default;
  };

  // Why a document did not open.
  enum class OpenFailure {
    unreadable,  // missing, no PDF, or damaged
    locked,      // encrypted and needs a password to open
  };

  // None, with the reason in `error` and its kind in `failure` when given,
  // when the file is missing, is no PDF, is damaged or needs a password.
  static std::optional<PdfDocument> open(const std::filesystem::path& file, std::string* error = nullptr,
                                         OpenFailure* failure = nullptr);

  PdfDocument(PdfDocument&&) noexcept;
  PdfDocument& operator=(PdfDocument&&) noexcept;
  ~PdfDocument();

  int pageCount() const;
  // None for an index outside 0 ..< pageCount.
  std::optional<PageSize> pageSize(int page) const;
  // The page's text as UTF-8; empty for a page without text or outside the document.
  std::string pageText(int page) const;
  // The page as it is displayed (its crop box, turned by its own rotation)
  // drawn to fill `pixels` on opaque white, in 8-bit RGB without alpha. A
  // null image for a page outside the document, an empty size or a bitmap
  // that cannot be made.
  QImage renderOnWhite(int page, QSize pixels) const;

 private:
  explicit PdfDocument(std::unique_ptr<QPdfDocument> document);

  std::unique_ptr<QPdfDocument> document_;
};

}  // namespace tolv::platform
