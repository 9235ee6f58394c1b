#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tolv::langdata {

// One Debian package a language folder was built from.
struct SourcePackage {
  std::string name;
  std::string licence;             // as the package's copyright file gives it
  std::vector<std::string> files;  // the files that were read
};

// What a language folder holds and where it came from: written beside the
// data as "SOURCES.txt", so anyone who ships or tests with the folder can see
// the versions, the licences and how weights were made.
struct SourceRecord {
  std::string language;
  std::vector<SourcePackage> packages;
  std::vector<std::string> contents;  // one line per file of the folder
  std::vector<std::string> notes;     // what the lexicon holds, how weights were made
};

inline constexpr std::string_view kSourceRecordName = "SOURCES.txt";

// The installed version of a Debian package, from dpkg.
ime::Result<std::string> installed_version(std::string_view package);

// The record's text, with each package's installed version.
ime::Result<std::string> source_record_text(const SourceRecord& record);

}  // namespace tolv::langdata
