#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nuvesk::ocr {
class NuveskOcrSessionInfo;
}

namespace nuvesk::ocr::testing {

// What a test model pack holds. The models are the real ones from npm.
struct TestPack {
  std::optional<std::string> params = std::string("{}");
  bool detector = true;
  bool classifier = true;
  bool recognizer = true;
  bool dictionary = true;
  // The classifier is added after the digest table, so it has no digest.
  bool classifier_without_digest = false;
  // The dictionary entry's text; empty: the real dictionary.
  std::string dictionary_text = {};
  // The npm model file that goes into the recogniser entry.
  std::string recognizer_file = "ch_PP-OCRv4_rec_infer.onnx";
  // The recogniser entry is present but empty.
  bool empty_recognizer = false;
  // Bytes that are no model stand in for the models, for packs refused
  // before (or when) the models load.
  bool real_models = true;
  std::optional<std::vector<std::string>> languages = std::vector<std::string>{"chs"};
  // An entry whose bytes are changed after the digest table was made, with
  // the pack's byte sum kept right.
  std::string damaged_entry = {};
};

// The bytes of a file of the npm models folder (read once).
const std::string& RealModel(const std::string& file);

// A private folder for one test, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes folder/<prefix>m.dat; throws when it cannot.
void WriteTestPack(const std::filesystem::path& folder, const std::string& prefix, const TestPack& pack);

// Changes two bytes of the pack entry `name` so that it no longer matches
// its digest while the pack's byte sum still does; throws when it cannot.
void DamageEntry(const std::filesystem::path& pack_file, const std::string& name);

// An engine session opened on a pack written from `pack` in a folder of its
// own; code() tells how the opening went.
class TestEngine {
 public:
  explicit TestEngine(const TestPack& pack, const char* language = "chs", int max_side_len = -1);
  ~TestEngine();
  TestEngine(const TestEngine&) = delete;
  TestEngine& operator=(const TestEngine&) = delete;

  int code() const { return code_; }
  void* handle() const { return handle_; }
  NuveskOcrSessionInfo* session() const { return static_cast<NuveskOcrSessionInfo*>(handle_); }

 private:
  TempFolder folder_;
  void* handle_ = nullptr;
  int code_;
};

}  // namespace nuvesk::ocr::testing
