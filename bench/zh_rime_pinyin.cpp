/*
 * Runs one librime session over a temporary user folder and reads candidates from it. The
 * constructor makes the folder, starts the library, waits for its maintenance and selects the
 * schema; typing then adds keys to the session's composition until clear ends it, and the
 * destructor shuts librime down before it deletes the folder.
 */
#include "zh_rime_pinyin.h"

#include <rime_api.h>
#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace tolv::bench {
namespace {

constexpr const char* kSharedData = "/usr/share/rime-data";
constexpr const char* kOpenccData = "/usr/share/opencc";
constexpr const char* kSchema = "luna_pinyin_simp";

}  // namespace

RimePinyin::RimePinyin() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tolv-rime-pinyin-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path only
  // after this call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a librime user folder");
  folder_ = pattern;
  // The simplifier reads its conversion tables from the user folder first.
  std::error_code ignored;
  std::filesystem::create_directory_symlink(kOpenccData, folder_ / "opencc", ignored);

  RimeApi* rime = rime_get_api();
  RIME_STRUCT(RimeTraits, traits);
  // A named string, since traits holds only a pointer to its characters through setup and
  // initialize.
  const std::string user = folder_.string();
  traits.shared_data_dir = kSharedData;
  traits.user_data_dir = user.c_str();
  traits.app_name = "rime.tolv_zh_bench";
  traits.min_log_level = 3;
  rime->setup(&traits);
  rime->initialize(&traits);
  // Maintenance runs on its own thread; joining it lets that work finish before a session selects
  // the schema.
  if (rime->start_maintenance(True)) rime->join_maintenance_thread();
  session_ = rime->create_session();
  if (session_ == 0 || !rime->select_schema(session_, kSchema))
    throw std::runtime_error(std::string("librime did not take the schema ") + kSchema);
}

RimePinyin::~RimePinyin() {
  RimeApi* rime = rime_get_api();
  rime->destroy_session(session_);
  rime->finalize();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void RimePinyin::clear() { rime_get_api()->clear_composition(session_); }

std::vector<std::string> RimePinyin::type_and_page(std::string_view keys, std::size_t count) {
  RimeApi* rime = rime_get_api();
  // Nothing is cleared first: "ni" and then "hao" in a second call reads the candidates of
  // "nihao".
  for (const char key : keys) rime->process_key(session_, static_cast<unsigned char>(key), 0);
  std::vector<std::string> out;
  RimeCandidateListIterator iterator{};
  if (!rime->candidate_list_begin(session_, &iterator)) return out;
  while (out.size() < count && rime->candidate_list_next(&iterator)) out.emplace_back(iterator.candidate.text);
  rime->candidate_list_end(&iterator);
  return out;
}

}  // namespace tolv::bench
