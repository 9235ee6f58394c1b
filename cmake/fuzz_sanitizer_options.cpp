// Linked into the libFuzzer builds of the fuzz targets. They use the shared
// ASan runtime like the rest of a clang sanitizer build, and libFuzzer makes
// the driver name the C++ library ahead of it; the runtime works all the same
// from there, but by default stops a program whose first library it is not.
extern "C" const char* __asan_default_options() { return "verify_asan_link_order=0"; }
