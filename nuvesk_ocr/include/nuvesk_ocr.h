/*
 * C interface of nuvesk_ocr, the on-device text recognition library.
 *
 * A caller begins a session with a parameter string, puts encoded images
 * (PNG, JPEG, ...) into it and receives the recognised text lines, then ends
 * the session. Strings are NUL-terminated UTF-8. Parameter strings are
 * comma-separated key=value pairs (no escaping: a value cannot hold a
 * comma); blanks around keys and values are ignored, unknown keys too.
 *
 * Any thread may call any function; calls on one session are serialised by
 * the session, calls on different sessions run in parallel. No function
 * ends the process or lets an exception escape. Every refusal is logged
 * through nuvesk_common's logger. This header compiles as C and as C++.
 */
#pragma once

#include "nuvesk_ocr_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. 0 is success; a refused call changes nothing in the
 * session. */
enum {
  NUVESK_OCR_OK = 0,
  /* Missing or invalid argument, empty data, a bad put key, or an image the
   * engine cannot read. */
  NUVESK_OCR_INVALID_ARGUMENT = 12001,
  /* The handle is not a live session of this library. */
  NUVESK_OCR_INVALID_SESSION = 12002,
  /* "res_dir" missing or empty. */
  NUVESK_OCR_RES_DIR_NOT_SET = 12003,
  NUVESK_OCR_UNKNOWN_ABILITY = 12005,
  /* The model pack does not serve the language, or the replacement pack
   * "<prefix>p.dat" lacks one of its entries. */
  NUVESK_OCR_RESOURCE_MISMATCH = 12008,
  /* The model pack "<prefix>m.dat" is missing, damaged or unusable. */
  NUVESK_OCR_RESOURCE_DAMAGED = 12009,
  /* Bad "hardware", or a GPU without a "hardware_index". */
  NUVESK_OCR_INVALID_HARDWARE = 12013,
  /* "engine_type" other than "local" or "cloud". */
  NUVESK_OCR_INVALID_ENGINE_TYPE = 12016,
  /* "input_mode" other than "once", "continue" or "end". */
  NUVESK_OCR_INVALID_INPUT_MODE = 12019,
  NUVESK_OCR_INVALID_LANGUAGE = 12028,
  /* "mode" other than "char", "row", "column", "multi_row", "multi_column". */
  NUVESK_OCR_INVALID_MODE = 12034,
  /* An unexpected failure inside the library (memory exhausted, a thread
   * that cannot be started); the session stays usable. */
  NUVESK_OCR_PROCESSING_FAILED = 12042,
  /* A put's type, callback, user data or put keys differ from those of the
   * task it continues. */
  NUVESK_OCR_TASK_INCONSISTENT = 12046,
  /* The cloud engine ("engine_type=cloud") is not available. */
  NUVESK_OCR_CLOUD_UNSUPPORTED = 10045,
  /* NuveskOCRGet: more lines may follow, or the task has not finished. */
  NUVESK_OCR_MORE_RESULTS = 14004,
  /* A put would start a new task while the previous one still runs. */
  NUVESK_OCR_SESSION_BUSY = 14022,
  /* NuveskOCRGet on a task that is not a queued put. */
  NUVESK_OCR_GET_NOT_QUEUED = 14025,
  /* The put form is not supported (NuveskOCRPutSync2). */
  NUVESK_OCR_PUT_UNSUPPORTED = 90001
};

/* Receives one recognised line as a JSON text, valid only during the call:
 * an array holding one object with the members, in this order,
 * "bottom_left_x", "bottom_left_y", "bottom_right_x", "bottom_right_y"
 * (integers, pixels of the image), "score" (a number, null when not finite),
 * "top_left_x", "top_left_y", "top_right_x", "top_right_y" and "txt" (the
 * text), written without any blank. It must not call into the library for
 * the same session. */
typedef void (*NuveskOCRResultCallback)(void* user_data, const char* line_json);

/* Writes the version text (build date and time "YYYY-MM-DD hh:mm:ss" in UTC,
 * ".", the 40 hexadecimal digits of the source revision) into `buffer` as
 * snprintf does: at most size - 1 characters and a NUL; nothing when the
 * buffer is null or size is below 1. Returns the text's length, 60. */
NUVESK_OCR_EXPORT int NuveskOCRVersion(char* buffer, int size);

/* Begins a session. Session keys: "res_dir" (required: the folder holding the
 * model pack "<prefix>m.dat" and the optional "<prefix>p.dat"),
 * "res_file_prefix", "language" (default "chs"; it must be a language of the
 * model pack), "mode" (default "multi_row"), "hardware" ("cpu_slow" by
 * default, "cpu_fast", "gpu", "gpu0" to "gpu7"), "hardware_index" (required
 * for a GPU), "warmup", "max_side_len" (the longest image side the detector
 * works on) and "engine_type" ("local" by default). On 0, *session holds a
 * handle for the other functions, to be ended with NuveskOCRSessionEnd;
 * otherwise *session is not written. */
NUVESK_OCR_EXPORT int NuveskOCRSessionBegin(const char* params, void** session);

/* Ends a session: queued images not yet run are dropped, an image being run
 * is finished first. The handle is invalid afterwards. 0 or 12002. */
NUVESK_OCR_EXPORT int NuveskOCRSessionEnd(void* session);

/* Recognises one encoded image on the calling thread and calls `callback`
 * with `user_data` once per line, in reading order, before it returns.
 * Put keys: "input_mode" ("once" by default; "continue" and "end" group puts
 * into one task), "file_format" (empty or "pdf"), "pdf_type" ("vector" or
 * "scanning"), "out_type" ("text" or "docx"), "async". Returns 0 once every
 * line has been delivered, or a code; an image without text delivers no
 * line and returns 0. */
NUVESK_OCR_EXPORT int NuveskOCRPut(void* session, const char* params, const void* data, int size,
                                   NuveskOCRResultCallback callback, void* user_data);

/* Queues a copy of one encoded image for the session's worker thread and
 * returns at once (0), or refuses it with a code. The lines are fetched with
 * NuveskOCRGet. A put that would start a new task while the worker still
 * runs the previous one is refused with 14022. */
NUVESK_OCR_EXPORT int NuveskOCRPutAsync(void* session, const char* params, const void* data, int size);

/* Hands out the next line of the queued task as plain text: *line points to
 * a NUL-terminated copy owned by the session, valid until the next get, the
 * next put that starts a task, or the session's end; *length receives its
 * length in bytes. Without a line, *line is null and *length 0. Returns
 * 14004 while more lines may follow or the task is still running, 0 when the
 * task has finished and this was its last line (or none is left), the task's
 * error code when it failed, 14025 when the session's task is not a queued
 * one, 12001 for a null out-pointer. */
NUVESK_OCR_EXPORT int NuveskOCRGet(void* session, void** line, int* length);

/* A second synchronous put form that this library does not support: after
 * the checks of every put it returns 90001 and recognises nothing. */
NUVESK_OCR_EXPORT int NuveskOCRPutSync2(void* session, const char* params, const void* data, int size,
                                        void* callback, void* user_data);

/* Whether the engine can run on this thread: 0. */
NUVESK_OCR_EXPORT int NuveskOCRWorkingThread(void);

#ifdef __cplusplus
}
#endif
