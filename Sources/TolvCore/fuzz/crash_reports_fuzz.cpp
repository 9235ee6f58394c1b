// Fuzz target of the crash queue's reading and upload. The first byte names
// the queued file (a report of the process, one of the signal handler, or a
// file that is no report); the input then holds the file, a NUL and the
// service's reply. A report is sent as it was queued (a signal report with
// the file's time) exactly when it is a JSON object with a text summary, an
// unreadable one is deleted unsent, and a sent one is deleted exactly when
// the reply accepts it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Foundation/crash_log.h"
#include "TolvCore/Foundation/crash_upload_client.h"
#include "TolvCore/Settings/ime_settings.h"
#include "fuzz_support.h"

namespace {

using namespace tolv::core;
using nlohmann::json;
using tolv::fuzz::scratch;
namespace fs = std::filesystem;

class RecordingClient : public CrashUploadClient {
 public:
  void post(std::string_view, json body, bool, Completion completion) override {
    posts.push_back({std::move(body), std::move(completion)});
  }
  struct Post {
    json body;
    Completion completion;
  };
  std::vector<Post> posts;
};

const ImeSettings& settings() {
  static const auto instance = std::make_shared<ImeSettings>(
      tolv::platform::UserDefaults::atFile(scratch().path() / "settings.ini"), false);
  return *instance;
}

bool accepts_one(const std::optional<json>& reply) {
  if (!reply || !reply->is_object() || !reply->contains("accepted")) return false;
  const json& accepted = (*reply)["accepted"];
  return accepted.is_number() && accepted.get<double>() == 1.0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input = tolv::fuzz::text_of(data + 1, size - 1);
  const std::string_view text = input.substr(0, input.find('\0'));
  const std::string_view reply_text = text.size() < input.size() ? input.substr(text.size() + 1) : "";
  const char* const names[] = {"crash-0A1B.json", "sig-1700000000-42.json", "notes.txt"};
  const std::string name = names[data[0] % 3];

  const fs::path root = scratch().path() / "logs";
  fs::remove_all(root);
  const auto log = CrashLog::make(root);
  fs::create_directories(log->queueURL());
  const fs::path file = scratch().write("logs/crash_queue/" + name, text);

  const json parsed = json::parse(text, nullptr, false);
  const bool readable = name.ends_with(".json") && parsed.is_object() && parsed.contains("summary") &&
                        parsed["summary"].is_string();
  RecordingClient client;
  long received = -1;
  log->flushToServer(client, settings(), [&](std::size_t accepted) { received = static_cast<long>(accepted); });
  if (!readable) {
    FUZZ_REQUIRE(client.posts.empty() && received == 0);
    FUZZ_REQUIRE(fs::exists(file) == !name.ends_with(".json"));
    return 0;
  }
  FUZZ_REQUIRE(client.posts.size() == 1 && received == -1);
  const json& reports = client.posts[0].body["reports"];
  FUZZ_REQUIRE(reports.size() == 1);
  json expected = parsed;
  if (parsed.contains("kind") && parsed["kind"] == "signal") expected["occurredAt"] = reports[0]["occurredAt"];
  FUZZ_REQUIRE(reports[0] == expected);

  const json reply = json::parse(reply_text, nullptr, false);
  const std::optional<json> answer = reply.is_discarded() ? std::nullopt : std::optional<json>(reply);
  client.posts[0].completion(answer);
  FUZZ_REQUIRE(received == (accepts_one(answer) ? 1 : 0));
  FUZZ_REQUIRE(fs::exists(file) == !accepts_one(answer));
  return 0;
}
