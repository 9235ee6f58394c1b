#pragma once

#include <optional>
#include <string>
#include <vector>

#include "TolvCore/Engine/candidate.h"
#include "TolvCore/Engine/chinese_query_error.h"
#include "TolvCore/Engine/chinese_query_failure.h"
#include "TolvCore/Engine/chinese_query_page.h"

namespace tolv::core {

// The outcome of one candidate query of an input session, whichever engine
// operation ran it: the rows, and for a Chinese query its page or why it
// failed.
struct RawQueryResult {
  class Status {
   public:
    enum class Kind { failed, completed, cancelled };

    static Status failed(std::string message) { return Status(Kind::failed, std::move(message)); }
    static Status completed() { return Status(Kind::completed, {}); }
    static Status cancelled() { return Status(Kind::cancelled, {}); }

    Kind kind() const { return kind_; }
    // The failure's description; empty unless failed.
    const std::string& message() const { return message_; }

    friend bool operator==(const Status&, const Status&) = default;

   private:
    Status(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::string message_;
  };

  std::vector<Candidate> candidates;
  CandidateSource source = CandidateSource::none;
  Status status = Status::completed();
  std::optional<ChineseQueryPage> chinesePage;
  std::optional<ChineseQueryFailure> chineseFailure;

  RawQueryResult(std::vector<Candidate> candidates, CandidateSource source, Status status,
                 std::optional<ChineseQueryPage> chinesePage = std::nullopt,
                 std::optional<ChineseQueryFailure> chineseFailure = std::nullopt);

  // Nothing found, completed.
  static const RawQueryResult& empty();
  // Nothing, because the query was cancelled.
  static const RawQueryResult& cancelled();
  // Nothing, failed with the error's description; a ChineseQueryFailure is
  // kept for the session to act on.
  static RawQueryResult failed(const ChineseQueryError& error);
};

}  // namespace tolv::core
