#pragma once

// Runtime helpers of the OCR libraries: counting semaphores with a timed
// wait, UUID texts, directory creation and two queries of the platform.

#include <string>

#include "nuvesk_common_export.h"

extern "C" {

// A counting semaphore holding `count` (0 or more); null when count is
// negative or the semaphore cannot be made. Destroy with
// nuvesk_ios_sem_destory.
NUVESK_COMMON_EXPORT void* nuvesk_ios_sem_create(int count);

// Destroys *handle when it is not null and sets *handle to null, so a second
// call on the same variable does nothing. No thread may use the semaphore.
NUVESK_COMMON_EXPORT void nuvesk_ios_sem_destory(void** handle);

// Adds one count, or hands it straight to one waiting thread. Returns
// non-zero when it woke a waiting thread, 0 when the count was stored.
NUVESK_COMMON_EXPORT long nuvesk_ios_sem_post(void* handle);

// Takes one count, waiting as long as needed. Returns 0.
NUVESK_COMMON_EXPORT long nuvesk_ios_sem_wait(void* handle);

// Takes one count if one becomes available before `milliseconds` have passed
// on the wall clock (0: only if one is available now; negative: a deadline
// already passed). Returns whether a count was taken.
NUVESK_COMMON_EXPORT bool nuvesk_ios_sem_trywait(void* handle, int milliseconds);

// Copy the process name, or the user's documents folder, as UTF-8 into
// `buffer`: at most size - 1 bytes, the rest of the buffer filled with NUL.
// Return the buffer, or null (buffer untouched) when there is no such text,
// the buffer is null or its size is below 1.
NUVESK_COMMON_EXPORT char* nuvesk_ios_process_name(char* buffer, int size);
NUVESK_COMMON_EXPORT char* nuvesk_ios_sandbox_file_dir(char* buffer, int size);

}  // extern "C"

// A random version 4 UUID as 36 lower-case characters, 8-4-4-4-12. Throws
// std::system_error when the system's random source fails.
NUVESK_COMMON_EXPORT std::string newGuid();
NUVESK_COMMON_EXPORT std::string NuveskGenerateUuid();

class NUVESK_COMMON_EXPORT CNuveskTools {
 public:
  // Creates every missing directory of `path` (mode 0755); "\" counts as
  // "/". True when the whole path exists afterwards; false for a null or
  // empty path or when a directory cannot be made.
  static bool MakePath(const char* path);
};
