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
// traineddata of `languages` ("eng", "chi_sim+eng"). Throws
// std::runtime_error when the languages cannot be loaded.
class TesseractReader {
 public:
  explicit TesseractReader(const std::string& languages);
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
