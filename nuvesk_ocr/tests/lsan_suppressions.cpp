// ONNX Runtime keeps a few bytes of process-wide state that it never frees;
// the leak checker of sanitizer builds must not report them as ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libonnxruntime.so\n"; }
