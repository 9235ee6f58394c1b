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
