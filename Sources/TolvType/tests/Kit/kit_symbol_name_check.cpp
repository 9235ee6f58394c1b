// Compiled, never linked, by the tests TolvType.KitSymbols.*: with
// TOLV_SYMBOL_NAME naming a symbol the kit draws it compiles, with any other
// name the compiler refuses it.
#include "TolvType/Kit/kit_symbols.h"

constexpr tolv::app::KitSymbol kAsked(TOLV_SYMBOL_NAME);
static_assert(kAsked.name() == TOLV_SYMBOL_NAME);
