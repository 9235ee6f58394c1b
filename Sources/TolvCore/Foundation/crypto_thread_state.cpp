/*
 * Releases the calling thread's OpenSSL state through the library's own call.
 */
#include "TolvCore/Foundation/crypto_thread_state.h"

#include <openssl/crypto.h>

namespace tolv::core {

void endCryptoThreadState() { OPENSSL_thread_stop(); }

}  // namespace tolv::core
