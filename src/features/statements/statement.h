#pragma once

// A bank statement as read from the file a bank gives: the lines it lists,
// the lines it could not read with the reason, and the closing balance when
// the file gives one. The readers are pure functions from the file's bytes to
// statements; amounts are whole cents, signed (negative for a debit).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/money.h"

namespace calepa {

enum class StatementFormat : std::uint8_t { Ofx, Qif, Csv, Camt053 };

// "OFX", "QIF", "CSV" or "CAMT.053".
std::string_view statementFormatName(StatementFormat format);

struct StatementLine {
  int number = 0;           // the line of the file (or the entry's rank) it comes from
  std::string date;         // YYYY-MM-DD
  std::string label;        // the memo stands in for a missing label
  Cents amount = Cents{0};  // signed, never 0
  std::string reference;    // the bank's reference of the line, or empty
  std::string memo;
  std::string category;  // the category the file names (QIF), or empty
};

struct IgnoredLine {
  int number = 0;
  std::string reason;  // in French
};

// One account's part of a file.
struct BankStatement {
  std::string account;  // as the file names it: an IBAN, a bank and account number, or empty
  std::vector<StatementLine> lines;
  std::vector<IgnoredLine> ignored;
  std::optional<Cents> closingBalance;
  std::string closingDate;  // YYYY-MM-DD, or empty
};

// The order of day and month in dates written with two small numbers.
enum class DateOrder : std::uint8_t { Auto, DayFirst, MonthFirst };

// Which column of a table holds what (0-based), when the headings do not say.
struct CsvMapping {
  int date = -1;
  int label = -1;
  int amount = -1;  // one signed column, or
  int debit = -1;   // the two columns of debits and credits
  int credit = -1;
  bool operator==(const CsvMapping&) const = default;
};

struct StatementOptions {
  DateOrder dateOrder = DateOrder::Auto;
  std::optional<CsvMapping> mapping;
};

enum class StatementError : std::uint8_t {
  None,
  NotStatement,
  Currency,      // `detail` is the currency's code
  TooLarge,      // more than kMaxStatementBytes
  TooManyLines,  // more than kMaxStatementLines
};

inline constexpr std::size_t kMaxStatementBytes = 50u * 1024u * 1024u;
inline constexpr std::size_t kMaxStatementLines = 100000;

struct StatementReading {
  StatementError error = StatementError::None;
  std::string detail;
  StatementFormat format = StatementFormat::Csv;
  std::vector<BankStatement> statements;  // one per account of the file, at least one when read
  // The file writes dates whose day and month could be either way round:
  // they were read in `dateOrder`'s order (day first unless told).
  bool dateOrderAmbiguous = false;
  // The order the dates of two small numbers were read in.
  DateOrder dateOrder = DateOrder::DayFirst;
  // A table whose columns were not recognised from their headings: the cells
  // of its first row, for the user to say which column is what.
  std::vector<std::string> columns;
  bool needsMapping = false;

  bool ok() const { return error == StatementError::None; }
  // The French message of the error.
  std::string message() const;
};

// Reads the file's bytes in whichever format they are written.
StatementReading readStatement(std::string_view bytes, const StatementOptions& options = {});

// The readers of each format, for bytes already known to be of that format.
StatementReading readOfx(std::string_view bytes);
StatementReading readQif(std::string_view bytes, const StatementOptions& options);
StatementReading readCsv(std::string_view bytes, const StatementOptions& options);
StatementReading readCamt053(std::string_view bytes);

// What was read, as the `statement` verb prints it.
Json statementReadingJson(const StatementReading& reading);

// ---- Helpers shared by the readers ----

// An amount as banks write it: "1 234,56", "-1234.56", "1.234,56", "+12",
// "(12,50)", "12,50-", with spaces or no-break spaces between thousands and
// an optional euro sign. Nothing for any other text, or for more than two
// decimals that are not zeros.
std::optional<Cents> parseStatementAmount(std::string_view text);
// A date of the forms "25/12/2024", "25/12/24", "25.12.2024", "25-12-2024" or
// "2024-12-25", day first; nothing when it is no valid day.
std::optional<std::string> parseDayFirstDate(std::string_view text);
// The bytes as UTF-8: UTF-8 is kept (without its byte-order mark); otherwise
// `charset` when given, else what the detector finds among Windows-1252 and
// ISO-8859-15.
std::string statementTextAsUtf8(std::string_view bytes, std::string_view charset = {});

}  // namespace calepa
