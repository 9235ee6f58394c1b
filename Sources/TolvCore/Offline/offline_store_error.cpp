/*
 * Builds the store's file-system error and turns an error of any kind into one line of text.
 */
#include "TolvCore/Offline/offline_store_error.h"

#include <utility>

namespace tolv::core {

OfflineStoreError OfflineStoreError::fileSystem(std::string operation, std::filesystem::path path,
                                                std::error_code code) {
  return {Kind::fileSystem, std::move(operation), std::move(path), code};
}

std::string OfflineStoreError::message() const {
  switch (kind) {
    case Kind::badManifest:
      return "offline manifest: unsupported version";
    case Kind::undecodable:
      return "offline manifest: " + detail;
    case Kind::unencodable:
      return "offline manifest: text is not UTF-8";
    case Kind::fileSystem:
      // `detail` holds the operation here, giving for example "cannot remove /a/b: Permission
      // denied".
      return detail + " " + path.string() + ": " + code.message();
  }
  // Reached just for a value outside the enumeration.
  return detail;
}

}  // namespace tolv::core
