/*
 * Passes the work's result straight to the completion, with no queue or thread between them.
 */
#include "TolvCore/Engine/inline_query_executor.h"

namespace tolv::core {

void InlineQueryExecutor::run(Work work, Completion completion) { completion(work()); }

}  // namespace tolv::core
