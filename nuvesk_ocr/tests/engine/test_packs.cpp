/*
 * Writes model packs to disk for the tests and opens engine sessions on them. WriteTestPack turns
 * a TestPack into entries, a digest table and a file, which DamageEntry may then alter; TestEngine
 * does this in a temporary folder and opens the result. The order of entries matters, because the
 * digest table covers only those added before it. Trouble while building a pack throws, whereas a
 * refused opening is kept as a code.
 */
#include "engine/test_packs.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "engine/nuvesk_kem_ocr.h"
#include "pack_writer.h"

namespace nuvesk::ocr::testing {
namespace {

void Check(const common::Status& status) {
  if (!status) throw std::runtime_error(status.error().message);
}

}  // namespace

const std::string& RealModel(const std::string& file) {
  // A std::map does not move its elements as it grows, so references returned earlier stay valid.
  static std::map<std::string, std::string> cache;
  auto found = cache.find(file);
  if (found == cache.end()) {
    std::ifstream in(std::string(NUVESK_OCR_MODELS_DIR) + "/" + file, std::ios::binary);
    if (!in) throw std::runtime_error("missing model " + file);
    found = cache.emplace(file, std::string(std::istreambuf_iterator<char>(in), {})).first;
  }
  return found->second;
}

TempFolder::TempFolder() {
  // mkdtemp replaces the X's in place, so it needs a writable string, which afterwards holds the
  // real folder name.
  std::string pattern = (std::filesystem::temp_directory_path() / "nuvesk-ocr-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // With an error_code remove_all does not throw on file errors; an exception leaving a destructor
  // would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WriteTestPack(const std::filesystem::path& folder, const std::string& prefix, const TestPack& pack) {
  const auto Model = [&](const std::string& file) -> std::string {
    return pack.real_models ? RealModel(file) : "no model: " + file;
  };
  PackWriter writer("m");
  if (pack.params) Check(writer.add("params", *pack.params));
  if (pack.detector) Check(writer.add("det_onnx", Model("ch_PP-OCRv4_det_infer.onnx")));
  if (pack.classifier && !pack.classifier_without_digest) {
    Check(writer.add("cls_onnx", Model("ch_ppocr_mobile_v2.0_cls_infer.onnx")));
  }
  if (pack.recognizer)
    Check(writer.add("rec_onnx", pack.empty_recognizer ? "" : Model(pack.recognizer_file)));
  if (pack.dictionary) {
    Check(writer.add("ocr_keys",
                     pack.dictionary_text.empty() ? RealModel("ppocr_keys_v1.txt") : pack.dictionary_text));
  }
  if (pack.languages) {
    std::string records;
    for (const std::string& language : *pack.languages) {
      // Records have a fixed size of 64 bytes: "chs" is followed by 61 zero bytes. A longer name
      // would stretch its record and shift those after it.
      std::string record(64, '\0');
      record.replace(0, language.size(), language);
      records += record;
    }
    Check(writer.add("ability_details", records));
  }
  Check(writer.add_digest_table());
  if (pack.classifier && pack.classifier_without_digest) {
    Check(writer.add("cls_onnx", Model("ch_ppocr_mobile_v2.0_cls_infer.onnx")));
  }
  Check(writer.write(folder / (prefix + "m.dat")));
  if (!pack.damaged_entry.empty()) DamageEntry(folder / (prefix + "m.dat"), pack.damaged_entry);
}

void DamageEntry(const std::filesystem::path& pack_file, const std::string& name) {
  std::fstream file(pack_file, std::ios::in | std::ios::out | std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(file), {});
  // Reads a little-endian 32-bit number whatever the host's byte order; at() throws if the file is
  // too short.
  const auto Word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value |= std::uint32_t{static_cast<unsigned char>(bytes.at(at + i))} << (8 * i);
    return value;
  };
  const std::uint32_t count = Word(4);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Entry headers start at byte 524 and take 140 bytes each, so entry 2 is at 804. Within a
    // header the size is at 0, the data offset at 8 and the name at 12.
    const std::size_t header = 524 + 140 * std::size_t{i};
    if (std::string(bytes.c_str() + header + 12) != name) continue;
    // One byte up and the next one down: the pack's byte sum stays right.
    const std::size_t at = Word(header + 8) + Word(header) / 2;
    auto* body = reinterpret_cast<unsigned char*>(bytes.data());
    // Bytes 10 and 20 become 11 and 19. For 255 and 7 the step goes the other way, to 254 and 8,
    // since raising 255 would wrap to 0.
    const bool up = body[at] < 255 && body[at + 1] > 0;
    body[at] = static_cast<unsigned char>(up ? body[at] + 1 : body[at] - 1);
    body[at + 1] = static_cast<unsigned char>(up ? body[at + 1] - 1 : body[at + 1] + 1);
    // An fstream needs a seek between reading and writing; from position 0 the write replaces the
    // old bytes in place.
    file.seekp(0);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot damage " + pack_file.string());
    return;
  }
  throw std::runtime_error("no entry " + name + " to damage");
}

TestEngine::TestEngine(const TestPack& pack, const char* language, int max_side_len) {
  WriteTestPack(folder_.path(), "", pack);
  // The code is stored and not checked, so tests can also open packs that are meant to be refused.
  code_ = kem_ocr_init_by_dir(language, folder_.path().c_str(), nullptr, 0, 0, max_side_len, &handle_);
}

TestEngine::~TestEngine() {
  // After a refused opening there is nothing to close. folder_ is destroyed after this body, so
  // the session is closed before its pack is deleted.
  if (handle_ != nullptr) kem_ocr_uninit(&handle_);
}

}  // namespace nuvesk::ocr::testing
