/*
 * A C program that uses nuvesk_ocr the way the application does, linked
 * with libnuvesk_ocr.so alone: it writes the version, begins a session,
 * puts each image file named on the command line once and writes every line
 * JSON it receives, then ends the session.
 *
 *   ocr_c_client OUTPUT SESSION_PARAMS IMAGE...
 *
 * OUTPUT receives one record per line (standard output carries the
 * library's log): "version <length> <text>", then per image the line JSON
 * texts it delivered followed by "put <file> <code>", then "end <code>".
 * Exit status 0 when every call succeeded.
 */
#include <stdio.h>
#include <stdlib.h>

#include "nuvesk_ocr.h"

static void write_line(void* user_data, const char* line_json) {
  fprintf((FILE*)user_data, "%s\n", line_json);
}

static char* read_file(const char* path, long* size) {
  FILE* file = fopen(path, "rb");
  char* data = NULL;
  if (file == NULL) return NULL;
  if (fseek(file, 0, SEEK_END) == 0 && (*size = ftell(file)) > 0 && fseek(file, 0, SEEK_SET) == 0) {
    data = malloc((size_t)*size);
    if (data != NULL && fread(data, 1, (size_t)*size, file) != (size_t)*size) {
      free(data);
      data = NULL;
    }
  }
  fclose(file);
  return data;
}

int main(int argc, char** argv) {
  char version[128];
  void* session = NULL;
  FILE* output;
  int failed = 0;
  int code;
  int i;
  if (argc < 4) {
    fprintf(stderr, "usage: ocr_c_client OUTPUT SESSION_PARAMS IMAGE...\n");
    return 2;
  }
  output = fopen(argv[1], "w");
  if (output == NULL) {
    fprintf(stderr, "ocr_c_client: cannot write %s\n", argv[1]);
    return 1;
  }
  fprintf(output, "version %d ", NuveskOCRVersion(version, (int)sizeof version));
  fprintf(output, "%s\n", version);
  code = NuveskOCRSessionBegin(argv[2], &session);
  if (code != NUVESK_OCR_OK) {
    fprintf(output, "begin %d\n", code);
    fclose(output);
    return 1;
  }
  for (i = 3; i < argc; ++i) {
    long size = 0;
    char* image = read_file(argv[i], &size);
    if (image == NULL) {
      fprintf(stderr, "ocr_c_client: cannot read %s\n", argv[i]);
      failed = 1;
      continue;
    }
    code = NuveskOCRPut(session, "input_mode=once", image, (int)size, write_line, output);
    fprintf(output, "put %s %d\n", argv[i], code);
    if (code != NUVESK_OCR_OK) failed = 1;
    free(image);
  }
  code = NuveskOCRSessionEnd(session);
  fprintf(output, "end %d\n", code);
  if (fclose(output) != 0) failed = 1;
  return failed || code != NUVESK_OCR_OK;
}
