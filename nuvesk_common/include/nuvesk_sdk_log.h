#pragma once

// Logging of the OCR libraries. Until a host calls NuveskLoggerInit, lines go
// to the built-in default logger on standard output at level "info".

#include <sstream>
#include <string>

#include "nuvesk_common_export.h"

// Switches the process to a rotating log file "<folder>/<name>.log" keeping at
// most `count` files of `sizeMiB` MiB each. level: 0 trace .. 6 off. A level of
// 6, or a size or count of 0 or less, switches all logging off instead and
// returns true. Returns false, with the previous logging kept, when the folder
// cannot be made, the level is outside 0..6 or the file logger cannot be set
// up (file not openable, name already in use). `unused` is not consulted.
NUVESK_COMMON_EXPORT bool NuveskLoggerInit(const std::string& folder, int level, int sizeMiB,
                                          int count, const std::string& name, bool unused);

// Drops every logger, the default one included; the level functions are
// silent afterwards until the next successful NuveskLoggerInit.
NUVESK_COMMON_EXPORT void NuveskLoggerUninit();

// Log the text of `message` at debug, info, warning and error with the
// caller's source position. The text is logged verbatim ("{" included).
// Null file or function pointers are logged as empty names.
NUVESK_COMMON_EXPORT void NuveskLogD(const std::stringstream& message, const char* file,
                                    const char* function, int line);
NUVESK_COMMON_EXPORT void NuveskLogI(const std::stringstream& message, const char* file,
                                    const char* function, int line);
NUVESK_COMMON_EXPORT void NuveskLogW(const std::stringstream& message, const char* file,
                                    const char* function, int line);
NUVESK_COMMON_EXPORT void NuveskLogE(const std::stringstream& message, const char* file,
                                    const char* function, int line);
