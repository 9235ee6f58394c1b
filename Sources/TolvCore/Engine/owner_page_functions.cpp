/*
 * Binds the engine library's page-free and same-row functions into one constant table.
 */
#include "TolvCore/Engine/owner_page_functions.h"

#include <ime_core.h>

namespace tolv::core {

const NativePageFunctions engineOwnerPageFunctions{&ime_owner_page_free, &ime_owner_page_row_same};

}  // namespace tolv::core
