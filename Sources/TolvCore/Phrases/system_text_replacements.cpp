/*
 * Reads shortcut and phrase pairs from an SQLite database and stores them as phrases. read opens
 * the file through a URI, picks the query that fits the table's columns and collects the usable
 * rows, reporting failures as an ImportError with a kind and a detail. importInto finishes that
 * read before it touches the store, then checks each pair against the phrase rules and against a
 * snapshot of the stored texts, and hands what remains to upsert.
 */
#include "TolvCore/Phrases/system_text_replacements.h"

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>

#include "TolvCore/Phrases/phrase_store.h"

namespace tolv::core {
namespace {

// sqlite3_close refuses to close a connection that still has open statements. A Statement must
// therefore be destroyed before its Database, which read ensures by declaring it later.
struct DatabaseCloser {
  void operator()(sqlite3* database) const { sqlite3_close(database); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

constexpr const char* kTable = "ZTEXTREPLACEMENTENTRY";

// The path as the path part of an SQLite URI. Every byte but the unreserved
// ones and "/" is percent-encoded, so a "?" or "#" in a folder name stays part
// of the name instead of adding URI parameters.
std::string uriPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : path) {
    // Bytes from 0x80 up may be negative as plain char; unsigned, they give table indexes from 0
    // to 15 below. A "?" is 0x3F and becomes "%3F".
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                       byte == '~' || byte == '/';
    if (plain) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0xF];
    }
  }
  return encoded;
}

// Copies the message, because SQLite may overwrite its buffer on the next call for the same
// connection.
std::string lastError(sqlite3* database) { return sqlite3_errmsg(database); }

// Returns null on failure and leaves the reason on the connection, so a caller that wants it must
// call lastError before using the connection again.
Statement prepare(sqlite3* database, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  return Statement(statement);
}

bool columnExists(sqlite3* database, const char* table, const char* column) {
  auto statement = prepare(database, "SELECT name FROM pragma_table_info(?1)");
  if (!statement || sqlite3_bind_text(statement.get(), 1, table, -1, SQLITE_STATIC) != SQLITE_OK)
    return false;
  while (sqlite3_step(statement.get()) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    // SQLite column names ignore case, hence the comparison without case.
    if (name != nullptr && sqlite3_stricmp(name, column) == 0) return true;
  }
  return false;
}

// A present, non-empty text column.
std::optional<std::string> textColumn(sqlite3_stmt* statement, int column) {
  // The type is asked for first, since it is undefined once sqlite3_column_text has converted the
  // value.
  if (sqlite3_column_type(statement, column) == SQLITE_NULL) return std::nullopt;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  // Asked for after the text, so the length is that of the UTF-8 form just fetched.
  const int length = sqlite3_column_bytes(statement, column);
  if (text == nullptr || length <= 0) return std::nullopt;
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace

std::string SystemTextReplacements::ImportError::description() const {
  switch (kind) {
    case Kind::notFound:
      return (detail.empty() ? std::string("没有找到系统文本替换数据库。")
                             : "没有找到系统文本替换数据库(" + detail + ")。") +
             "在「系统设置 → 键盘 → 文本替换」里添加过短语才会有这个文件。";
    case Kind::cannotOpen:
      return "系统文本替换数据库无法读取:" + detail;
    case Kind::queryFailed:
      return "读取系统文本替换失败:" + detail;
    case Kind::cannotSave:
      return "短语文件无法写入,导入已停止。";
  }
  return {};
}

Result<SystemTextReplacements::Pairs, SystemTextReplacements::ImportError> SystemTextReplacements::read(
    std::optional<std::string_view> databasePath) {
  std::error_code error;
  // The error_code overload keeps a failed check from throwing; such a path is reported as not
  // found.
  if (!databasePath || databasePath->empty() ||
      !std::filesystem::exists(std::filesystem::path(*databasePath), error)) {
    return ImportError{ImportError::Kind::notFound, std::string(databasePath.value_or(""))};
  }
  // Immutable: a writer of the file is never locked out or waited for.
  const auto uri = "file:" + uriPath(*databasePath) + "?immutable=1";
  sqlite3* opened = nullptr;
  const int result = sqlite3_open_v2(uri.c_str(), &opened, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  // Takes ownership before the result is checked, because SQLite usually hands out a connection
  // even when opening fails, and that one must be closed too.
  Database database(opened);
  // Without a connection there is no message to ask for, so the numeric result code stands in the
  // detail.
  if (!database) return ImportError{ImportError::Kind::cannotOpen, "sqlite " + std::to_string(result)};
  if (result != SQLITE_OK) return ImportError{ImportError::Kind::cannotOpen, lastError(database.get())};

  // The filter is used only if the column exists, as naming an absent column would make the query
  // fail. A null mark counts as not deleted.
  const char* sql = columnExists(database.get(), kTable, "ZWASDELETED")
                        ? "SELECT ZSHORTCUT, ZPHRASE FROM ZTEXTREPLACEMENTENTRY "
                          "WHERE ZWASDELETED IS NULL OR ZWASDELETED = 0"
                        : "SELECT ZSHORTCUT, ZPHRASE FROM ZTEXTREPLACEMENTENTRY";
  auto statement = prepare(database.get(), sql);
  if (!statement) return ImportError{ImportError::Kind::queryFailed, lastError(database.get())};
  Pairs pairs;
  // Any step result but a row ends the read with what was read so far.
  while (sqlite3_step(statement.get()) == SQLITE_ROW) {
    auto shortcut = textColumn(statement.get(), 0);
    auto phrase = textColumn(statement.get(), 1);
    if (shortcut && phrase) pairs.emplace_back(std::move(*shortcut), std::move(*phrase));
  }
  return pairs;
}

Result<SystemTextReplacements::ImportSummary, SystemTextReplacements::ImportError>
SystemTextReplacements::importInto(PhraseStore& store, std::optional<std::string_view> databasePath) {
  TOLV_TRY_ASSIGN(pairs, read(databasePath));
  // Built once: a row imported now is no duplicate of a later row.
  std::map<std::string, std::string, std::less<>> storedTexts;
  for (const auto& phrase : store.all()) {
    // Phrases without a shortcut cannot match a row. If two share a shortcut, the first one listed
    // is the one compared.
    if (!phrase.shortcut.empty()) storedTexts.try_emplace(phrase.shortcut, phrase.text);
  }
  ImportSummary summary;
  // Each row ends in exactly one of the three counters, so after a completed import they add up to
  // this total.
  summary.total = pairs.size();
  for (const auto& [shortcut, text] : pairs) {
    const auto code = PhraseStore::normalizeShortcut(shortcut);
    // An empty code is refused here even if normalizeShortcut accepts it, because the id is built
    // from the code and would be the bare prefix.
    const auto phrase =
        code && !code->empty()
            ? PhraseStore::normalize(std::string(PhraseStore::legacyIdPrefix) + *code, text, *code, 0)
            : std::nullopt;
    if (!phrase) {
      ++summary.skippedInvalid;
      continue;
    }
    // Compares the normalized shortcut and text, so a row that differs from the stored phrase only
    // in ways normalize evens out is still a duplicate.
    if (const auto stored = storedTexts.find(phrase->shortcut);
        stored != storedTexts.end() && stored->second == phrase->text) {
      ++summary.skippedDuplicate;
      continue;
    }
    // Read afresh for each row, since an added phrase raises the count: with 7 phrases stored the
    // row gets 7, and the one after a new phrase gets 8.
    const auto sortOrder = static_cast<std::int64_t>(store.count());
    // The values passed the phrase rules above, so a refusal is a failed write.
    if (!store.upsert(phrase->id, phrase->text, phrase->shortcut, sortOrder, false)) {
      return ImportError{ImportError::Kind::cannotSave, {}};
    }
    ++summary.imported;
  }
  return summary;
}

}  // namespace tolv::core
