#include "sdk/nuvesk_processing_data_base.h"

#include <string>

#include "engine/console_line.h"

namespace nuvesk::ocr {
namespace {

bool Unsupported(const char* file, int line, const char* what) {
  PrintLine(std::string(file) + "[" + std::to_string(line) + "] unsupport: " + what);
  return false;
}

}  // namespace

bool NuveskProcessingDataBase::Load(nuvesk_arsenal::c_in_pack_file& /*pack*/) {
  return Unsupported(__FILE__, __LINE__, "load from file");
}

bool NuveskProcessingDataBase::Update(nuvesk_arsenal::c_in_pack_file& /*pack*/) {
  return Unsupported(__FILE__, __LINE__, "update from file");
}

}  // namespace nuvesk::ocr
