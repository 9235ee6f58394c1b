/*
 * C interface of the ime_core conversion engine.
 *
 * Strings are NUL-terminated UTF-8. Every handle and every string the engine
 * returns is owned by the caller and freed with the matching _free function.
 * This header compiles as C and as C++.
 */
#ifndef IME_CORE_H
#define IME_CORE_H

#include <stddef.h>
#include <stdint.h>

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

/* "ime_core 0.10.0". Static: not freed by the caller. */
const char* ime_version(void);

/* What this build of the engine is, as one compact JSON object of texts in
 * this order: "version" ("0.10.0"), "source_sha256" (the engine's sources),
 * "build_sha256" (the sources with the compiler, target and build settings),
 * "target" (the target triple), "profile" ("release" or "debug"),
 * "features" ("default", or "sanitize" for a sanitizer build) and
 * "toolchain_sha256" (the compiler); digests in lower-case hex. Static: not
 * freed by the caller. */
const char* ime_build_identity(void);

/* ---- Mapped files -------------------------------------------------------
 *
 * The engines read their lexicons, caches and tables in place from files
 * mapped read-only. An idle program may let the pages read so far go from
 * the process (the bytes stay the same; a later read maps them again from
 * the page cache) and bring them back, ahead of the next queries, once it
 * expects them. Any thread, at any time, also while engines open and close;
 * each returns the bytes' size.
 */
uint64_t ime_release_mapped_pages(void);
/* Maps again the pages the last releases let go (those read before them). */
uint64_t ime_restore_mapped_pages(void);

/* ---- Engines ------------------------------------------------------------
 *
 * An engine converts text of one language. It is opened from the language's
 * lexicon "<dir>/<code>.imlx" and the table files "<dir>/<code>_*.tsv" beside
 * it, where <code> is the language code the lexicon declares; a lexicon given
 * by a bare file name finds its tables under their bare names in the current
 * folder. One thread uses an engine at a time; ime_engine_free releases it.
 * Functions that take an engine never crash on NULL: they do nothing, return
 * 0, -1 or the empty result as stated, and record "null Engine" where they
 * report failures.
 */

typedef struct ImeEngine ImeEngine;

/* Open flags of ime_engine_new_ex; other bits have no effect. */
#define IME_OPEN_SKIP_CHECKSUM 0x1u /* do not verify the lexicon's checksum */
#define IME_OPEN_WRITE_CACHES 0x2u  /* write the index caches the open had to build */

/* Recall switches of ime_engine_set_recall_flags; a new engine has all on. */
#define IME_RECALL_FUZZY 0x1u
#define IME_RECALL_EDIT 0x2u
#define IME_RECALL_MORPH 0x4u
#define IME_RECALL_ABBREV 0x8u
#define IME_RECALL_TRANSLIT_FUZZY 0x10u
#define IME_RECALL_TRANSLIT_MORPH 0x20u
#define IME_RECALL_TRANSLIT_OMIT 0x40u
#define IME_RECALL_WL_COMPLETE 0x80u
#define IME_RECALL_NUM_ASSOC 0x100u
#define IME_RECALL_PHRASE_ASSOC 0x200u
#define IME_RECALL_ALL 0x3FFu

/* Opens the engine of a lexicon with flags 0 (checksum verified, no cache
 * written). Returns a new engine, or NULL with the reason in ime_last_error:
 * "lexicon path is NULL", "路径不是合法 UTF-8" for a path that is not UTF-8,
 * the lexicon's own open error, or the message of the table that failed. A
 * failed open writes no file. */
ImeEngine* ime_engine_new(const char* lexicon_path);

/* ime_engine_new with open flags (IME_OPEN_*). */
ImeEngine* ime_engine_new_ex(const char* lexicon_path, uint32_t flags);

/* Releases the engine. NULL: no-op. */
void ime_engine_free(ImeEngine* engine);

/* Whether phrases take part in completion (off in a new engine). */
void ime_engine_set_phrase_in_complete(ImeEngine* engine, int on);

/* Weight of the recency cache, which learns only while it is above 0 (0 in
 * a new engine). A value that is not finite or not in [0, 1) stores 0. */
void ime_engine_set_cache_gamma(ImeEngine* engine, double gamma);

/* Switch i becomes bit i of the mask for i = 0..9; higher bits are ignored. */
void ime_engine_set_recall_flags(ImeEngine* engine, uint32_t mask);

/* The recall switches as a mask (IME_RECALL_*); 0 for NULL. */
uint32_t ime_engine_get_recall_flags(const ImeEngine* engine);

/* ---- Table loaders ------------------------------------------------------
 *
 * Each reads one table of the engine's language from an explicit path, as
 * opening the engine reads "<code>_block.tsv", "_keymap.tsv" and so on. They
 * return nothing: each clears the calling thread's last error on entry, so a
 * message afterwards is this call's failure ("engine assets are shared;
 * finish asset loading before sharing" once a view shares the engine's
 * tables, "null Engine"). A NULL, empty or non-UTF-8 path is ignored; a
 * missing or unreadable file leaves the engine as it was and is no failure.
 */

void ime_engine_load_blocklist(ImeEngine* engine, const char* path);
void ime_engine_load_keymap(ImeEngine* engine, const char* path);
void ime_engine_load_suffix_table(ImeEngine* engine, const char* path);
void ime_engine_load_translit(ImeEngine* engine, const char* path);
void ime_engine_load_phrase_code(ImeEngine* engine, const char* path);
void ime_engine_load_suffix_translit(ImeEngine* engine, const char* path); /* "<code>_suffix_code.tsv" */
void ime_engine_load_suffix_chain(ImeEngine* engine, const char* path);
void ime_engine_load_phrase_wl(ImeEngine* engine, const char* path);
void ime_engine_load_merge(ImeEngine* engine, const char* path);
void ime_engine_load_stem_bigram(ImeEngine* engine, const char* path);
void ime_engine_load_num_bigram(ImeEngine* engine, const char* path);

/* ---- Overlays -----------------------------------------------------------
 *
 * Overlay dictionaries (word packs, hot words) are installed into an engine
 * under an id; installing an id again replaces that overlay. Texts are given
 * as a pointer and a length in bytes and must be UTF-8; an id that is NULL
 * or not UTF-8 is the empty id. These functions report failures only through
 * their results and leave the last error as it was.
 */

typedef struct ImePreparedOverlay ImePreparedOverlay;

/* Parses the text for the engine's language and installs it under the id.
 * Returns the number of entries the text gave, or -1 for a NULL engine or
 * text, or a text that is not UTF-8. */
int64_t ime_engine_load_overlay(ImeEngine* engine, const char* id, const char* text, size_t text_len);

/* Parses an overlay apart from any engine, on any thread, for installing it
 * later with ime_engine_take_overlay. cancel_flag (NULL: none) is a byte that
 * another thread may set to non-zero to stop the parse. Returns the prepared
 * overlay, released with ime_overlay_free unless taken; NULL for a NULL text,
 * a text that is not UTF-8, or a cancelled parse. */
ImePreparedOverlay* ime_overlay_prepare(const char* id, const char* lang, const char* text, size_t text_len,
                                        const volatile uint8_t* cancel_flag);

/* Releases a prepared overlay that was not taken. NULL: no-op. */
void ime_overlay_free(ImePreparedOverlay* overlay);

/* Installs a prepared overlay into the engine and consumes it, whatever the
 * result: the caller must not use or free it afterwards. Returns its number
 * of entries, or -1 for a NULL engine (the overlay is released) or a NULL
 * overlay. */
int64_t ime_engine_take_overlay(ImeEngine* engine, ImePreparedOverlay* overlay);

/* Removes the overlays installed under the id. Returns 1 when one was
 * removed, else 0 (also for a NULL engine). */
int ime_engine_unload_overlay(ImeEngine* engine, const char* id);

/* The number of entries of all installed overlays together; 0 for NULL. */
int64_t ime_engine_overlay_count(const ImeEngine* engine);

/* ---- Learning -----------------------------------------------------------
 *
 * Word lists are one text with the words separated by U+001F, the most
 * recent last; NULL and invalid UTF-8 read as no words. Every word is
 * normalised as queries are. Learning counts the words in the recency cache
 * (while the cache gamma is above 0) and in the attached user model, or in
 * the engine's own memory when none is attached; an empty context starts a
 * new sentence, which fades what was learned before. While the attached
 * model is incognito nothing is learned at all. Learning itself never fails
 * and records nothing.
 */

/* Learns committed words without context. */
void ime_learn(ImeEngine* engine, const char* words);

/* Learns committed words after the context words before them. */
void ime_learn_incremental(ImeEngine* engine, const char* words, const char* context);

/* ime_learn_incremental, then the Chinese composition when both its text and
 * its reading are given (NULL, empty or invalid UTF-8: not given), then a
 * save of the attached user model when anything was learned. Returns 1 when
 * the composition was learned, 0 when not, -1 when the save failed
 * ("用户模型保存失败: " and the reason; the words stay learned in memory) or
 * the engine is NULL. */
int ime_learn_committed(ImeEngine* engine, const char* words, const char* context, const char* zh_text,
                        const char* zh_reading);

/* Learns a composed Chinese word (2 to 8 Chinese characters) with its pinyin
 * reading, syllables separated by apostrophes, one per character. Returns 1
 * when learned, 0 when not (no Chinese engine, another text or reading, a
 * blocked word, an incognito model, NULL). */
int ime_zh_learn_composition(ImeEngine* engine, const char* text, const char* reading);

/* ---- User models --------------------------------------------------------
 *
 * The personal model of the engine's language, attached from its file
 * "<code>_user.json". Every change is written whole through a staged,
 * synced write; a failed change leaves the attached model as it was. A
 * change whose file is in place but whose folder could not be synced still
 * succeeds and records "用户模型已提交，目录耐久性未确认: " and the reason.
 */

/* Attaches the model of the file at model_path (no path: a model that is
 * never written; a missing file: an empty model) with the block list at
 * block_list_path (optional; an unreadable list blocks nothing), replacing
 * the attached one. fold_case != 0 counts words by their lower case. A file
 * above 16 MiB is refused unread; one that holds more words or pairs than
 * learning keeps is cut as learning's pruning cuts it.
 * Returns 0, or -1 with "用户模型挂载失败，原模型保持不变: " and the reason. */
int ime_user_attach(ImeEngine* engine, const char* lang, const char* model_path, const char* block_list_path,
                    int fold_case);

/* Whether ime_user_attach would take the file at model_path for lang: 0
 * when it would (a missing file too), else -1 with the message attaching
 * gives. Reads the file; needs no engine. */
int ime_user_check_file(const char* lang, const char* model_path);

/* Writes the attached model to its file (nothing while incognito or without
 * a file). Returns 0; -1 without a message when no model is attached; -1
 * with "用户模型保存失败: " and the reason when the write failed. */
int ime_user_save(ImeEngine* engine);

/* Takes back learned words (a U+001F-separated list), also while incognito.
 * Nothing without an attached model. */
void ime_user_unlearn(ImeEngine* engine, const char* words);

/* Empties the attached model and writes it; nothing without one. Clears the
 * last error on entry; a failure records "用户模型清空失败，原模型保持不变: "
 * and the reason. */
void ime_user_reset(ImeEngine* engine);

/* While on (!= 0), the attached model learns nothing and is not written. */
void ime_user_set_incognito(ImeEngine* engine, int on);

/* The attached model's snapshot JSON; the empty text without a model.
 * Released with ime_free_string; NULL only when memory ran out. */
char* ime_user_snapshot(const ImeEngine* engine);

/* Replaces the attached model by the one a snapshot of it describes,
 * writing nothing. Returns 0; -1 with "未挂载用户模型" without a model, or
 * "本地用户模型快照非法(版本或语种不符)" when the text does not decode for
 * the attached model's language. */
int ime_user_restore_snapshot(ImeEngine* engine, const char* snapshot_json);

/* Whether a snapshot decodes for the language; needs no engine. Returns 0,
 * or -1 with "用户模型快照校验失败: " and the reason. Snapshots above 64 MiB
 * are refused. */
int ime_user_validate_snapshot(const char* lang, const char* snapshot_json);

/* Imports a snapshot into the attached model: replacing it, or merged into
 * it when merge != 0, then writes it. Returns 0; -1 with "未挂载用户模型"
 * without a model, or with "用户模型导入失败，原模型保持不变: " and the
 * reason. Snapshots above 64 MiB are refused. */
int ime_user_import(ImeEngine* engine, const char* snapshot_json, int merge);

/* A JSON summary of the attached model's learned words ({"lang": ...,
 * "n": ..., "words": {...}}); the empty text without a model. Released with
 * ime_free_string; NULL only when memory ran out. */
char* ime_user_export(const ImeEngine* engine);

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

/* The word typed Latin keys spell in the engine's romanisation, the letters
 * the Latin codes of its words stand for: ng, ch, sh, zh and kh are one
 * letter each, o and u follow the word's vowel harmony. The empty text when
 * the keys are empty or hold anything but lower-case ASCII letters. */
char* ime_mvf_from_latin(const char* keys);

/* 1 when the keys are one of the Latin codes of the text (a code of each of
 * its space-separated words in turn) or the beginning of one, else 0; empty
 * keys begin nothing. */
int ime_mvf_codes_begin_with(const char* text, const char* keys);

/* ---- Kazakh in Arabic script -------------------------------------------- */

/* Kazakh typed with the precomposed letters U+0675 to U+0678 spelled as the
 * lexicon writes it: each letter becomes its plain partner (alef, waw, u,
 * alef maksura), and a word holding one of them and none of ae, kaf and gaf
 * opens with the front-vowel mark U+0674 unless it opens with U+0674 or
 * U+0621 already. Needs no engine and never fails; a NULL text or bytes
 * that are not valid UTF-8 read as the empty text. The returned text is new
 * and released with ime_free_string; NULL only when memory ran out. */
char* ime_kk_arab_spelling(const char* text);

/* ---- Query cancellation tokens ------------------------------------------ */

typedef struct ImeQueryToken ImeQueryToken;

/* A new token, not cancelled; the caller frees it with ime_query_token_free. */
ImeQueryToken* ime_query_token_new(void);

/* Cancels the token; safe from any thread, any number of times. NULL: no-op. */
void ime_query_token_cancel(ImeQueryToken* token);

/* Frees the token. It must not be in use by a running query. NULL: no-op. */
void ime_query_token_free(ImeQueryToken* token);

/* ---- Candidate queries ---------------------------------------------------
 *
 * Candidates come as a JSON array of {"w":word,"s":score}, best first, the
 * score with 12 decimals; no candidates is "[]". These queries never fail
 * and record no message: each call returns a new text, released with
 * ime_free_string (NULL only when memory ran out); a NULL engine gives "[]".
 */

/* Context texts hold the words before the cursor, oldest first, separated by
 * U+001F; every separator splits, so "a\x1F" is "a" and an empty word. The
 * empty text, or one that is not UTF-8, holds no words. A query text that is
 * not UTF-8 reads as empty. */

/* At most `count` words the typed query may become, for every language; an
 * empty query predicts after the context. */
char* ime_complete(const ImeEngine* engine, const char* query, const char* context, uint32_t count);

/* At most `count` words that may follow the context. */
char* ime_predict(const ImeEngine* engine, const char* context, uint32_t count);

/* At most `count` words the typed word may have been meant as. A word of
 * more than 64 characters (Unicode scalar values) has none: the answer is
 * "[]" at once, as correcting it would take time and memory that grow with
 * the square of its length. */
char* ime_correct(const ImeEngine* engine, const char* query, const char* context, uint32_t count);

/* Every written traditional Mongolian suffix (beginning with U+202F) with
 * its lexicon count as the score, the most frequent first, then in byte
 * order; "[]" unless the engine's language is "mvf". */
char* ime_mvf_suffixes(const ImeEngine* engine);

/* ---- Chinese analysis ----------------------------------------------------
 *
 * One Chinese keystroke's candidate page, for pinyin letters (layout 0), T9
 * digits (1) or dual-letter keys (2). status: 0 completed, 1 cancelled, 2
 * failed. With status 0 the three texts are set and each is released with
 * ime_free_string; otherwise all are NULL, has_more is 0, and status 2 leaves
 * its message in ime_last_error ("invalid request: desired_count must be
 * positive", "null Engine", or the analysis's own failure). A cancellation,
 * by a token fired before or during the call, records nothing.
 */

typedef struct ImeZhAnalysis {
  /* the rows, best first: [{"w":..,"s":..,"n":..[,"p":..][,"t":..],
   * "source":..}]; "n" counts the bytes of the keys a row covers, "source"
   * is "native", "raw" or "overlay" */
  char* candidates_json;
  /* the syllables the first ambiguous key may start, best first:
   * [{"w":..,"s":..,"start":..,"end":..}] */
  char* syllables_json;
  /* the keys as the input field shows them: {"keys":..,"spans":[{"start":..,
   * "end":..,"kind":..,"text":..},...]} */
  char* composition_json;
  uint32_t status;
  uint32_t has_more; /* 1 when more rows exist than the page holds */
} ImeZhAnalysis;

/* Analyses `keys` (NULL or not UTF-8: no keys) after the context (words
 * separated by U+001F, as for the candidate queries). flags bit 0 asks for
 * traditional characters, bit 1 for single characters only; other bits are
 * ignored, and the fuzzy mask passes unchecked. At most desired_count rows
 * and syllable_top_k syllables (0: no syllable row). `token` may be NULL.
 * A layout above 2 fails with "invalid request: layout must be 0, 1 or 2".
 * Decoding grows much faster than the keys, so each layout decodes at most
 * so many bytes of keys (full keyboard 256, digits 64, shared letters 128):
 * longer keys give at once a page of their composition alone, with no rows
 * and no syllables, which tells the host that nothing more converts. */
ImeZhAnalysis ime_zh_analyze(const ImeEngine* engine, const char* keys, uint32_t layout, uint32_t fuzzy_mask,
                             uint32_t flags, const char* context, uint32_t desired_count,
                             uint32_t syllable_top_k, const ImeQueryToken* token);

/* ---- Chinese next-word prediction ----------------------------------------
 *
 * The words that may follow the text before the cursor, given as UTF-16 code
 * units (only the last 64 count). status: 0 completed, 1 cancelled, 2 failed.
 * With status 0 both texts are set and each is released with
 * ime_free_string; otherwise both are NULL, has_more is 0, and status 2
 * leaves its message in ime_last_error ("invalid Chinese prediction flags",
 * "null Engine", "desired_count must be positive", "invalid Host buffer",
 * "invalid_nonleading_utf16_surrogate", or the prediction's own failure).
 * A cancellation records nothing. The checks run in that order, after the
 * token: a fired token always gives status 1.
 */

typedef struct ImeZhPrediction {
  char* prediction_json;          /* the rows: [{"w":..,"s":..,"t":..},...] */
  char* prediction_metadata_json; /* the rows' certified numbers */
  uint32_t status;
  uint32_t has_more; /* 1 when more words exist than the page holds */
} ImeZhPrediction;

/* host_complete is 1 when the units are the whole text before the cursor
 * (it then begins a sentence, unless the units were cut); flags bit 0 asks
 * for traditional characters, other bits fail. `units` may be NULL only
 * with unit_count 0. `token` may be NULL. */
ImeZhPrediction ime_zh_predict_with_flags(const ImeEngine* engine, const uint16_t* units, uint64_t unit_count,
                                          uint32_t host_complete, uint32_t flags, uint32_t desired_count,
                                          const ImeQueryToken* token);

/* ime_zh_predict_with_flags with flags 0. */
ImeZhPrediction ime_zh_predict(const ImeEngine* engine, const uint16_t* units, uint64_t unit_count,
                               uint32_t host_complete, uint32_t desired_count, const ImeQueryToken* token);

/* ---- Inline mixed suggestions -------------------------------------------- */

/* The plan that mixes an English word and emoji into a Chinese candidate
 * list, for a request JSON (keys, layout, the candidates and their switches):
 * {"rows":[{"text":..,"kind":..,"index":..}],"remove":[..]}. The host drops
 * the candidate named under "remove", then inserts the rows in order, each at
 * its "index". Needs no engine; any thread may call it. Returns a new text
 * released with ime_free_string, or NULL with the message in ime_last_error:
 * "inline mix request is NULL", "inline mix request is not UTF-8", the
 * planner's description of a bad request, or "inline mix response contains
 * NUL". */
char* ime_zh_inline_mix(const char* request);

/* ---- Engine owners ---------------------------------------------------------
 *
 * An owner holds one engine and its user model. Every change is a command in
 * the owner's queue, carried out by a writer cycle the host drives; readers
 * take frozen queries that never wait for the queue. The caller serialises
 * every call on one owner and its handles; queries and pages may be used on
 * other threads.
 *
 * Status codes: 0 success; 1 nothing to do (ime_owner_begin_next); 2
 * cancelled (ime_owner_query_zh_analyze, no message); 3 the owner refused a
 * stale query; -1 a bad argument (null pointer, invalid UTF-8, a non-empty
 * output slot, a value out of range); -2 closed; -3 a wrong owner or order,
 * work or a selection of another owner, flight or trace; -4 any other
 * refusal of the owner; -5 the owner cannot be freed yet; -6 read-only.
 * Every failure stores its message in ime_last_error; a refusal of the owner
 * reads "engine owner: " and its name, as "engine owner: Closed" or
 * "engine owner: Event(AlreadyAccepted)".
 *
 * A function that makes a handle writes it through a slot that must point to
 * NULL ("output must point to an empty handle slot", -1, before any other
 * check). Each handle kind has a free function taking the slot: NULL or a
 * slot holding NULL does nothing, otherwise the handle is released and the
 * slot set to NULL. Texts returned by value are released with
 * ime_free_string; a NUL byte inside a returned text comes back as a
 * backslash and the digit 0. String arrays come with their count; every
 * element must be a non-empty UTF-8 text without U+001F ("invalid token"),
 * and the array may be NULL only with count 0 ("invalid token array").
 */

typedef struct ImeEngineOwner ImeEngineOwner;
typedef struct ImeOwnerTokenChoice ImeOwnerTokenChoice;
typedef struct ImeOwnerQuery ImeOwnerQuery;
typedef struct ImeOwnerPage ImeOwnerPage;
typedef struct ImeOwnerAction ImeOwnerAction;

/* A writer owner of the engine in *engine: persistent when the engine's user
 * model has a file (then `installation_path`, the installation identity
 * file, is required), else volatile. NULL path: none; "" is refused ("empty
 * installation path"). On success the engine belongs to the owner and
 * *engine is set to NULL; on failure it stays the caller's ("null engine"
 * for a NULL slot or engine). */
int32_t ime_owner_new(ImeEngine** engine, const char* installation_path, ImeEngineOwner** out);
/* A read-only owner of the engine in *engine, as ime_owner_new otherwise. */
int32_t ime_owner_new_readonly(ImeEngine** engine, ImeEngineOwner** out);
/* A new owner over the view the query holds: mode 0 read-only (no
 * installation path allowed), mode 1 writer. The query stays the caller's.
 * "invalid query or owner access", "readonly owner cannot acquire
 * installation authority", "empty installation path". */
int32_t ime_owner_from_query(const ImeOwnerQuery* query, uint32_t mode, const char* installation_path,
                             ImeEngineOwner** out);
/* Releases the owner once its Close was carried out and acknowledged and
 * nothing is queued or in flight; else -5 "owner must complete close and all
 * writer acknowledgements before free". NULL slot: -1 "null owner slot". */
int32_t ime_owner_free(ImeEngineOwner** owner);
/* Queued commands, plus one while a work is in flight. */
int32_t ime_owner_pending_count(const ImeEngineOwner* owner, uint64_t* out);
/* The owner's view revision; -2 once the close took the engine. */
int32_t ime_owner_view_revision(const ImeEngineOwner* owner, uint64_t* out);
/* One JSON line of the query's settings: {"recallFlags":N,
 * "phraseInComplete":B,"cacheGamma":X,"incognito":B,"overlays":[{"id":S,
 * "sha256":HEX,"count":N},...]}; NULL with "null query". */
char* ime_owner_query_configuration(const ImeOwnerQuery* query);

/* Commands. Each queues one change and writes its sequence number through
 * `out` (NULL owner or out: "null owner or sequence", checked after the other
 * arguments). The change happens when the writer cycle carries it out. */
int32_t ime_owner_import(ImeEngineOwner* owner, const char* snapshot_json, uint32_t merge, uint64_t* out);
int32_t ime_owner_reject(ImeEngineOwner* owner, const char* word, uint64_t* out);
int32_t ime_owner_unlearn(ImeEngineOwner* owner, const char* const* words, uint64_t count, uint64_t* out);
int32_t ime_owner_import_single_words(ImeEngineOwner* owner, const char* const* words, uint64_t count,
                                      uint64_t* out);
int32_t ime_owner_set_incognito(ImeEngineOwner* owner, uint32_t enabled, uint64_t* out);
int32_t ime_owner_set_recall_flags(ImeEngineOwner* owner, uint32_t flags, uint64_t* out);
int32_t ime_owner_set_phrase_in_complete(ImeEngineOwner* owner, uint32_t enabled, uint64_t* out);
/* `gamma` within [0, 1], else "invalid cache gamma". */
int32_t ime_owner_set_cache_gamma(ImeEngineOwner* owner, double gamma, uint64_t* out);
int32_t ime_owner_load_overlay(ImeEngineOwner* owner, const char* id, const char* text, uint64_t* out);
int32_t ime_owner_unload_overlay(ImeEngineOwner* owner, const char* id, uint64_t* out);
int32_t ime_owner_reset(ImeEngineOwner* owner, uint64_t* out);
int32_t ime_owner_refresh(ImeEngineOwner* owner, uint64_t* out);
int32_t ime_owner_snapshot(ImeEngineOwner* owner, uint64_t* out);
/* After it the owner accepts no command. */
int32_t ime_owner_close(ImeEngineOwner* owner, uint64_t* out);

/* Typed words to learn without a trace: `tokens` committed after
 * `previous`. */
int32_t ime_owner_token_choice(ImeEngineOwner* owner, const char* const* tokens, uint64_t token_count,
                               const char* const* previous, uint64_t previous_count,
                               ImeOwnerTokenChoice** out);
/* With learn 1 queues the words, writes the sequence and consumes the
 * choice; with learn 0 writes 0 and leaves the choice in its slot. "invalid
 * token acceptance arguments". */
int32_t ime_owner_accept_tokens(ImeEngineOwner* owner, ImeOwnerTokenChoice** choice, uint32_t learn,
                                uint64_t* out);
void ime_owner_token_choice_free(ImeOwnerTokenChoice** choice);

/* ---- The writer cycle --------------------------------------------------------
 *
 * One cycle per queued command: ime_owner_begin_next (1: nothing to do),
 * ime_owner_prepare (or ime_owner_reject_invalidated_store when the model
 * store was replaced underneath), ime_owner_publish, ime_owner_finish,
 * ime_owner_finish_next, then the result's functions. Each step consumes the
 * handle of the step before (its slot set to NULL). Steps that take the
 * owner are serialised with every other call on it; preparing and finishing
 * touch only their handles and may run on another thread. A failure of the
 * command itself is in the result, never in a step's status.
 */

typedef struct DetachedOwnerWork DetachedOwnerWork;
typedef struct PreparedOwnerWork PreparedOwnerWork;
typedef struct ImeOwnerFinalization ImeOwnerFinalization;
typedef struct ImeOwnerFinished ImeOwnerFinished;
typedef struct ImeOwnerResult ImeOwnerResult;

typedef struct ImeOwnerResultSummary {
  uint64_t sequence;       /* of the command */
  uint64_t model_revision; /* when flags bit 0 is set, else 0 */
  uint64_t accepted_rows;  /* first count of the effect */
  uint64_t skipped_rows;   /* second count of the effect */
  uint32_t
      outcome; /* 0 no model change; 1 a change in effect (committed to the file for a persistent
                  writer); 2 in effect but its durability or ownership record unconfirmed; 3 not learned */
  uint32_t
      effect;         /* 1 committed, 2 already committed, 3 model published, 4 snapshot taken, 5 closed,
                         6 configured, 7 overlay loaded, 8 overlay unloaded, 9 words imported, 10 refreshed; 0 none */
  int32_t error_code; /* 0, or the status code of the command's refusal */
  uint32_t flags;     /* 1 model_revision set; 2 no model file had to be written; 4 ownership recovery
                         required; 8 a snapshot text is present */
} ImeOwnerResultSummary;

int32_t ime_owner_begin_next(ImeEngineOwner* owner, DetachedOwnerWork** out);
/* `decay` within [0, 1] ("invalid decay"). */
int32_t ime_owner_prepare(DetachedOwnerWork** work, uint64_t time_budget_ms, uint64_t step_budget,
                          PreparedOwnerWork** out, double decay);
int32_t ime_owner_reject_invalidated_store(DetachedOwnerWork** work, PreparedOwnerWork** out);
/* -3 "prepared work belongs to another owner or flight": the work stays in
 * its slot. */
int32_t ime_owner_publish(ImeEngineOwner* owner, PreparedOwnerWork** prepared, ImeOwnerFinalization** out);
int32_t ime_owner_finish(ImeOwnerFinalization** finalization, ImeOwnerFinished** out);
int32_t ime_owner_finish_next(ImeEngineOwner* owner, ImeOwnerFinished** finished, ImeOwnerResult** out);
int32_t ime_owner_result_read(const ImeOwnerResult* result, ImeOwnerResultSummary* out);
/* Borrowed from the result; NULL when absent. */
const char* ime_owner_result_snapshot(const ImeOwnerResult* result);
/* The refusal's name without the "engine owner: " prefix, or why a change
 * is not confirmed durable; NULL when absent. */
const char* ime_owner_result_error(const ImeOwnerResult* result);
void ime_owner_result_free(ImeOwnerResult** result);

/* ---- Owner queries and pages -------------------------------------------------
 *
 * A query is a frozen view of the owner's engine: it answers as the engine
 * was when it was taken and outlives the owner. A page holds the rows of one
 * Chinese analysis and its three JSON texts, and the same values as fields
 * for a reader that would rather not parse them. Every record and text is
 * borrowed from the page, and no text holds a NUL byte.
 */

/* A row of the candidates JSON: "w", "p" and "t" (NULL when absent), "s" as
 * the JSON writes it (12 decimals), "n", "source" (0 native, 1 raw, 2
 * overlay). */
typedef struct ImeOwnerPageRow {
  const char* text;
  const char* reading;
  const char* tokens;
  double score;
  uint64_t consumed;
  uint32_t source;
} ImeOwnerPageRow;

/* An entry of the syllables JSON: "w", "s" as written, "start", "end". */
typedef struct ImeOwnerPageSyllable {
  const char* text;
  double score;
  uint64_t start;
  uint64_t end;
} ImeOwnerPageSyllable;

/* A span of the composition JSON: "start", "end", "kind" (0 syllable, 1
 * open, 2 abbreviated, 3 corrected, 4 raw, 5 separator), "text". */
typedef struct ImeOwnerPageSpan {
  uint64_t start;
  uint64_t end;
  uint32_t kind;
  const char* text;
} ImeOwnerPageSpan;

typedef struct ImeOwnerPageView {
  const char* candidates;  /* borrowed from the page */
  const char* syllables;   /* borrowed */
  const char* composition; /* borrowed */
  uint64_t candidate_count;
  uint64_t syllable_count;
  uint32_t has_more;
  const ImeOwnerPageRow* rows;              /* candidate_count of them */
  const ImeOwnerPageSyllable* syllable_row; /* syllable_count of them */
  const char* composition_keys;             /* the composition's "keys" */
  const ImeOwnerPageSpan* spans;            /* span_count of them */
  uint64_t span_count;
} ImeOwnerPageView;

int32_t ime_owner_query(const ImeEngineOwner* owner, ImeOwnerQuery** out);
void ime_owner_query_free(ImeOwnerQuery** query);
int32_t ime_owner_query_view_revision(const ImeOwnerQuery* query, uint64_t* out);
/* As ime_complete, ime_predict (rows with "t" tokens on a Chinese engine) and
 * ime_correct on the query's engine; NULL query: NULL without a message. */
char* ime_owner_query_complete(const ImeOwnerQuery* query, const char* text, const char* context,
                               uint32_t count);
char* ime_owner_query_predict(const ImeOwnerQuery* query, const char* context, uint32_t count);
char* ime_owner_query_correct(const ImeOwnerQuery* query, const char* text, const char* context,
                              uint32_t count);
/* As ime_owner_query_correct, stopped by `token` (may be NULL): a token fired
 * before or during the call gives NULL without a message. */
char* ime_owner_query_correct_controlled(const ImeOwnerQuery* query, const char* text, const char* context,
                                         uint32_t count, const ImeQueryToken* token);
/* The composition JSON of the keys; "invalid input composition query". */
char* ime_owner_query_zh_compose(const ImeOwnerQuery* query, const char* keys, uint32_t layout,
                                 uint32_t fuzzy_mask);
char* ime_owner_query_suffixes(const ImeOwnerQuery* query);
char* ime_owner_query_export(const ImeOwnerQuery* query);
/* The sum of the row counts of the loaded overlays. */
int32_t ime_owner_query_overlay_count(const ImeOwnerQuery* query, uint64_t* out);
int32_t ime_owner_query_recall_flags(const ImeOwnerQuery* query, uint32_t* out);
ImeZhPrediction ime_owner_query_zh_predict_with_flags(const ImeOwnerQuery* query, const uint16_t* units,
                                                      uint64_t unit_count, uint32_t bos, uint32_t traditional,
                                                      uint32_t desired_count, const ImeQueryToken* token);
ImeZhPrediction ime_owner_query_zh_predict(const ImeOwnerQuery* query, const uint16_t* units,
                                           uint64_t unit_count, uint32_t bos, uint32_t desired_count,
                                           const ImeQueryToken* token);
/* Analyses Chinese keys on `layout` (0 full, 1 digits, 2 shared letters);
 * flags bit 0 traditional, bit 1 characters only, bit 2 the realtime mode
 * (layout 1 only, without bit 1 and with syllable_top_k 0). `context` holds
 * words separated by U+001F. Consumes the query once its arguments passed
 * ("desired_count must be positive", "invalid Chinese layout or flags"),
 * also when the analysis then fails; 2 when the token was cancelled. Keys
 * longer than the layout decodes give the composition-only page, as for
 * ime_zh_analyze. */
int32_t ime_owner_query_zh_analyze(ImeOwnerQuery** query, const char* keys, uint32_t layout,
                                   uint32_t fuzzy_mask, uint32_t flags, const char* context,
                                   uint32_t desired_count, uint32_t syllable_top_k,
                                   const ImeQueryToken* token, ImeOwnerPage** out);
int32_t ime_owner_page_read(const ImeOwnerPage* page, ImeOwnerPageView* out);
/* Writes 1 when row a of page a and row b of page b are the same choice. */
int32_t ime_owner_page_row_same(const ImeOwnerPage* a, uint64_t row_a, const ImeOwnerPage* b, uint64_t row_b,
                                int32_t* out);
void ime_owner_page_free(ImeOwnerPage** page);

/* ---- Owner traces and choices -------------------------------------------------
 *
 * A trace records one Chinese composition: the rows and syllables the host
 * showed, tail edits, selections and their undoing, syllable locks; at
 * commit its prospective acceptance says what accepting would teach, and
 * ime_owner_accept_choice queues that learning. A refusal of the trace is
 * -4 with "engine owner: Event(<reason>)". Publications, actions and
 * prospective acceptances are immutable and may be read on any thread.
 */

typedef struct ImeOwnerTrace ImeOwnerTrace;
typedef struct ImeOwnerPublication ImeOwnerPublication;
typedef struct ImeOwnerSelection ImeOwnerSelection;
typedef struct ImeOwnerProspective ImeOwnerProspective;

/* One shown row. kind 0: row `page_index` of the page; 1: a host row for the
 * whole input (`id` its key, `text`, `consumed` key bytes); 2: a host text
 * (`text`); 3: a host row with a label (`id` the label, `text`). */
typedef struct ImeOwnerUiRow {
  uint32_t kind;
  uint32_t page_index;
  const char* id;
  const char* text;
  uint64_t consumed;
} ImeOwnerUiRow;

/* How the composition ends: gesture 0 to 6 (3 only with a raw row, 4 only
 * with a host row of the whole input); target_kind 0 the action, 1 the
 * selections consumed the whole input, 2 the keys as raw text `literal`, 3
 * the host's own text `literal`. */
typedef struct ImeOwnerTerminalRequest {
  uint32_t gesture;
  uint32_t target_kind;
  const ImeOwnerAction* action;
  const char* literal;
} ImeOwnerTerminalRequest;

/* What the host inserts: the literal, the text around it afterwards, and the
 * inserted range in that text in UTF-16 code units. */
typedef struct ImeOwnerHostInsertion {
  const char* literal;
  const char* logical;
  uint64_t start;
  uint64_t end;
} ImeOwnerHostInsertion;

/* A trace of keys on `layout` (0 full, 1 digits, 2 shared letters); mode 1
 * traditional characters; `context` words separated by U+001F, at most
 * `context_limit` of them kept; `editor` and `composition` are the host's
 * own and kept unread. "invalid owner or trace mode", "context limit must be
 * positive". A trace follows no tail longer than the analysis decodes (256
 * keys on the full keyboard, 64 digits, 128 shared letters): such keys are
 * refused with Event(WrongContext). */
int32_t ime_owner_trace_new(ImeEngineOwner* owner, uint64_t editor, uint64_t composition, const char* keys,
                            uint32_t layout, uint32_t fuzzy_mask, uint32_t mode, const char* context,
                            uint32_t context_limit, const char* const* tokens, uint64_t token_count,
                            ImeOwnerTrace** out);
/* kind 0 append, 1 truncate, 2 replace; an `after` longer than the analysis
 * decodes is refused with Event(InvalidEdit). */
int32_t ime_owner_trace_edit_tail(ImeOwnerTrace* trace, uint32_t kind, const char* before, const char* after);
/* Records the rows shown for the page; nothing when any row is refused. */
int32_t ime_owner_trace_publish(ImeEngineOwner* owner, ImeOwnerTrace* trace, const ImeOwnerPage* page,
                                const ImeOwnerUiRow* rows, uint64_t count, ImeOwnerPublication** out);
int32_t ime_owner_trace_publish_syllables(ImeEngineOwner* owner, ImeOwnerTrace* trace,
                                          const ImeOwnerPage* page, const uint64_t* indices, uint64_t count);
int32_t ime_owner_publication_action(const ImeOwnerPublication* publication, uint64_t index,
                                     ImeOwnerAction** out);
/* Writes 1 when the two actions are the same choice. */
int32_t ime_owner_action_same(const ImeOwnerAction* a, const ImeOwnerAction* b, int32_t* out);
int32_t ime_owner_trace_select(ImeOwnerTrace* trace, const ImeOwnerAction* action, const char* text,
                               const char* consumed, ImeOwnerSelection** out);
/* Undoes the newest selection and consumes it; -3 "selection belongs to
 * another trace" for one made on another trace handle. */
int32_t ime_owner_trace_undo_select(ImeOwnerTrace* trace, ImeOwnerSelection** selection);
int32_t ime_owner_trace_lock_syllable(ImeOwnerTrace* trace, const ImeOwnerPage* page, uint64_t index,
                                      const char* before, const char* after);
/* What accepting now would teach; the trace does not change. */
int32_t ime_owner_trace_prospective(const ImeOwnerTrace* trace, const ImeOwnerTerminalRequest* request,
                                    const ImeOwnerHostInsertion* insertion, ImeOwnerProspective** out);
/* With learn 1 queues the learning, writes its sequence and consumes the
 * prospective acceptance; with learn 0 writes 0, keeps it and leaves the
 * trace open. "invalid choice acceptance arguments". */
int32_t ime_owner_accept_choice(ImeEngineOwner* owner, ImeOwnerTrace* trace,
                                ImeOwnerProspective** prospective, uint32_t learn, uint64_t* out);
void ime_owner_trace_free(ImeOwnerTrace** trace);
void ime_owner_publication_free(ImeOwnerPublication** publication);
void ime_owner_action_free(ImeOwnerAction** action);
void ime_owner_selection_free(ImeOwnerSelection** selection);
void ime_owner_prospective_free(ImeOwnerProspective** prospective);

/* ---- Model file stores -------------------------------------------------------
 *
 * A store reads and replaces a user-model file without an engine, each
 * operation under the file's ownership lock as an owner's write. Codes: 0
 * success; 1 no model file (snapshot); 2 a model file exists, nothing
 * imported (conditional import); 3 committed, but its durability or
 * ownership record is not confirmed (the message says why); -1 failure,
 * nothing committed. Messages read "model file store <operation>: <reason>".
 */

typedef struct ImeModelFileStore ImeModelFileStore;

/* `installation_path` is the installation identity file; `block_list_path`
 * the block list's file (NULL or "": none; a missing file blocks nothing);
 * switches on when non-zero. */
ImeModelFileStore* ime_model_file_store_new(const char* lang, const char* model_path,
                                            const char* installation_path, const char* block_list_path,
                                            uint32_t incognito, uint32_t fold_case);
int32_t ime_model_file_store_snapshot(const ImeModelFileStore* store, char** out);
int32_t ime_model_file_store_import(const ImeModelFileStore* store, const char* snapshot_json,
                                    uint32_t merge);
int32_t ime_model_file_store_reset(const ImeModelFileStore* store);
/* Imports only when no model file exists; `out` receives the stored text. */
int32_t ime_model_file_store_import_if_missing(const ImeModelFileStore* store, const char* snapshot_json,
                                               char** out);
void ime_model_file_store_free(ImeModelFileStore* store);

/* ---- Chinese input assets --------------------------------------------------
 *
 * The syllable priors of the Chinese pack ("zh_input_preview.bin" next to
 * "zh.imlx") compose typed keys into the pre-edit text long before the full
 * engine is open. A handle holds one shared reference to the immutable
 * assets: every function that returns a handle returns a new one, and each is
 * released once with ime_chinese_input_free. Handles may compose from any
 * number of threads at once. Failures return NULL with the message in
 * ime_last_error.
 */

typedef struct ImeChineseInput ImeChineseInput;

/* Opens the installed asset file. `installed_sha256` points to the 32-byte
 * SHA-256 recorded when the pack was installed; the file must still have it,
 * and it must have been made from the lexicon at `lexicon_path` (only that
 * lexicon's header is read). Fails with "invalid Chinese input asset paths"
 * (a path NULL or not UTF-8), "Chinese input asset requires installed file
 * SHA", or the reason the files were refused, such as "Chinese input asset
 * file SHA mismatch". */
ImeChineseInput* ime_chinese_input_open(const char* lexicon_path, const char* asset_path,
                                        const uint8_t* installed_sha256);

/* A new handle to the assets an open Chinese engine composes with, derived
 * from its lexicon and readings on first use. Fails with "null Chinese
 * engine handle", "Chinese input assets require a Chinese engine" or the
 * reason the derivation failed. The handle stays valid after the engine is
 * freed. */
ImeChineseInput* ime_chinese_input_from_engine(const ImeEngine* engine);

/* A new handle to the same assets ("null Chinese input handle" for NULL). */
ImeChineseInput* ime_chinese_input_retain(const ImeChineseInput* input);

/* Makes the full engine of the same pack compose with these assets (it takes
 * its own reference; the handle stays valid and is still freed). Returns 1,
 * or 0 with the reason: "null Chinese input/engine handle", "Chinese input
 * asset parent does not match the engine" (assets of another lexicon),
 * "engine assets are shared; finish asset loading before sharing" (call it
 * while this engine alone holds its tables), "Chinese input assets require
 * a Chinese engine", "Chinese input base dependencies changed after the
 * completed pack load" or "Chinese input asset table does not match the
 * engine". */
int ime_chinese_input_attach_engine(const ImeChineseInput* input, ImeEngine* engine);

/* Composes keys (NUL-terminated UTF-8) on `layout` (0 full keyboard, 1 T9
 * digits, 2 dual-letter keys) with the fuzzy pairs of `fuzzy_mask`, admitting
 * typo edits when `edit_enabled` is 1. Returns a new text released with
 * ime_free_string: compact JSON {"keys": the keys, "spans": [{"start", "end"
 * (byte offsets in the keys), "kind" ("syllable", "open", "abbreviated",
 * "corrected", "raw" or "separator"), "text"}, ...]}. Fails with "invalid
 * Chinese input composition request" (NULL handle, layout above 2 or
 * edit_enabled above 1; the keys are then not read), "null input asset
 * path/key" or "invalid UTF-8 input asset path/key". */
char* ime_chinese_input_compose(const ImeChineseInput* input, const char* keys, uint32_t layout,
                                uint32_t fuzzy_mask, uint32_t edit_enabled);

/* Releases the handle in *slot and sets *slot to NULL. NULL or a slot
 * holding NULL: no-op, so a second call is harmless. Never fails. Must not
 * run while another thread still uses the handle. */
void ime_chinese_input_free(ImeChineseInput** slot);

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
