// Letting the pages of the engines' mapped files go while the program idles,
// and bringing them back.

#include "base/mapped_file.h"
#include "capi/boundary.h"
#include "ime_core.h"

extern "C" {

uint64_t ime_release_mapped_pages(void) {
  return ime::capi::guarded_silently<uint64_t>(0, [] { return ime::MappedFile::drop_all_resident_pages(); });
}

uint64_t ime_restore_mapped_pages(void) {
  return ime::capi::guarded_silently<uint64_t>(0, [] { return ime::MappedFile::restore_all_released_pages(); });
}

}  // extern "C"
