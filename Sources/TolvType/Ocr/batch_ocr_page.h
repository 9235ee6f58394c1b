#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "TolvCore/Base/result.h"

namespace tolv::app {

// One page of a batch recognition job: an image file, or one page of a PDF
// document, copied into the job's folder, with where its recognition stands.
// A plain value, identified by `id`; its JSON form is one object with every
// field (see toJson), the job file keeps a list of them.
struct BatchOcrPage {
  // Where the page's recognition stands.
  struct State {
    enum class Kind { pending, recognizing, succeeded, failed };

    static State pending() { return {Kind::pending, {}}; }
    static State recognizing() { return {Kind::recognizing, {}}; }
    static State succeeded() { return {Kind::succeeded, {}}; }
    // The last attempt failed; `message` is what the user is shown.
    static State failed(std::string message) { return {Kind::failed, std::move(message)}; }

    Kind kind = Kind::pending;
    std::string message;  // empty but for `failed`

    bool operator==(const State&) const = default;
  };

  std::string id;                // lower-case UUID, unique in the job
  std::filesystem::path source;  // the copy in the job folder
  std::string filename;          // the chosen file's own name
  std::string fileSha256;        // of the file's bytes, 64 lower-case hex digits
  int index = 0;                 // 0-based page of a PDF; 0 for an image
  bool isPDF = false;
  std::string requestId;                    // lower-case UUID of the current recognition request
  std::optional<std::int64_t> completedAt;  // seconds since 1970 (UTC) of the last success
  bool included = true;
  State state;
  std::string text;  // the recognised text

  // A new lower-case UUID text (8-4-4-4-12 hex digits).
  static std::string newId();

  // The name shown: "report.pdf · 3" for the third page of a PDF, the file
  // name alone for an image.
  std::string title() const;

  // {"completedAt" (only when there is one), "fileSha256", "filename", "id",
  // "included", "index", "isPDF", "requestId", "source" (a file URL),
  // "state", "text"}; the state is {"pending":{}}, {"recognizing":{}},
  // {"succeeded":{}} or {"failed":{"_0":message}}.
  nlohmann::json toJson() const;
  // A record needs every field but "completedAt" (null counts as missing),
  // each of its type; the reason otherwise.
  static core::Result<BatchOcrPage, std::string> fromJson(const nlohmann::json& json);

  bool operator==(const BatchOcrPage&) const = default;
};

}  // namespace tolv::app
