#ifndef TOLV_CRASH_SIGNAL_WRITER_H
#define TOLV_CRASH_SIGNAL_WRITER_H

#ifdef __cplusplus
extern "C" {
#endif

/* Leaves one crash report of kind "signal" in `queue_folder` when the process
 * dies of SIGSEGV, SIGBUS, SIGILL, SIGABRT, SIGFPE or SIGTRAP, then lets the
 * signal end the process as it would have without the writer.
 *
 * Everything the handler needs is prepared here: the folder is opened and kept
 * open, `json_prefix` is copied, and the file name "sig-<seconds>-<pid>.json"
 * is fixed. The report is `json_prefix`, the signal's name and the tail
 * `","detail":""}`, so the prefix must end inside an open "summary" string.
 *
 * Both arguments are NUL-terminated UTF-8 and are not kept. Returns 0 when
 * installed, or when an earlier call already installed it (nothing changes
 * then); -1 when the prefix is longer than 8,191 bytes or the folder cannot be
 * opened (nothing is installed, a later call may try again). Not thread-safe:
 * call it once at start-up. */
int tolv_crash_signal_install(const char* queue_folder, const char* json_prefix);

#ifdef __cplusplus
}
#endif

#endif
