/*
 * Makes page titles and ids and converts a page record to JSON and back. The helpers work in
 * pairs, fileUrl() with localFile() and stateJson() with stateFrom(), so a change to one needs its
 * counterpart. Reading is strict: fromJson() returns the first reason it finds, and
 * BatchOcrJobFile::decode() then gives up the whole job.
 */
#include "TolvType/Ocr/batch_ocr_page.h"

#include <array>
#include <limits>
#include <utility>

#include <QString>
#include <QUrl>
#include <QUuid>

#include "TolvCore/Base/json_integer.h"

namespace tolv::app {
namespace {

using Json = nlohmann::json;
using Kind = BatchOcrPage::State::Kind;

// Used for writing and for reading, so the names agree. A kind without a row would be written as
// an empty object, which stateFrom() refuses, and the saved job could not be loaded.
constexpr std::array<std::pair<Kind, const char*>, 4> kStateNames{{
    {Kind::pending, "pending"},
    {Kind::recognizing, "recognizing"},
    {Kind::succeeded, "succeeded"},
    {Kind::failed, "failed"},
}};

// Why a record cannot be read.
struct Invalid {
  // The reason has a type of its own because textMember() also returns a string as its value, and
  // the two must differ; the conversion lets fromJson() hand it on as plain text.
  std::string reason;
  operator std::string() const { return reason; }
};

Invalid missing(const char* key) { return {std::string("\"") + key + "\" is missing or of the wrong type"}; }

const char kStateKeys[] = "Invalid number of keys found, expected one.";

// The pointer refers into `object` and lasts no longer than it. Null means that the key is absent;
// a JSON null comes back as a value.
const Json* member(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

core::Result<std::string, Invalid> textMember(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (value == nullptr || !value->is_string()) return missing(key);
  return value->get<std::string>();
}

// Nothing is converted: 1 or "true" is refused.
core::Result<bool, Invalid> boolean(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (value == nullptr || !value->is_boolean()) return missing(key);
  return value->get<bool>();
}

std::string fileUrl(const std::filesystem::path& file) {
  return QUrl::fromLocalFile(QString::fromStdString(file.string()))
      .toString(QUrl::FullyEncoded)
      .toStdString();
}

core::Result<std::filesystem::path, Invalid> localFile(const std::string& url) {
  const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  // An invalid URL and one of another scheme both become an empty string, so one test refuses
  // them.
  const QString file = parsed.isValid() && parsed.isLocalFile() ? parsed.toLocalFile() : QString();
  if (file.isEmpty()) return Invalid{"\"source\" is not the URL of a file"};
  return std::filesystem::path(file.toStdString());
}

// A pending page gives {"pending":{}}, a failed one {"failed":{"_0":"reason"}}; the message is
// written for failures alone.
Json stateJson(const BatchOcrPage::State& state) {
  for (const auto& [kind, name] : kStateNames) {
    if (kind != state.kind) continue;
    return Json{{name, kind == Kind::failed ? Json{{"_0", state.message}} : Json::object()}};
  }
  return Json::object();
}

core::Result<BatchOcrPage::State, Invalid> stateFrom(const Json& object) {
  const Json* value = member(object, "state");
  if (value == nullptr || !value->is_object()) return missing("state");
  // Must precede begin(): an empty object has no first member to read, and two members would leave
  // the state ambiguous.
  if (value->size() != 1) return Invalid{kStateKeys};
  const auto only = value->begin();
  const std::string& key = only.key();
  const Json& body = only.value();
  for (const auto& [kind, name] : kStateNames) {
    if (key != name) continue;
    if (!body.is_object()) return missing("state");
    if (kind != Kind::failed) return BatchOcrPage::State{kind, {}};
    auto message = textMember(body, "_0");
    if (!message) return message.takeError();
    return BatchOcrPage::State::failed(std::move(*message));
  }
  return Invalid{kStateKeys};
}

}  // namespace

std::string BatchOcrPage::newId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
}

std::string BatchOcrPage::title() const {
  if (!isPDF) return filename;
  // `index` counts from zero, so the first page of "a.pdf" becomes "a.pdf · 1". Widening before
  // the addition keeps the largest int from overflowing.
  return filename + " \u00B7 " + std::to_string(static_cast<long long>(index) + 1);
}

Json BatchOcrPage::toJson() const {
  Json json{{"id", id},
            {"source", fileUrl(source)},
            {"filename", filename},
            {"fileSha256", fileSha256},
            {"index", index},
            {"isPDF", isPDF},
            {"requestId", requestId},
            {"included", included},
            {"state", stateJson(state)},
            {"text", text}};
  // Left out when unset; fromJson() takes a missing member and a null alike as no time.
  if (completedAt) json["completedAt"] = *completedAt;
  return json;
}

core::Result<BatchOcrPage, std::string> BatchOcrPage::fromJson(const Json& json) {
  if (!json.is_object()) return Invalid{"a page is not an object"};
  BatchOcrPage page;
  TOLV_TRY_ASSIGN(id, textMember(json, "id"));
  TOLV_TRY_ASSIGN(sourceUrl, textMember(json, "source"));
  TOLV_TRY_ASSIGN(source, localFile(sourceUrl));
  TOLV_TRY_ASSIGN(filename, textMember(json, "filename"));
  TOLV_TRY_ASSIGN(fileSha256, textMember(json, "fileSha256"));
  TOLV_TRY_ASSIGN(isPDF, boolean(json, "isPDF"));
  TOLV_TRY_ASSIGN(requestId, textMember(json, "requestId"));
  TOLV_TRY_ASSIGN(included, boolean(json, "included"));
  TOLV_TRY_ASSIGN(state, stateFrom(json));
  TOLV_TRY_ASSIGN(pageText, textMember(json, "text"));

  const Json* indexValue = member(json, "index");
  const auto index = indexValue == nullptr ? std::nullopt : core::exactInt64(*indexValue);
  // The number must fit an int before the cast below: 2147483648 is refused rather than wrapped.
  if (!index || *index < std::numeric_limits<int>::min() || *index > std::numeric_limits<int>::max())
    return std::string(missing("index"));

  if (const Json* completed = member(json, "completedAt"); completed != nullptr && !completed->is_null()) {
    const auto seconds = core::exactInt64(*completed);
    if (!seconds) return std::string(missing("completedAt"));
    page.completedAt = *seconds;
  }

  page.id = std::move(id);
  page.source = std::move(source);
  page.filename = std::move(filename);
  page.fileSha256 = std::move(fileSha256);
  page.index = static_cast<int>(*index);
  page.isPDF = isPDF;
  page.requestId = std::move(requestId);
  page.included = included;
  page.state = std::move(state);
  page.text = std::move(pageText);
  return page;
}

}  // namespace tolv::app
