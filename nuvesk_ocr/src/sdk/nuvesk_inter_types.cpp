#include "sdk/nuvesk_inter_types.h"

#include <array>
#include <new>

#include "nuvesk_platform.h"

namespace nuvesk::ocr {

int MapEngineCode(int engine_code) {
  static constexpr std::array<int, 12> kSdkCodes = {10003, 12001, 12006, 12007, 12008, 12009,
                                                    12010, 12011, 12012, 14005, 90001, 14019};
  if (engine_code < 1 || engine_code > static_cast<int>(kSdkCodes.size())) return engine_code;
  return kSdkCodes[static_cast<std::size_t>(engine_code - 1)];
}

CNuveskSem::CNuveskSem() : handle_(nuvesk_ios_sem_create(0)) {
  if (handle_ == nullptr) throw std::bad_alloc();
}

CNuveskSem::~CNuveskSem() { nuvesk_ios_sem_destory(&handle_); }

void CNuveskSem::Post() { nuvesk_ios_sem_post(handle_); }

bool CNuveskSem::TryWait(int milliseconds) { return nuvesk_ios_sem_trywait(handle_, milliseconds); }

}  // namespace nuvesk::ocr
