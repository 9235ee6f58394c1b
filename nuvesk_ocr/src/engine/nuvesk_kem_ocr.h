#pragma once

// The on-device OCR engine as the session layer sees it: open an engine
// session for one language from a resource folder, recognise encoded images
// line by line, close it. These functions are internal to libnuvesk_ocr
// (hidden, not exported) and return the engine codes below.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Engine codes. The session layer maps 1 to 12 to its own codes.
enum {
  KEM_OCR_OK = 0,
  // Missing or invalid argument, or an image that cannot be decoded or read.
  KEM_OCR_BAD_ARGUMENT = 2,
  KEM_OCR_UNSUPPORTED = 3,
  // The model pack does not serve the language.
  KEM_OCR_LANGUAGE_NOT_SERVED = 5,
  // The model pack cannot be loaded, its "params" is not JSON, or no engine
  // can be built from it.
  KEM_OCR_BAD_MODEL_PACK = 6,
  // Memory ran out while reading an image. The value lies outside the
  // mapped range, so the session layer passes it on unchanged as its
  // "processing failed" code.
  KEM_OCR_MEMORY_EXHAUSTED = 12042,
};

typedef struct tag_NUVESK_POINT {
  int32_t x;
  int32_t y;
} tag_NUVESK_POINT;

typedef struct tag_NUVESK_BOUNDS {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
} tag_NUVESK_BOUNDS;

// The corners of one text line in pixels of the decoded image. Note the
// order: bottom-left comes before bottom-right. bounding_rect is x0, y0,
// x2 - x0, y2 - y0 of the box (corners 0..3 from top-left clockwise). A line
// without a box has all values 0.
typedef struct tag_NUVESK_TEXT_RECT {
  tag_NUVESK_POINT top_left;
  tag_NUVESK_POINT top_right;
  tag_NUVESK_POINT bottom_left;
  tag_NUVESK_POINT bottom_right;
  tag_NUVESK_BOUNDS bounding_rect;
} tag_NUVESK_TEXT_RECT;

// Called once per line in reading order: the caller's user data, the line's
// NUL-terminated UTF-8 text (possibly empty), its score and its corners.
// Both pointers are valid only during the call.
typedef void (*kem_ocr_line_callback)(void* user_data, const char* text, float score,
                                      const tag_NUVESK_TEXT_RECT* rect);

// Opens an engine session from "<res_dir>/<prefix>m.dat" (prefix may be
// null or empty) for `language`, which the pack's ability list must name
// exactly. max_side_len -1 keeps the pack's longest-side limit, any other
// value replaces it. device_index and warm_up are not read. On 0, *handle
// holds a new handle for kem_ocr_uninit.
int kem_ocr_init_by_dir(const char* language, const char* res_dir, const char* prefix, int device_index,
                        int warm_up, int max_side_len, void** handle);

// Not supported: always 3, nothing is read or written.
int kem_ocr_init_by_file(const char* language, const char* data, int size, int device_index, int warm_up,
                         void** handle);

// Destroys *handle and sets it to null; 2 for a null pointer or handle.
int kem_ocr_uninit(void** handle);

// Decodes one encoded image (PNG, JPEG, BMP, WebP, TIFF, PBM/PGM/PPM; a
// JPEG above the decoding limit is read reduced, any other image above it is
// refused with 2) and reports its lines to `callback` (may be null) before
// returning; 12042 when memory runs out. input_mode and the reserved
// values are not read. One handle must not read on two threads at once.
int kem_ocr_read(void* handle, int input_mode, const void* data, int size, int reserved_a, int reserved_b,
                 kem_ocr_line_callback callback, void* user_data);

// Both return 0.
int kem_ocr_ver(void);
int kem_ocr_working_thread(void);

#ifdef __cplusplus
}
#endif
