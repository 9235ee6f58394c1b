// The crash queue of CrashLog: writing, counting and uploading reports.
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>
#include <utility>

#include <QSysInfo>
#include <QString>
#include <QTextBoundaryFinder>
#include <QUuid>

#include "Platform/Bundle/bundle.h"
#include "Platform/Files/file_writing.h"
#include "TolvCore/Base/internet_date_time.h"
#include "TolvCore/Foundation/crash_log.h"
#include "TolvCore/Foundation/crash_upload_client.h"
#include "TolvCore/Foundation/device_identity.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core {
namespace {

namespace fs = std::filesystem;

// The first `limit` user-perceived characters of `text`, as valid UTF-8.
std::string firstCharacters(std::string_view text, std::size_t limit) {
  const auto string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // Counts graphemes, not bytes or code points: an "e" followed by a combining accent is one
  // character, and a cut never separates the two.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
  qsizetype end = 0;
  for (std::size_t count = 0; count < limit; ++count) {
    const auto next = finder.toNextBoundary();
    // The text ended before the limit, so `end` already covers all of it. With "abc" and a limit
    // of 2 the boundaries 1 and 2 are taken, giving "ab".
    if (next == -1) break;
    end = next;
  }
  return string.left(end).toStdString();
}

// The comparison is case-sensitive and looks at the last extension only: "a.json.tmp" does not
// count, nor does a file named just ".json", which has no extension.
bool isReportFile(const fs::path& path) { return path.extension() == ".json"; }

std::vector<fs::path> pendingReports(const fs::path& queue) {
  std::vector<fs::path> found;
  std::error_code error;
  // A missing queue folder sets the error at once and gives an empty list; an error midway ends
  // the walk with what was found so far. The order is unspecified, which is why flushToServer
  // sorts.
  for (fs::directory_iterator it(queue, error), end; !error && it != end; it.increment(error)) {
    if (isReportFile(it->path())) found.push_back(it->path());
  }
  return found;
}

std::optional<nlohmann::json> readReport(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // With exceptions switched off, malformed or cut-off JSON comes back as a discarded value
  // instead of throwing.
  auto report = nlohmann::json::parse(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), nullptr,
                                      false);
  if (report.is_discarded() || !report.is_object()) return std::nullopt;
  const auto summary = report.find("summary");
  if (summary == report.end() || !summary->is_string()) return std::nullopt;
  return report;
}

// The parser stores 3, -3 and 3.0 as three different number kinds, so each is compared in its own
// type. For three sent reports, 3 and 3.0 pass, while 2, -3 and the string "3" do not. Unsigned is
// tested first because is_number_integer is also true for unsigned values.
bool acceptsAll(const std::optional<nlohmann::json>& reply, std::size_t sent) {
  if (!reply || !reply->is_object()) return false;
  const auto accepted = reply->find("accepted");
  if (accepted == reply->end()) return false;
  if (accepted->is_number_unsigned()) return accepted->get<std::uint64_t>() == sent;
  if (accepted->is_number_integer()) return accepted->get<std::int64_t>() == static_cast<std::int64_t>(sent);
  if (accepted->is_number_float()) return accepted->get<double>() == static_cast<double>(sent);
  return false;
}

}  // namespace

// Texts are not checked for UTF-8 here; a bad byte makes dump throw later, which both jsonHeader
// and enqueue catch.
nlohmann::json CrashLog::envelope(std::string_view kind, std::string_view version) {
  return {
      {"occurredAt", internetDateTime(std::time(nullptr))},
      {"platform", std::string(DeviceIdentity::platform)},
      {"appVersion", std::string(version)},
      {"build", platform::Bundle::main()->infoString("CFBundleVersion").value_or("")},
      {"osVersion", QSysInfo::prettyProductName().toStdString()},
      {"deviceModel", DeviceIdentity::hardwareModel()},
      {"process", "app"},
      {"kind", std::string(kind)},
      {"deviceId", DeviceIdentity::id()},
  };
}

std::string CrashLog::jsonHeader(std::string_view kind, std::string_view version) {
  static constexpr std::string_view kOpenSummary = R"(,"summary":")";
  std::string text;
  try {
    text = envelope(kind, version).dump();
  } catch (const nlohmann::json::exception&) {
    text.clear();
  }
  // Without a usable envelope the header shrinks to {"summary":" so that a signal report can still
  // be completed; substr(1) drops the comma, which has no member before it.
  if (text.empty() || text.back() != '}') return "{" + std::string(kOpenSummary.substr(1));
  // Removing the closing brace lets "summary" join the same object: {"kind":"signal"} would become
  // {"kind":"signal","summary":" with the string left open.
  text.pop_back();
  return text + std::string(kOpenSummary);
}

std::size_t CrashLog::pendingCount() const { return pendingReports(queueURL()).size(); }

// `kind` becomes part of the file name, so it must not contain a slash. No lock is taken, because
// every report gets a file of its own through the fresh UUID.
void CrashLog::enqueue(std::string_view kind, std::string_view summary, std::string_view detail) {
  auto report = envelope(kind, installedVersion());
  report["summary"] = firstCharacters(summary, maxSummaryCharacters);
  report["detail"] = firstCharacters(detail, maxDetailCharacters);
  std::string bytes;
  try {
    bytes = report.dump();
  } catch (const nlohmann::json::exception&) {
    // Summary and detail are valid UTF-8 by now, but the kind or version may not be; such a report
    // is dropped.
    return;
  }
  std::error_code ignored;
  fs::create_directories(queueURL(), ignored);
  const auto uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
  (void)platform::writeFileAtomically(queueURL() / (std::string(kind) + "-" + uuid + ".json"), bytes);
}

void CrashLog::flushToServer(CrashUploadClient& client, const ImeSettings& settings, FlushCompletion completion) {
  if (settings.get(SettingsKey::offlineMode)) {
    completion(0);
    return;
  }
  auto files = pendingReports(queueURL());
  // Names begin with the kind and go on with a random UUID, so this order is stable but says
  // nothing about age. Of 25 files the first 20 are taken, and the other five wait for a later
  // flush.
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
  if (files.size() > maxReportsPerUpload) files.resize(maxReportsPerUpload);

  auto reports = nlohmann::json::array();
  std::vector<fs::path> sent;
  for (const auto& file : files) {
    auto report = readReport(file);
    std::error_code ignored;
    // Left in place, a broken file would take up one of the 20 places on every flush. Its place is
    // not refilled: two broken files among 20 leave a batch of 18.
    if (!report) {
      fs::remove(file, ignored);
      continue;
    }
    struct stat info {};
    const auto kind = report->find("kind");
    // The envelope of a signal report was prepared at installation, so its time is that of the
    // start; the file's modification time is closer to the crash. If stat fails, the prepared time
    // stays.
    if (kind != report->end() && *kind == "signal" && ::stat(file.c_str(), &info) == 0) {
      (*report)["occurredAt"] = internetDateTime(info.st_mtime);
    }
    reports.push_back(std::move(*report));
    // Grows in step with `reports`, so its size is the count the service has to confirm and it
    // names just the files that were sent.
    sent.push_back(file);
  }
  if (sent.empty()) {
    completion(0);
    return;
  }
  // The callback owns the file list and the completion, and captures nothing by reference, so it
  // can run after this method has returned.
  client.post(uploadPath, {{"reports", std::move(reports)}}, true,
              [sent = std::move(sent), completion = std::move(completion)](std::optional<nlohmann::json> reply) {
                // On a missing or partial acceptance all files stay and are sent again later, so
                // the service may receive the same report more than once.
                if (!acceptsAll(reply, sent.size())) {
                  completion(0);
                  return;
                }
                // Reports queued while the upload was under way are not in this list and stay for
                // the next flush.
                for (const auto& file : sent) {
                  std::error_code ignored;
                  fs::remove(file, ignored);
                }
                completion(sent.size());
              });
}

}  // namespace tolv::core
