#pragma once

#include <mutex>

#include <ime_core.h>

#include "TolvCore/Base/result.h"

namespace tolv::core {

// The error of a query that was cancelled: neither a ChineseQueryFailure nor
// any other failure, so that callers drop the query without reporting it.
struct QueryCancellation {
  friend bool operator==(const QueryCancellation&, const QueryCancellation&) = default;
};

// Cancels one running query: the input session cancels it on the main thread
// when the query is superseded, the query's work checks it on the query
// queue, and the engine watches the native token inside. Shared between
// them, never copied.
class EngineQueryToken {
 public:
  EngineQueryToken();
  ~EngineQueryToken();
  EngineQueryToken(const EngineQueryToken&) = delete;
  EngineQueryToken& operator=(const EngineQueryToken&) = delete;

  bool isCancelled() const;
  // The first call cancels the native token too; later calls do nothing.
  void cancel();
  // QueryCancellation once the token is cancelled.
  Result<void, QueryCancellation> checkCancellation() const;

  // What the engine's queries watch; valid while this object lives.
  const ImeQueryToken* handle() const { return handle_; }

 private:
  ImeQueryToken* handle_;
  // Held across the native cancel, so that isCancelled never reports true
  // before the engine has been told.
  mutable std::mutex lock_;
  bool cancelled_ = false;
};

}  // namespace tolv::core
