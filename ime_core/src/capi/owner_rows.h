#pragma once

// When two rows the host was shown stand for the same choice.

#include "chinese/zh_lattice/zh_cand.h"
#include "learning/choice_event/published_row.h"

namespace ime::capi {

// Same kind and the same fields; native rows by their action's identity.
bool same_row(const choice_event::PublishedRow& a, const choice_event::PublishedRow& b);
// Candidate copies without their scores; absent equals only absent.
bool same_native_fields(const zh_lattice::ZhCand* a, const zh_lattice::ZhCand* b);

}  // namespace ime::capi
