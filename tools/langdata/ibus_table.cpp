/*
 * Copies the phrases of an SQLite input table into memory, in the order of their ids. The
 * connection and the statement sit in owning pointers, so an early failure return releases
 * whatever was opened by then. A row is checked for UTF-8 before it is kept, and one bad row fails
 * the whole read.
 */
#include "ibus_table.h"

#include <memory>

#include <sqlite3.h>

#include "text/utf8.h"

namespace tolv::langdata {
namespace {

struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

std::string column_text(sqlite3_stmt* statement, int column) {
  // SQL NULL comes back as a null pointer and becomes an empty string. The byte count is asked for
  // after the text, so it measures the UTF-8 form.
  const auto* text = sqlite3_column_text(statement, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
              : std::string();
}

}  // namespace

ime::Result<std::vector<TableRow>> read_ibus_table(const std::filesystem::path& database) {
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  // Owned before the result is checked, because SQLite usually hands out a handle on failure too,
  // and that handle must be closed.
  std::unique_ptr<sqlite3, DatabaseCloser> db(raw);
  if (opened != SQLITE_OK)
    return ime::fail("cannot open " + database.string() + ": " +
                     (raw ? sqlite3_errmsg(raw) : "out of memory"));
  sqlite3_stmt* prepared = nullptr;
  if (sqlite3_prepare_v2(db.get(), "SELECT tabkeys, phrase, freq FROM phrases ORDER BY id", -1, &prepared,
                         nullptr) != SQLITE_OK)
    return ime::fail(database.string() + " is not an input table: " + sqlite3_errmsg(db.get()));
  // Declared after the connection and so finalized before it; sqlite3_close refuses a connection
  // that still has open statements.
  std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement(prepared);
  std::vector<TableRow> rows;
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
    TableRow row{column_text(statement.get(), 0), column_text(statement.get(), 1),
                 sqlite3_column_int64(statement.get(), 2)};
    if (!ime::utf8::is_valid(row.keys) || !ime::utf8::is_valid(row.text))
      return ime::fail(database.string() + " has a row that is not UTF-8");
    rows.push_back(std::move(row));
  }
  // The loop stops on anything but a row. SQLITE_DONE alone means the end was reached; after
  // another code the rows read so far are dropped.
  if (step != SQLITE_DONE)
    return ime::fail("cannot read " + database.string() + ": " + sqlite3_errmsg(db.get()));
  return rows;
}

}  // namespace tolv::langdata
