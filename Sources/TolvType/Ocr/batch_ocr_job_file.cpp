/*
 * Turns a job into JSON text and back; both directions leave the page records to BatchOcrPage and
 * name the same two members.
 */
#include "TolvType/Ocr/batch_ocr_job_file.h"

#include <utility>

#include <nlohmann/json.hpp>

namespace tolv::app {

using Json = nlohmann::json;

std::optional<BatchOcrJobFile> BatchOcrJobFile::decode(std::string_view bytes) {
  // With exceptions turned off, malformed bytes give a discarded value, which is no object, so the
  // next check covers broken syntax as well as a wrong top-level type.
  const Json saved = Json::parse(bytes, nullptr, false);
  if (!saved.is_object()) return std::nullopt;
  const auto language = saved.find("language");
  const auto pages = saved.find("pages");
  if (language == saved.end() || !language->is_string() || pages == saved.end() || !pages->is_array())
    return std::nullopt;
  BatchOcrJobFile job{language->get<std::string>(), {}};
  for (const auto& record : *pages) {
    auto page = BatchOcrPage::fromJson(record);
    if (!page) return std::nullopt;
    job.pages.push_back(std::move(*page));
  }
  return job;
}

std::string BatchOcrJobFile::encode() const {
  Json records = Json::array();
  for (const auto& page : pages) records.push_back(page.toJson());
  return Json{{"language", language}, {"pages", std::move(records)}}.dump(-1, ' ', false,
                                                                          Json::error_handler_t::replace);
}

}  // namespace tolv::app
