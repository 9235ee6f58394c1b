#pragma once

// The session layer: creating a session record from a parsed parameter
// string and ending it. Begin and end of all sessions are serialised by one
// process-wide recursive mutex.

#include <memory>
#include <string>

#include "sdk/nuvesk_inter_types.h"
#include "sdk/nuvesk_param_parser.h"

namespace nuvesk::ocr {

struct S_INTERNAL_SESSION;

// Builds a session of `ability` from `params`: reads "res_dir", "hardware",
// "language" (absent or "zho" is "chs") and "mode", then sets the session up
// (engine session, replacement table, worker). 0 with the record in
// `session`, or a code with `session` untouched and nothing left behind.
// The signature is left to the caller. `version` is logged.
int NuveskSessionBegin(ENuveskAbilityTypes ability, const std::string& version,
                       const CNuveskParamParser& params, std::unique_ptr<S_INTERNAL_SESSION>& session);
// The body of NuveskSessionBegin, under the session mutex.
int NuveskSessionBeginOnce(ENuveskAbilityTypes ability, const CNuveskParamParser& params,
                           std::unique_ptr<S_INTERNAL_SESSION>& session);

// Ends a session: waits for a put or get under way, drops the task, stops and
// joins the worker, releases the engine session, clears the signature and
// frees the record. Returns 0.
int NuveskSessionEnd(std::unique_ptr<S_INTERNAL_SESSION> session);

}  // namespace nuvesk::ocr
