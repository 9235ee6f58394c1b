#pragma once

namespace tolv::core {

// Frees what OpenSSL keeps for the calling thread (its error queue, its
// random generators); its next use there sets it up again. OpenSSL frees it
// by itself only as the thread ends, and only until its own clean-up at the
// process's exit: a thread that ends after that (one joined by a static
// object's destructor), or that is still ending as the leak checker of a
// sanitizer build runs (Qt's pool threads, which the pool stops waiting for
// before they have ended), leaves it behind. Work of ours that used OpenSSL
// on such a thread calls it as it ends.
void endCryptoThreadState();

}  // namespace tolv::core
