/*
 * Joins "packs" to the application-support folder; the join itself creates nothing on disk.
 */
#include "TolvCore/Engine/packs_root.h"

#include "Platform/Files/folders.h"

namespace tolv::core {

std::filesystem::path packsRoot() { return platform::Folders::applicationSupport() / "packs"; }

}  // namespace tolv::core
