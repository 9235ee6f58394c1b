#include "Platform/Documents/pdf_document.h"

#include <QPainter>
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
    case QPdfDocument::Error::DataNotYetAvailable:
    case QPdfDocument::Error::Unknown:
    case QPdfDocument::Error::None:
      break;
  }
  return "cannot read the document";
}

}  // namespace

std::optional<PdfDocument> PdfDocument::open(const std::filesystem::path& file, std::string* error,
                                             OpenFailure* failure) {
  auto document = std::make_unique<QPdfDocument>();
  const auto result = document->load(QString::fromStdString(file.string()));
  if (result != QPdfDocument::Error::None || document->status() != QPdfDocument::Status::Ready) {
    if (error != nullptr) *error = describe(result);
    if (failure != nullptr) {
      const bool locked = result == QPdfDocument::Error::IncorrectPassword ||
                          result == QPdfDocument::Error::UnsupportedSecurityScheme;
      *failure = locked ? OpenFailure::locked : OpenFailure::unreadable;
    }
    return std::nullopt;
  }
  return PdfDocument(std::move(document));
}

PdfDocument::PdfDocument(std::unique_ptr<QPdfDocument> document) : document_(std::move(document)) {}
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;
PdfDocument::~PdfDocument() = default;

int PdfDocument::pageCount() const { return document_->pageCount(); }

std::optional<PdfDocument::PageSize> PdfDocument::pageSize(int page) const {
  if (page < 0 || page >= pageCount()) return std::nullopt;
  const QSizeF size = document_->pagePointSize(page);
  return PageSize{size.width(), size.height()};
}

std::string PdfDocument::pageText(int page) const {
  if (page < 0 || page >= pageCount()) return {};
  return document_->getAllText(page).text().toStdString();
}

QImage PdfDocument::renderOnWhite(int page, QSize pixels) const {
  if (page < 0 || page >= pageCount() || pixels.isEmpty()) return {};
  // The renderer leaves what the page does not paint transparent.
  const QImage drawn = document_->render(page, pixels);
  if (drawn.isNull()) return {};
  QImage result(pixels, QImage::Format_RGB32);
  if (result.isNull()) return {};
  result.fill(Qt::white);
  QPainter painter(&result);
  painter.drawImage(0, 0, drawn);
  painter.end();
  return result;
}

}  // namespace tolv::platform
