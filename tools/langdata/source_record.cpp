/*
 * Writes the provenance text of a language folder, asking dpkg for the version of each package as
 * it goes. source_record_text calls installed_version once per listed package, and the first
 * failure ends the whole record, so no text comes back with a version missing.
 */
#include "source_record.h"

#include <stdio.h>

#include <algorithm>
#include <array>
#include <memory>

namespace tolv::langdata {
namespace {

// Package names reach a shell command line: only Debian's own name
// characters are let through.
bool is_package_name(std::string_view name) {
  // Quotes, spaces, semicolons and capitals all fail, as does an empty name. This must run before
  // the name is joined to the command below.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
  });
}

struct PipeCloser {
  void operator()(FILE* pipe) const { pclose(pipe); }
};

}  // namespace

ime::Result<std::string> installed_version(std::string_view package) {
  if (!is_package_name(package)) return ime::fail("not a Debian package name: " + std::string(package));
  // The single quotes keep the shell from expanding ${Version} itself; dpkg-query has to receive
  // it as written.
  const std::string command = "dpkg-query -W -f='${Version}' " + std::string(package) + " 2>/dev/null";
  // The deleter closes the pipe if appending to the string throws before the explicit close.
  std::unique_ptr<FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
  if (!pipe) return ime::fail("cannot run dpkg-query");
  std::string version;
  std::array<char, 256> buffer;
  while (const std::size_t got = fread(buffer.data(), 1, buffer.size(), pipe.get()))
    version.append(buffer.data(), got);
  // Closed by hand because the exit status is needed; release() keeps the deleter from closing the
  // pipe a second time.
  const int status = pclose(pipe.release());
  // An empty answer counts as not installed even when the command exits with 0.
  if (status != 0 || version.empty())
    return ime::fail("Debian package " + std::string(package) +
                     " is not installed (scripts/setup installs it)");
  return version;
}

ime::Result<std::string> source_record_text(const SourceRecord& record) {
  std::string text = "Language folder \"" + record.language +
                     "\", built from Debian packages by tools/langdata; nothing in it is hand-made.\n";
  for (const SourcePackage& package : record.packages) {
    IME_TRY_ASSIGN(version, installed_version(package.name));
    text += "\npackage: " + package.name + "\nversion: " + version + "\nlicence: " + package.licence +
            "\ncopyright: /usr/share/doc/" + package.name + "/copyright\n";
    for (const std::string& file : package.files) text += "read: " + file + '\n';
  }
  text += "\nfiles:\n";
  for (const std::string& line : record.contents) text += "  " + line + '\n';
  text += "\nnotes:\n";
  for (const std::string& note : record.notes) text += "  " + note + '\n';
  return text;
}

}  // namespace tolv::langdata
