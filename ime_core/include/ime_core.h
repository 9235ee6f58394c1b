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

/* ---- Query cancellation tokens ------------------------------------------ */

typedef struct ImeQueryToken ImeQueryToken;

/* A new token, not cancelled; the caller frees it with ime_query_token_free. */
ImeQueryToken* ime_query_token_new(void);

/* Cancels the token; safe from any thread, any number of times. NULL: no-op. */
void ime_query_token_cancel(ImeQueryToken* token);

/* Frees the token. It must not be in use by a running query. NULL: no-op. */
void ime_query_token_free(ImeQueryToken* token);

#ifdef __cplusplus
}
#endif

#endif /* IME_CORE_H */
