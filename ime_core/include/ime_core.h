/*
 * C interface of the ime_core conversion engine.
 *
 * Strings are NUL-terminated UTF-8. Every handle and every string the engine
 * returns is owned by the caller and freed with the matching _free function.
 * This header compiles as C and as C++.
 */
#ifndef IME_CORE_H
#define IME_CORE_H

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Conventions --------------------------------------------------------
 *
 * Functions that report success as an int return 0 on success and -1 on
 * failure, with the message in the calling thread's last-error slot. A
 * successful call leaves the slot as it was.
 */

/* The calling thread's last error message, or NULL when none was recorded on
 * this thread. Owned by the thread: not freed by the caller, valid until the
 * next message is recorded on the same thread. */
const char* ime_last_error(void);

/* Releases a text returned by an engine function. NULL: no-op. */
void ime_free_string(char* text);

/* ---- Traditional Mongolian conversions ----------------------------------
 *
 * These need no engine, never fail and record no message. A NULL text or
 * bytes that are not valid UTF-8 read as the empty text. Every returned text
 * is new and released with ime_free_string; NULL only when memory ran out.
 */

/* Encodings found in the text: 1 when it holds Unicode Mongolian (U+1800 to
 * U+18AF), plus 2 when it holds Menksoft codes (U+E234 to U+E34F). */
int ime_mvf_detect(const char* text);

/* Menksoft legacy glyph codes to Unicode; a vowel separator that opens a
 * suffix is written as U+202F. */
char* ime_mvf_to_unicode(const char* text);

/* Unicode to Menksoft legacy glyph codes. */
char* ime_mvf_from_unicode(const char* text);

/* Installs a GB 2010 table text (TSV lines "p", "w", "f", "n") as the
 * process-wide table, replacing the previous one. Returns 1 when it holds a
 * word replacement or a context switch, else 0; the table is installed
 * either way. */
int ime_mvf_gb2010_load(const char* text);

/* GB 2010 presentation form of Unicode text; unchanged before any load. */
char* ime_mvf_to_gb2010(const char* text);

/* Android presentation form of Unicode text. */
char* ime_mvf_to_android(const char* text);

/* ---- Query cancellation tokens ------------------------------------------ */

typedef struct ImeQueryToken ImeQueryToken;

/* A new token, not cancelled; the caller frees it with ime_query_token_free. */
ImeQueryToken* ime_query_token_new(void);

/* Cancels the token; safe from any thread, any number of times. NULL: no-op. */
void ime_query_token_cancel(ImeQueryToken* token);

/* Frees the token. It must not be in use by a running query. NULL: no-op. */
void ime_query_token_free(ImeQueryToken* token);

/* ---- Engine owner pages and actions --------------------------------------
 *
 * A page holds the rows of one Chinese analysis; an action stands for one row
 * as a choice trace published it. Both are opaque and owned by the caller,
 * who releases each exactly once with the owner's page and action free
 * functions.
 */

typedef struct ImeOwnerPage ImeOwnerPage;
typedef struct ImeOwnerAction ImeOwnerAction;

/* ---- Language packs -----------------------------------------------------
 *
 * A language pack (".imp") holds the data files of one language. Paths are
 * NUL-terminated UTF-8; NULL, empty or invalid UTF-8 paths are refused.
 */

/* The pack's metadata as a JSON object {"lang": text, "version": text,
 * "built_at": integer}, read from the header and member table alone. Returns
 * a new text released with ime_free_string, or NULL when the file cannot be
 * read as a pack (the reason in ime_last_error). */
char* ime_pack_metadata(const char* pack_path);

/* Writes every member of the pack, decompressed, as a regular file named by
 * the member directly in `out_dir` (created when missing), replacing files of
 * the same names. Returns 0 and stores in *manifest_json a new text released
 * with ime_free_string: {"lang", "version", "built_at", "files": [{"name":
 * text, "size": integer, "sha256": 64 lower-case hex digits}, ...]} listing
 * the written files in pack order. Returns -1 with the reason in
 * ime_last_error and *manifest_json NULL on failure; `out_dir` is then as it
 * was before the call. */
int ime_pack_extract(const char* pack_path, const char* out_dir, char** manifest_json);

#ifdef __cplusplus
}
#endif

#endif /* IME_CORE_H */
