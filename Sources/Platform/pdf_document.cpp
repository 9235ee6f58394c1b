/*
 * Opens PDF files through QPdfDocument and answers questions about their pages. A document is
 * handed out only after it has loaded, so the page methods need no check of its state. They count
 * pages from 0.
 */
#include "Platform/pdf_document.h"

#include <QPdfDocument>
#include <QPdfSelection>
#include <QSizeF>

namespace tolv::platform {
namespace {

std::string describe(QPdfDocument::Error error) {
  switch (error) {
    case QPdfDocument::Error::FileNotFound:
      return "file not found";
    case QPdfDocument::Error::InvalidFileFormat:
      return "not a PDF document";
    case QPdfDocument::Error::IncorrectPassword:
      return "the document needs a password";
    case QPdfDocument::Error::UnsupportedSecurityScheme:
      return "unsupported security scheme";
    // None gets here too, when loading reports no error but the status is not Ready.
    case QPdfDocument::Error::DataNotYetAvailable:
    case QPdfDocument::Error::Unknown:
    case QPdfDocument::Error::None:
      break;
  }
  return "cannot read the document";
}

}  // namespace

std::optional<PdfDocument> PdfDocument::open(const std::filesystem::path& file, std::string* error) {
  auto document = std::make_unique<QPdfDocument>();
  const auto result = document->load(QString::fromStdString(file.string()));
  if (result != QPdfDocument::Error::None || document->status() != QPdfDocument::Status::Ready) {
    if (error != nullptr) *error = describe(result);
    return std::nullopt;
  }
  return PdfDocument(std::move(document));
}

PdfDocument::PdfDocument(std::unique_ptr<QPdfDocument> document) : document_(std::move(document)) {}
// Moving empties document_, so a moved-from object can only be assigned to or destroyed; the page
// methods would dereference null.
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;
PdfDocument::~PdfDocument() = default;

int PdfDocument::pageCount() const { return document_->pageCount(); }

std::optional<PdfDocument::PageSize> PdfDocument::pageSize(int page) const {
  // In a document of three pages, 0 to 2 pass and 3 gives none.
  if (page < 0 || page >= pageCount()) return std::nullopt;
  const QSizeF size = document_->pagePointSize(page);
  return PageSize{size.width(), size.height()};
}

std::string PdfDocument::pageText(int page) const {
  // An empty string also stands for a page without text, so callers cannot tell the two apart.
  if (page < 0 || page >= pageCount()) return {};
  return document_->getAllText(page).text().toStdString();
}

}  // namespace tolv::platform
