#pragma once

#include "base/query_token.h"
#include "ime_core.h"

// The C handle is the engine's token itself, so engine calls can take it as
// `const ime::ImeQueryToken*` without any lookup.
struct ImeQueryToken : ime::ImeQueryToken {};
