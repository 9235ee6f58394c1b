#include "TolvCore/Catalogs/bundled_resource.h"

#include <cstdio>
#include <cstdlib>

#include "Platform/Bundle/bundle.h"
#include "Platform/Files/file_reading.h"
#include "TolvCore/Foundation/crash_log.h"
#include "TolvCore/Foundation/log.h"

namespace tolv::core {

Result<std::string, ResourceError> readBundledResource(std::string_view name) {
  const auto bundle = platform::Bundle::main();
  const auto file = bundle->resource(name);
  if (bundle->contents().empty()) return ResourceError{"找不到程序包"};
  if (auto bytes = platform::readFile(file)) return std::move(*bytes);
  return ResourceError{"无法读取 " + file.string()};
}

void stopForBrokenResource(std::string_view name, const ResourceError& error) {
  const auto message = "内置资源 " + std::string(name) + " 不可用：" + error.reason;
  Log::error(Log::Category::panel, message);
  CrashLog::shared()->append("资源", message);
  // Whoever started the program sees why it stopped, not only that it did.
  std::fprintf(stderr, "TolvType: %s\n", message.c_str());
  std::abort();
}

}  // namespace tolv::core
