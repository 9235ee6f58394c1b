#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tesseract {
class TessBaseAPI;
}

namespace nuvesk::ocr::bench {

// Tesseract 5 through its C++ API, with the LSTM engine and the Debian
// traineddata of `languages` ("eng", "chi_sim"), finding the page's layout by
// itself (page segmentation mode 3) or, with `detect_orientation`, also how
// the page is turned first (mode 1, with the "osd" traineddata). Throws
// std::runtime_error when the languages cannot be loaded.
class TesseractReader {
 public:
  TesseractReader(const std::string& languages, bool detect_orientation);
  ~TesseractReader();
  TesseractReader(const TesseractReader&) = delete;
  TesseractReader& operator=(const TesseractReader&) = delete;

  // The text of one encoded image (decoding included); empty when the image
  // cannot be decoded.
  std::string Read(std::span<const std::uint8_t> encoded_image);

 private:
  std::unique_ptr<tesseract::TessBaseAPI> api_;
};

}  // namespace nuvesk::ocr::bench
