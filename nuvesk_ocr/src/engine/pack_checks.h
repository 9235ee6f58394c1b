#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "arsenal/nuvesk_arsenal.h"
#include "nuvesk_result.h"

namespace nuvesk::ocr {

class NuveskOcrInstance;

// The MD5 digest of `bytes` in lower-case hexadecimal, as pack digest tables
// record it.
std::string Md5Hex(std::span<const std::uint8_t> bytes);

// Every entry of the pack that its digest table names matches its digest:
// a pack damaged in transfer or patched by hand is refused before its models
// are loaded.
common::Result<void> CheckPackDigests(const nuvesk_arsenal::c_in_pack_file& pack);

// The loaded models fit the pipeline: image inputs of rank 4, a recogniser
// output of rank 3 with one class per label of the dictionary. A mismatched
// pack would otherwise pass and then fail every image or read nothing.
common::Result<void> CheckModels(const NuveskOcrInstance& instance);

}  // namespace nuvesk::ocr
