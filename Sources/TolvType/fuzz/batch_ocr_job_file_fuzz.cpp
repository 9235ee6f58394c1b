// Fuzz target of the batch job file's reader. Besides not crashing, a job
// that reads writes back to bytes that read as the same job.
#include <cstddef>
#include <cstdint>

#include "TolvType/Ocr/batch_ocr_job_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tolv::app::BatchOcrJobFile;
  const auto job = BatchOcrJobFile::decode(tolv::fuzz::text_of(data, size));
  if (!job) return 0;
  const auto again = BatchOcrJobFile::decode(job->encode());
  FUZZ_REQUIRE(again.has_value());
  FUZZ_REQUIRE(*again == *job);
  return 0;
}
