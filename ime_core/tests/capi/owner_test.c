/* An engine owner and a model file store as a plain C host drives them,
 * over a small Chinese folder: commands through the writer cycle, results,
 * queries and pages, closing and freeing, and the refusals of bad
 * arguments. Every handle and text is freed, so the sanitizer build catches
 * a leak, an overrun or a double free.
 *
 * Usage: owner_test DIR, holding zh/zh.imlx and its tables. */

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "c_check.h"
#include "c_json_text.h"
#include "c_owner_cycle.h"
#include "ime_core.h"

#define ZHONGGUO "\xE4\xB8\xAD\xE5\x9B\xBD" /* 中国 */

/* Set once by main before anything else runs; path_in builds each path from it. */
static char dir[2048];

/* The size is fixed here, so a buffer must hold 4096 bytes. Returning the buffer lets a call stand
   directly as an argument. */
static const char* path_in(char* buffer, const char* name) {
  snprintf(buffer, 4096, "%s/%s", dir, name);
  return buffer;
}

/* Used after && in the checks, so the message is compared only once the result code was right.
   Prints both texts on a mismatch. */
static int error_is(const char* expected) {
  const char* message = ime_last_error();
  if (message != NULL && strcmp(message, expected) == 0) return 1;
  fprintf(stderr, "last error \"%s\", expected \"%s\"\n", message ? message : "(none)", expected);
  return 0;
}

/* A snapshot of a model that learned 中国, taken from a plain engine. */
static char* learned_snapshot(void) {
  char lexicon[4096], model[4096];
  ImeEngine* engine = ime_engine_new(path_in(lexicon, "zh/zh.imlx"));
  CHECK(engine != NULL);
  /* A scratch file of its own keeps this learning out of user_model.json, which the owner's engine
     uses. */
  CHECK(ime_user_attach(engine, "zh", path_in(model, "scratch_model.json"), NULL, 0) == 0);
  ime_learn(engine, ZHONGGUO);
  char* snapshot = ime_user_snapshot(engine);
  ime_engine_free(engine);
  /* The text outlives the engine it came from; the caller frees it. */
  return snapshot;
}

/* None of these refusals may queue a command: the next function starts by finding nothing to do
   and then counts exactly one pending import. */
static void refusals_of_arguments(ImeEngineOwner* owner) {
  uint64_t sequence = 0;
  /* A second pointer to the live owner. It serves as an occupied output slot and later as the
     handle for a free that must be refused. */
  ImeEngineOwner* taken = owner;
  ImeEngine* no_engine = NULL;
  /* The engine slot is empty too, yet the message speaks of the output, so the output is checked
     first. */
  CHECK(ime_owner_new(&no_engine, NULL, &taken) == -1 &&
        error_is("output must point to an empty handle slot"));
  ImeEngineOwner* fresh = NULL;
  CHECK(ime_owner_new(NULL, NULL, &fresh) == -1 && error_is("null engine"));
  /* The text is NULL as well; the bad merge value is reported before it. */
  CHECK(ime_owner_import(owner, NULL, 2, &sequence) == -1 && error_is("merge must be 0 or 1"));
  CHECK(ime_owner_import(owner, NULL, 0, &sequence) == -1 && error_is("null UTF-8 string"));
  /* 0xC3 announces a two-byte character, but 0x28 is no continuation byte. */
  CHECK(ime_owner_reject(owner, "\xC3\x28", &sequence) == -1 && error_is("invalid UTF-8 string"));
  CHECK(ime_owner_reset(NULL, &sequence) == -1 && error_is("null owner or sequence"));
  /* NaN compares false with every bound, so it is tried apart from a number that is simply too
     large. */
  CHECK(ime_owner_set_cache_gamma(owner, NAN, &sequence) == -1 && error_is("invalid cache gamma"));
  CHECK(ime_owner_set_cache_gamma(owner, 1.5, &sequence) == -1 && error_is("invalid cache gamma"));
  CHECK(ime_owner_set_incognito(owner, 2, &sequence) == -1 && error_is("enabled must be 0 or 1"));
  /* Split in two because "b" is a hexadecimal digit: written together, it would be read as part of
     the escape. */
  const char* bad_tokens[] = {
      "a\x1f"
      "b"};
  CHECK(ime_owner_unlearn(owner, bad_tokens, 1, &sequence) == -1 && error_is("invalid token"));
  CHECK(ime_owner_unlearn(owner, NULL, 1, &sequence) == -1 && error_is("invalid token array"));
  const char* empty_token[] = {""};
  CHECK(ime_owner_import_single_words(owner, empty_token, 1, &sequence) == -1 && error_is("invalid token"));
  /* A missing slot is an error, while a slot that holds NULL frees nothing and succeeds. */
  CHECK(ime_owner_free(NULL) == -1 && error_is("null owner slot"));
  ImeEngineOwner* none = NULL;
  CHECK(ime_owner_free(&none) == 0);
  /* The refusal leaves the owner alive, which matters because the caller goes on using it. */
  CHECK(ime_owner_free(&taken) == -5 &&
        error_is("owner must complete close and all writer acknowledgements before free"));

  DetachedOwnerWork* work = NULL;
  PreparedOwnerWork* prepared = NULL;
  CHECK(ime_owner_prepare(&work, 1, 1, &prepared, 0.5) == -1 && error_is("null or consumed work"));
  CHECK(ime_owner_result_read(NULL, NULL) == -1 && error_is("null result or summary"));
  CHECK(ime_owner_result_snapshot(NULL) == NULL && ime_owner_result_error(NULL) == NULL);
}

/* A command queued, then carried out: its result and the new view. */
static void commands_through_the_cycle(ImeEngineOwner* owner) {
  ImeOwnerResultSummary summary;
  /* With no command queued, drive gives 1; after carrying one out it gives 0. */
  CHECK(drive(owner, &summary, NULL) == 1);

  char* snapshot = learned_snapshot();
  uint64_t sequence = 0;
  CHECK(ime_owner_import(owner, snapshot, 0, &sequence) == 0 && sequence > 0);
  /* Freed while the import is still only queued, so the command must not depend on the caller's
     text. */
  ime_free_string(snapshot);
  uint64_t pending = 0;
  CHECK(ime_owner_pending_count(owner, &pending) == 0 && pending == 1);

  /* Decays out of range leave the work in its slot. */
  DetachedOwnerWork* work = NULL;
  CHECK(ime_owner_begin_next(owner, &work) == 0 && work != NULL);
  DetachedOwnerWork* second = NULL;
  /* While one piece of work is out, a second begin gives 1 and leaves its slot empty. */
  CHECK(ime_owner_begin_next(owner, &second) == 1 && second == NULL);
  PreparedOwnerWork* prepared = NULL;
  /* Just above 1 is refused, as is -0.5 below. The work stays in its slot after each refusal, so
     the same piece can be tried again. */
  CHECK(ime_owner_prepare(&work, 10000, 100000, &prepared, 1.0000001) == -1 && error_is("invalid decay"));
  CHECK(ime_owner_prepare(&work, 10000, 100000, &prepared, -0.5) == -1 && work != NULL);
  /* Negative zero equals zero and so lies within the range. Success empties the work slot, which
     is why the repeat on the next line is refused. */
  CHECK(ime_owner_prepare(&work, 10000, 100000, &prepared, -0.0) == 0 && work == NULL);
  CHECK(ime_owner_prepare(&work, 10000, 100000, &prepared, 0) == -1);
  ImeOwnerFinalization* finalization = NULL;
  /* The stages have a fixed order: publish, finish and finish_next each take the slot the stage
     before filled. No stage's handle is freed here; only the result is. */
  CHECK(ime_owner_publish(owner, &prepared, &finalization) == 0);
  ImeOwnerFinished* finished = NULL;
  CHECK(ime_owner_finish(&finalization, &finished) == 0);
  ImeOwnerResult* result = NULL;
  CHECK(ime_owner_finish_next(owner, &finished, &result) == 0);
  CHECK(ime_owner_result_read(result, &summary) == 0);
  /* The sequence ties the result to the import queued above. The effect differs by command: in
     these tests 3 follows an import, 4 a snapshot, 6 the gamma, 7 an overlay, 1 a choice and 5 the
     close. */
  CHECK(summary.sequence == sequence && summary.outcome == 1 && summary.effect == 3 &&
        summary.error_code == 0);
  CHECK((summary.flags & 1) != 0);
  ime_owner_result_free(&result);

  CHECK(ime_owner_snapshot(owner, &sequence) == 0);
  char* taken = NULL;
  CHECK(drive(owner, &summary, &taken) == 0);
  CHECK(summary.effect == 4 && (summary.flags & 8) != 0 && taken != NULL && strstr(taken, ZHONGGUO) != NULL);
  /* Released with free and not ime_free_string, unlike the texts that come straight from the
     engine. */
  free(taken);

  /* The overlay "mine" and the gamma 0.25 set below are read back by queries_and_pages, so this
     function has to run first. */
  CHECK(ime_owner_load_overlay(owner, "mine", "\xE6\x88\x91\xE4\xBB\xAC\twomen\n", &sequence) == 0);
  CHECK(drive(owner, &summary, NULL) == 0);
  CHECK(summary.effect == 7 && summary.error_code == 0);
  CHECK(ime_owner_set_cache_gamma(owner, 0.25, &sequence) == 0);
  CHECK(drive(owner, &summary, NULL) == 0 && summary.effect == 6);
}

static void queries_and_pages(ImeEngineOwner* owner) {
  ImeOwnerQuery* query = NULL;
  CHECK(ime_owner_query(owner, &query) == 0 && query != NULL);
  char* configuration = ime_owner_query_configuration(query);
  /* The comma closes the number, so a value such as 0.251 would not match. */
  CHECK(configuration != NULL && strstr(configuration, "\"cacheGamma\":0.25,") != NULL &&
        strstr(configuration, "\"id\":\"mine\"") != NULL);
  ime_free_string(configuration);
  uint64_t count = 0;
  CHECK(ime_owner_query_overlay_count(query, &count) == 0);
  char* completions = ime_owner_query_complete(query, "zh", "", 5);
  CHECK(completions != NULL);
  ime_free_string(completions);
  CHECK(ime_owner_query_complete(NULL, "zh", "", 5) == NULL);
  char* exported = ime_owner_query_export(query);
  CHECK(exported != NULL && strstr(exported, ZHONGGUO) != NULL);
  ime_free_string(exported);
  CHECK(ime_owner_query_zh_compose(query, "zhong", 3, 0) == NULL &&
        error_is("invalid input composition query"));

  ImeOwnerPage* page = NULL;
  /* Analysis takes the address of the query. Refused arguments leave the query in place for
     another try; an analysis that starts empties the slot, whether it ends in a page or is
     cancelled. */
  CHECK(ime_owner_query_zh_analyze(&query, "zhongguo", 0, 0, 0, "", 0, 0, NULL, &page) == -1 &&
        error_is("desired_count must be positive") && query != NULL);
  CHECK(ime_owner_query_zh_analyze(&query, "zhongguo", 0, 0, 4, "", 5, 0, NULL, &page) == -1 &&
        error_is("invalid Chinese layout or flags"));
  /* Keys past the layout's cap are answered with their composition and no
   * rows; a fired token still ends the analysis at once. */
  char keys[1026];
  /* Gives 1025 letters and a terminator. */
  memset(keys, 'a', sizeof keys - 1);
  keys[sizeof keys - 1] = '\0';
  CHECK(ime_owner_query_zh_analyze(&query, keys, 0, 0, 0, "", 5, 0, NULL, &page) == 0 && query == NULL &&
        page != NULL);
  ImeOwnerPageView past;
  /* The composition still holds every key, although there are no rows. */
  CHECK(ime_owner_page_read(page, &past) == 0 && past.candidate_count == 0 && past.has_more == 0 &&
        strcmp(past.candidates, "[]") == 0 && strstr(past.composition, keys) != NULL);
  ime_owner_page_free(&page);
  CHECK(ime_owner_query(owner, &query) == 0);
  ImeQueryToken* fired = ime_query_token_new();
  /* Cancelled before the call, so the result 2 does not depend on timing. The query is used up all
     the same, and a new one is fetched below. */
  ime_query_token_cancel(fired);
  CHECK(ime_owner_query_zh_analyze(&query, keys, 0, 0, 0, "", 5, 0, fired, &page) == 2 && query == NULL);
  ime_query_token_free(fired);
  CHECK(ime_owner_query(owner, &query) == 0);
  CHECK(ime_owner_query_zh_analyze(&query, "zhongguo", 0, 0, 0, "", 5, 0, NULL, &page) == 0);
  CHECK(query == NULL && page != NULL);
  ImeOwnerPageView view;
  CHECK(ime_owner_page_read(page, &view) == 0);
  CHECK(view.candidate_count > 0 && strstr(view.candidates, ZHONGGUO) != NULL);
  CHECK(strstr(view.composition, "\"keys\":\"zhongguo\"") != NULL);
  int32_t same = -1;
  CHECK(ime_owner_page_row_same(page, 0, page, 0, &same) == 0 && same == 1);
  /* Rows count from 0, so candidate_count is the first index past the end. */
  CHECK(ime_owner_page_row_same(page, 0, page, view.candidate_count, &same) == -4 &&
        error_is("engine owner: Event(InvalidRow)"));

  /* A cancelled analysis consumes the query and records nothing. */
  CHECK(ime_owner_query(owner, &query) == 0);
  ImeQueryToken* token = ime_query_token_new();
  ime_query_token_cancel(token);
  ImeOwnerPage* cancelled = NULL;
  CHECK(ime_owner_query_zh_analyze(&query, "zhongguo", 0, 0, 0, "", 5, 0, token, &cancelled) == 2);
  /* The message is still the one from the row comparison above. Neither the new query nor the
     cancelled analysis may have touched the error slot. */
  CHECK(query == NULL && cancelled == NULL && error_is("engine owner: Event(InvalidRow)"));
  ime_query_token_free(token);
  ime_owner_page_free(&page);
  CHECK(page == NULL);
}

/* UTF-16 code units of a text of the basic plane. */
static uint64_t units_of(const char* text) {
  /* Counts the bytes that are not of the form 10xxxxxx, that is, one for each character: the six
     bytes of 中国 give 2. A character beyond the basic plane would count once here but takes two
     units in UTF-16. */
  uint64_t units = 0;
  for (const char* at = text; *at != '\0'; ++at)
    if ((*at & 0xC0) != 0x80) ++units;
  return units;
}

/* A composition traced while the second row was chosen, accepted with
 * learning: its command comes back committed and the next page shows the
 * chosen word first. Bad trace arguments are refused on the way. */
static void trace_and_choice(ImeEngineOwner* owner) {
  ImeOwnerTrace* trace = NULL;
  CHECK(ime_owner_trace_new(owner, 1, 2, "shijian", 0, 0, 2, "", 8, NULL, 0, &trace) == -1 &&
        error_is("invalid owner or trace mode"));
  CHECK(ime_owner_trace_new(owner, 1, 2, "shijian", 0, 0, 0, "", 0, NULL, 0, &trace) == -1 &&
        error_is("context limit must be positive"));
  /* The refused attempts above left the slot empty, so it can be used again. The trace starts from
     the same keys that are analysed for the page below. */
  CHECK(ime_owner_trace_new(owner, 1, 2, "shijian", 0, 0, 0, "", 8, NULL, 0, &trace) == 0 && trace != NULL);
  CHECK(ime_owner_trace_edit_tail(trace, 3, "", "") == -1 && error_is("invalid edit kind"));

  ImeOwnerQuery* query = NULL;
  ImeOwnerPage* page = NULL;
  CHECK(ime_owner_query(owner, &query) == 0);
  CHECK(ime_owner_query_zh_analyze(&query, "shijian", 0, 0, 0, "", 5, 0, NULL, &page) == 0);
  ImeOwnerPageView view;
  /* The second row is the one chosen, so one candidate is not enough. */
  CHECK(ime_owner_page_read(page, &view) == 0 && view.candidate_count >= 2);
  char second[64] = "";
  /* Copied out because view is read again from another page at the end, where this word is still
     needed. */
  CHECK(row_word(view.candidates, 1, second, sizeof second));

  /* The third row has the unknown source 4. Publishing all three rows is refused; publishing the
     first two from the same array succeeds. */
  ImeOwnerUiRow rows[3] = {{0, 0, NULL, NULL, 0}, {0, 1, NULL, NULL, 0}, {4, 0, NULL, NULL, 0}};
  ImeOwnerPublication* publication = NULL;
  CHECK(ime_owner_trace_publish(owner, trace, page, rows, 3, &publication) == -1 &&
        error_is("unknown UI row source"));
  CHECK(ime_owner_trace_publish(owner, trace, page, rows, 2, &publication) == 0 && publication != NULL);
  ImeOwnerAction* action = NULL;
  /* Two rows were published, so 2 is the first index past them; 1 then picks the second row. */
  CHECK(ime_owner_publication_action(publication, 2, &action) == -4 &&
        error_is("engine owner: Event(InvalidRow)"));
  CHECK(ime_owner_publication_action(publication, 1, &action) == 0);
  ImeOwnerAction* first = NULL;
  CHECK(ime_owner_publication_action(publication, 0, &first) == 0);
  int32_t same = -1;
  CHECK(ime_owner_action_same(action, first, &same) == 0 && same == 0);
  CHECK(ime_owner_action_same(action, action, &same) == 0 && same == 1);

  /* Starts with an unknown gesture; the gesture is then corrected while the action is removed, and
     at last both are right. Each refusal therefore has one cause. */
  ImeOwnerTerminalRequest request = {7, 0, action, NULL};
  /* The length is given in UTF-16 units, not in bytes: a word of two characters such as 中国 counts
     2, not 6. */
  ImeOwnerHostInsertion insertion = {second, second, 0, units_of(second)};
  ImeOwnerProspective* prospective = NULL;
  CHECK(ime_owner_trace_prospective(trace, &request, &insertion, &prospective) == -1 &&
        error_is("unknown terminal gesture"));
  request.gesture = 0;
  request.action = NULL;
  CHECK(ime_owner_trace_prospective(trace, &request, &insertion, &prospective) == -1 &&
        error_is("invalid terminal target"));
  request.action = action;
  CHECK(ime_owner_trace_prospective(trace, &request, &insertion, &prospective) == 0 && prospective != NULL);
  /* Starts at 7 so that the 0 below shows that the call wrote it. */
  uint64_t sequence = 7;
  /* Without learning, no command is queued and the prospective stays in its slot, so the same one
     can be accepted again with learning. */
  CHECK(ime_owner_accept_choice(owner, trace, &prospective, 0, &sequence) == 0 && sequence == 0 &&
        prospective != NULL);
  CHECK(ime_owner_accept_choice(owner, trace, &prospective, 1, &sequence) == 0 && sequence > 0 &&
        prospective == NULL);
  /* The learning is committed, and the chosen word now leads the page. */
  ImeOwnerResultSummary summary;
  CHECK(drive(owner, &summary, NULL) == 0);
  CHECK(summary.sequence == sequence && summary.effect == 1 && summary.outcome == 1 &&
        summary.error_code == 0);

  /* The earlier query was used up by its analysis; a new one is needed to see the model after the
     learning. */
  CHECK(ime_owner_query(owner, &query) == 0);
  ImeOwnerPage* after = NULL;
  CHECK(ime_owner_query_zh_analyze(&query, "shijian", 0, 0, 0, "", 5, 0, NULL, &after) == 0);
  CHECK(ime_owner_page_read(after, &view) == 0);
  char lead[64] = "";
  /* The same keys now put first the word that stood second before. */
  CHECK(row_word(view.candidates, 0, lead, sizeof lead) && strcmp(lead, second) == 0);
  ime_owner_page_free(&after);

  ime_owner_action_free(&first);
  ime_owner_action_free(&action);
  ime_owner_publication_free(&publication);
  ime_owner_page_free(&page);
  ime_owner_trace_free(&trace);
  CHECK(trace == NULL && publication == NULL && action == NULL);
}

/* Closing is itself a queued command: until drive has carried it out, the owner refuses both new
   commands and the free. Takes the caller's slot because the final free empties it. */
static void closing(ImeEngineOwner** owner) {
  uint64_t sequence = 0;
  CHECK(ime_owner_close(*owner, &sequence) == 0);
  CHECK(ime_owner_free(owner) == -5 && *owner != NULL);
  CHECK(ime_owner_reset(*owner, &sequence) == -2 && error_is("engine owner: Closed"));
  ImeOwnerResultSummary summary;
  CHECK(drive(*owner, &summary, NULL) == 0 && summary.effect == 5);
  uint64_t revision = 0;
  /* Once closed, even reading the revision is refused with -2. */
  CHECK(ime_owner_view_revision(*owner, &revision) == -2);
  CHECK(ime_owner_free(owner) == 0 && *owner == NULL);
}

/* Runs after closing(), when the owner no longer exists, and opens the model file and the
   installation path that main gave it. */
static void model_file_store(void) {
  char model[4096], installation[4096], fresh[4096];
  path_in(model, "user_model.json");
  path_in(installation, "installation");
  path_in(fresh, "restored_model.json");

  CHECK(ime_model_file_store_new("zh", "", installation, NULL, 0, 0) == NULL &&
        error_is("model file store open: empty required string"));
  CHECK(ime_model_file_store_reset(NULL) == -1 && error_is("model file store reset: null model file store"));
  ime_model_file_store_free(NULL);

  /* The owner's model file, read back and restored into a missing one. */
  ImeModelFileStore* store = ime_model_file_store_new("zh", model, installation, NULL, 0, 0);
  CHECK(store != NULL);
  char* snapshot = NULL;
  CHECK(ime_model_file_store_snapshot(store, &snapshot) == 0 && snapshot != NULL);
  /* The slot still holds the first snapshot, so the call is refused; the text stays valid and is
     used below. */
  CHECK(ime_model_file_store_snapshot(store, &snapshot) == -1 &&
        error_is("model file store snapshot: output must point to an empty string slot"));
  CHECK(ime_model_file_store_import(store, NULL, 0) == -1 &&
        error_is("model file store import: null UTF-8 string"));
  char* unchanged = NULL;
  /* The owner's file exists, so the result is 2 and no text is handed back. */
  CHECK(ime_model_file_store_import_if_missing(store, snapshot, &unchanged) == 2 && unchanged == NULL);

  ImeModelFileStore* restored = ime_model_file_store_new("zh", fresh, installation, "", 0, 0);
  CHECK(restored != NULL);
  char* missing = NULL;
  /* A missing file is answered with 1, apart from the -1 of a failure. */
  CHECK(ime_model_file_store_snapshot(restored, &missing) == 1 && missing == NULL);
  /* The rejected text must not create the file, or the import that follows would give 2 and not 0. */
  CHECK(ime_model_file_store_import_if_missing(restored, "{not json", &missing) == -1 && missing == NULL);
  char* stored = NULL;
  CHECK(ime_model_file_store_import_if_missing(restored, snapshot, &stored) == 0 && stored != NULL);
  char* read_back = NULL;
  CHECK(ime_model_file_store_snapshot(restored, &read_back) == 0 && read_back != NULL);
  CHECK(stored != NULL && read_back != NULL && strcmp(stored, read_back) == 0 &&
        strstr(read_back, ZHONGGUO) != NULL);
  ime_free_string(read_back);
  /* Emptied by hand because ime_free_string gets only the pointer, and a snapshot into an occupied
     slot is refused. */
  read_back = NULL;
  CHECK(ime_model_file_store_reset(restored) == 0);
  /* Gives 0, not 1: after a reset there is still a model to read, only without the learned word. */
  CHECK(ime_model_file_store_snapshot(restored, &read_back) == 0 && strstr(read_back, ZHONGGUO) == NULL);
  CHECK(ime_model_file_store_import(restored, snapshot, 1) == 0);
  ime_free_string(read_back);
  ime_free_string(stored);
  ime_free_string(snapshot);
  ime_model_file_store_free(restored);
  ime_model_file_store_free(store);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: owner_test DIR\n");
    return 2;
  }
  /* Has to come before the first path_in, which reads dir. */
  snprintf(dir, sizeof dir, "%s", argv[1]);
  char lexicon[4096], model[4096], installation[4096];
  ImeEngine* engine = ime_engine_new(path_in(lexicon, "zh/zh.imlx"));
  CHECK(engine != NULL);
  CHECK(ime_user_attach(engine, "zh", path_in(model, "user_model.json"), NULL, 0) == 0);

  ImeEngineOwner* owner = NULL;
  /* A refused call leaves the engine with the caller, so the next line can pass the same one. */
  CHECK(ime_owner_new(&engine, "", &owner) == -1 && error_is("empty installation path") && engine != NULL);
  CHECK(ime_owner_new(&engine, path_in(installation, "installation"), &owner) == 0);
  /* Success moves the engine into the owner and empties the slot; this is why main never frees the
     engine itself. */
  CHECK(engine == NULL && owner != NULL);

  /* The order matters: each step uses the owner as the one before left it, closing() ends it, and
     the file store then reads the model it wrote. */
  refusals_of_arguments(owner);
  commands_through_the_cycle(owner);
  queries_and_pages(owner);
  trace_and_choice(owner);
  closing(&owner);
  model_file_store();

  if (failures != 0) fprintf(stderr, "%d checks failed\n", failures);
  return failures == 0 ? 0 : 1;
}
