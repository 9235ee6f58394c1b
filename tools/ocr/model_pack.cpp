/*
 * Packs the OCR models, their dictionary, the params JSON and the language names into one file.
 * WriteModelPack does the work on a ModelPackSources, which ChineseModelSources can fill. Params
 * and languages are checked before a model is read, and the output is touched last, so bad input
 * leaves an existing pack as it was. The first failure ends the run and is returned.
 */
#include "model_pack.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include <nlohmann/json.hpp>

#include "pack_writer.h"

namespace nuvesk::ocr::tools {
namespace {

// A name holds at most 63 bytes, so at least one NUL ends it within its record.
constexpr std::size_t kLanguageRecordSize = 64;

// An empty file counts as a failure, as does one that cannot be opened.
common::Result<std::string> ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return common::fail("cannot read " + path.string());
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (bytes.empty()) return common::fail(path.string() + " is empty");
  return bytes;
}

// Joins fixed-size records without separators: two names give 128 bytes, the second starting at
// byte 64.
common::Result<std::string> LanguageRecords(const std::vector<std::string>& languages) {
  if (languages.empty()) return common::fail("a model pack must serve at least one language");
  std::string records;
  for (const std::string& language : languages) {
    if (language.empty() || language.size() >= kLanguageRecordSize ||
        language.find('\0') != std::string::npos) {
      return common::fail("language name \"" + language + "\" must be 1 to 63 bytes without NUL");
    }
    std::string record(kLanguageRecordSize, '\0');
    // Overwrites as many bytes as it inserts, so the record stays 64 bytes long and NUL-padded.
    record.replace(0, language.size(), language);
    records += record;
  }
  return records;
}

}  // namespace

ModelPackSources ChineseModelSources(const std::filesystem::path& assets, const std::filesystem::path& params,
                                     std::vector<std::string> languages) {
  // Filled by position: the paths share one type, so a swapped pair would still compile.
  return ModelPackSources{assets / "ch_PP-OCRv4_det_infer.onnx",
                          assets / "ch_ppocr_mobile_v2.0_cls_infer.onnx",
                          assets / "ch_PP-OCRv4_rec_infer.onnx",
                          assets / "ppocr_keys_v1.txt",
                          params,
                          std::move(languages)};
}

common::Status WriteModelPack(const ModelPackSources& sources, const std::filesystem::path& pack_file) {
  common::Result<std::string> params = ReadWhole(sources.params);
  if (!params) return params.error();
  // With exceptions off, bad JSON comes back as a discarded value, tested next.
  const nlohmann::json parsed = nlohmann::json::parse(*params, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    return common::fail(sources.params.string() + " is not one JSON object");
  }
  common::Result<std::string> records = LanguageRecords(sources.languages);
  if (!records) return records.error();

  PackWriter writer("m");
  struct Member {
    const char* name;
    const std::filesystem::path* path;
  };
  const Member members[] = {{"det_onnx", &sources.detector},
                            {"cls_onnx", &sources.classifier},
                            {"rec_onnx", &sources.recognizer},
                            {"ocr_keys", &sources.dictionary}};
  if (common::Status added = writer.add("params", *params); !added) return added;
  for (const Member& member : members) {
    // Only an empty classifier path is skipped; a classifier path that is given but unreadable
    // still fails.
    if (member.path->empty() && std::string_view(member.name) == "cls_onnx") continue;
    common::Result<std::string> bytes = ReadWhole(*member.path);
    if (!bytes) return bytes.error();
    if (common::Status added = writer.add(member.name, *bytes); !added) return added;
  }
  if (common::Status added = writer.add("ability_details", *records); !added) return added;
  if (common::Status added = writer.add_digest_table(); !added) return added;

  // Appends to the file name, "m.dat" to "m.dat.partial", so the rename stays within one folder.
  std::filesystem::path temporary = pack_file;
  temporary += ".partial";
  if (common::Status written = writer.write(temporary); !written) {
    // A separate error code keeps the write's own failure as the one returned.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return written;
  }
  std::error_code error;
  std::filesystem::rename(temporary, pack_file, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return common::fail("cannot move the pack into place at " + pack_file.string());
  }
  return {};
}

}  // namespace nuvesk::ocr::tools
