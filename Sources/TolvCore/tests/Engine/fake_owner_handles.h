#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "TolvCore/Engine/native_choice_action.h"
#include "TolvCore/Engine/native_choice_page.h"

namespace tolv::core::testing {

// An engine-like stand-in for the owner's pages and actions: each handle is a
// real allocation that its release frees (so the sanitizer catches a second
// release or a use after it), releases are counted by handle id, and equality
// answers as the owner does: same query and same published row.
namespace FakeOwnerHandles {

extern const NativePageFunctions pageFunctions;
extern const NativeActionFunctions actionFunctions;

// A page of `query` whose rows are the given published row names.
ImeOwnerPage* newPage(int query, std::vector<std::string> rows);
// An action on row `row` of a publication of `query`.
ImeOwnerAction* newAction(int query, std::string row);

// The id of a live handle; ids are never reused.
int id(const ImeOwnerPage* page);
int id(const ImeOwnerAction* action);
// How often the handle with this id was released.
int releases(int id);
// Handles made and not yet released.
std::size_t liveHandles();

}  // namespace FakeOwnerHandles

}  // namespace tolv::core::testing
