#pragma once

// Set-up of a new session record: the replacement table, the engine
// session and (on-device) the worker thread.

#include "sdk/nuvesk_param_parser.h"

namespace nuvesk::ocr {

struct S_INTERNAL_SESSION;

class CNuveskSessionMarker {
 public:
  virtual ~CNuveskSessionMarker() = default;

  // Stores the resource folder and "res_file_prefix", runs MakeOCRSession
  // and, for the on-device ability, starts the worker. 0, 12005 for an
  // unknown ability, 10045 for the cloud ability, 12042 when the worker
  // cannot start, or MakeOCRSession's code. On failure the caller destroys
  // the record, which releases what set-up acquired.
  static int MakeSession(S_INTERNAL_SESSION& session, const CNuveskParamParser& params, const char* res_dir);
};

// Reads "warmup", "hardware_index" and "max_side_len", loads the optional
// replacement pack "<res_dir>/<prefix>p.dat" and opens the engine session on
// "<res_dir>/<prefix>m.dat". 0, 12013 for a GPU without a hardware index,
// 12008 for a replacement pack without its entries, or the engine's code
// mapped to the library's.
int MakeOCRSession(S_INTERNAL_SESSION& session, const CNuveskParamParser& params, const char* res_dir);

}  // namespace nuvesk::ocr
