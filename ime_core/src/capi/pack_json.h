#pragma once

#include <span>
#include <string>

#include "data/pack/pack_extract.h"
#include "data/pack/pack_header.h"

namespace ime::capi {

// {"lang":..,"version":..,"built_at":..}
std::string pack_metadata_json(const pack::PackMeta& meta);

// {"lang":..,"version":..,"built_at":..,"files":[{"name":..,"size":..,"sha256":..},...]}
std::string pack_manifest_json(const pack::PackMeta& meta, std::span<const pack::InstalledFile> files);

}  // namespace ime::capi
