/*
 * Turns encoded images into text with one Tesseract engine, loaded in the constructor and reused
 * by each Read. Read decodes the bytes with Leptonica, recognizes the page and clears it before
 * returning.
 */
#include "tesseract_reader.h"

#include <stdexcept>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

namespace nuvesk::ocr::bench {
namespace {

struct PixDeleter {
  // pixDestroy takes the pointer's address to null it, which here changes only the by-value
  // parameter.
  void operator()(Pix* pix) const { pixDestroy(&pix); }
};

}  // namespace

TesseractReader::TesseractReader(const std::string& languages, bool detect_orientation)
    : api_(std::make_unique<tesseract::TessBaseAPI>()) {
  if (api_->Init(nullptr, languages.c_str(), tesseract::OEM_LSTM_ONLY) != 0) {
    throw std::runtime_error("Tesseract cannot load " + languages);
  }
  // Keeps Tesseract's own notes ("Estimating resolution ...") off the table.
  api_->SetVariable("debug_file", "/dev/null");
  api_->SetPageSegMode(detect_orientation ? tesseract::PSM_AUTO_OSD : tesseract::PSM_AUTO);
}

TesseractReader::~TesseractReader() { api_->End(); }

std::string TesseractReader::Read(std::span<const std::uint8_t> encoded_image) {
  const std::unique_ptr<Pix, PixDeleter> pix(pixReadMem(encoded_image.data(), encoded_image.size()));
  if (pix == nullptr) return {};
  api_->SetImage(pix.get());
  // GetUTF8Text hands over a new[] array, so the text outlives Clear() and needs the char[] form
  // of unique_ptr.
  const std::unique_ptr<char[]> text(api_->GetUTF8Text());
  api_->Clear();
  return text == nullptr ? std::string() : std::string(text.get());
}

}  // namespace nuvesk::ocr::bench
