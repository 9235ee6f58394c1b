// Fuzz target of the core's small documents read from files and resources:
// the first byte picks the reader, the rest is the document (key layouts and
// the system's text replacements database are read from a file). Besides not
// crashing, what a reader accepts and its writer writes back must read back
// equal (phrases, offline manifest, download record), and every other reader
// must answer every lookup of what it read. The phrase TSV goes through a
// store and back.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

#include "TolvCore/Base/localization_table.h"
#include "TolvCore/Catalogs/candidate_skin_catalog.h"
#include "TolvCore/Catalogs/hud_style.h"
#include "TolvCore/Offline/download_sidecar.h"
#include "TolvCore/Offline/offline_manifest.h"
#include "TolvCore/Phrases/phrase_store.h"
#include "TolvCore/Phrases/system_text_replacements.h"
#include "TolvCore/Session/key_layout.h"
#include "TolvCore/Settings/published_client_config.h"
#include "fuzz_support.h"

namespace {

using namespace tolv::core;

void check_phrases(std::string_view bytes) {
  const auto contents = PhraseStore::decodeFile(bytes);
  if (!contents) return;
  const auto again = PhraseStore::decodeFile(PhraseStore::encodeFile(contents->items));
  FUZZ_REQUIRE(again.has_value() && again->items == contents->items && !again->migratedFromV1);
}

// The phrase TSV a user imports: what a store exports after reading it reads
// into another store as the same phrases.
void check_phrase_tsv(std::string_view tsv) {
  tolv::fuzz::scratch().clear();
  PhraseStore store(tolv::fuzz::scratch().path() / "user_phrases.json");
  if (!store.importTSV(tsv, false)) return;
  PhraseStore copy(tolv::fuzz::scratch().path() / "copy.json");
  FUZZ_REQUIRE(copy.importTSV(store.exportTSV(), false).has_value());
  // The export drops carriage returns.
  const auto shown = [](const PhraseStore& phrases) {
    std::multiset<std::tuple<std::string, std::string, bool>> out;
    for (const UserPhrase& phrase : phrases.all()) {
      std::string text = phrase.text;
      std::erase(text, '\r');
      out.emplace(text, phrase.shortcut, phrase.pinned);
    }
    return out;
  };
  FUZZ_REQUIRE(shown(copy) == shown(store));
}

void check_offline_manifest(std::string_view bytes) {
  const auto decoded = OfflineManifest::decode(bytes);
  const auto* manifest = std::get_if<OfflineManifest>(&decoded);
  if (manifest == nullptr) return;
  const auto encoded = manifest->encode();
  const auto* text = std::get_if<std::string>(&encoded);
  if (text == nullptr) return;
  const auto again = OfflineManifest::decode(*text);
  FUZZ_REQUIRE(std::holds_alternative<OfflineManifest>(again) && std::get<OfflineManifest>(again) == *manifest);
}

void check_sidecar(std::string_view bytes) {
  const auto sidecar = DownloadSidecar::decode(bytes);
  if (!sidecar) return;
  const auto again = DownloadSidecar::decode(sidecar->encode());
  FUZZ_REQUIRE(again.has_value() && *again == *sidecar);
}

void check_text_replacements(std::string_view bytes) {
  const auto file = tolv::fuzz::scratch().write("TextReplacements.db", bytes);
  const auto pairs = SystemTextReplacements::read(file.string());
  if (!pairs) return;
  for (const auto& [shortcut, phrase] : *pairs) FUZZ_REQUIRE(!shortcut.empty() && !phrase.empty());
}

void check_localization(std::string_view text) {
  const LocalizationTable table = LocalizationTable::parse(text);
  const auto keys = table.keys();
  FUZZ_REQUIRE(keys.size() == table.size());
  for (const std::string& key : keys) {
    FUZZ_REQUIRE(table.row(key) != nullptr);
    for (const char* column : {"zh", "en", "mvf", "mn_cyrl", "kk_arab"}) (void)table.text(key, column);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes = tolv::fuzz::text_of(data + 1, size - 1);
  switch (data[0] % 10) {
    case 0: check_phrases(bytes); break;
    case 1: check_offline_manifest(bytes); break;
    case 2: check_sidecar(bytes); break;
    case 3: check_localization(bytes); break;
    case 4: (void)CandidateSkinCatalog::decode(bytes); break;
    case 5: (void)HudStyle::decode(bytes); break;
    case 6: (void)PublishedClientConfig::decode(bytes); break;
    case 7: check_text_replacements(bytes); break;
    case 8: check_phrase_tsv(bytes); break;
    default: {
      const auto file = tolv::fuzz::scratch().write("layout.json", bytes);
      for (const Language language : {Language::bo, Language::mvf, Language::zh, Language::latin})
        (void)KeyLayout::load(file, language);
    }
  }
  return 0;
}
