// The CSV reader, for tables as French banks export them: lines of account
// information before the table, its headings, its rows, a balance after it.
// The separator is the one that gives the most rows of one same width; the
// columns are recognised from their headings, or given by the user.

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_fold.h"
#include "core/texts.h"
#include "features/statements/statement.h"

namespace calepa {
namespace {

// The number cannot be worked out from the row's index, as blank rows are dropped and a quoted
// cell may span lines.
struct Row {
  int number = 0;  // the line of the file where the row starts
  std::vector<std::string> cells;
};

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Splits the text into rows of cells; a quoted cell may hold separators,
// doubled quotes and line breaks.
std::vector<Row> splitRows(std::string_view text, char separator, std::size_t maxRows) {
  std::vector<Row> rows;
  Row row;
  std::string cell;
  // quoted is true between the quotes; wasQuoted lasts until the cell ends and keeps its outer
  // spaces, which are trimmed from an unquoted cell.
  bool quoted = false;
  bool wasQuoted = false;
  int line = 1;
  row.number = 1;
  auto endCell = [&] {
    row.cells.push_back(wasQuoted ? cell : std::string(trimmed(cell)));
    cell.clear();
    wasQuoted = false;
  };
  auto endRow = [&] {
    endCell();
    // An empty line gives one empty cell and is dropped. A line of separators alone has several
    // cells and stays; blankRow skips it later.
    const bool blank = row.cells.size() == 1 && row.cells[0].empty();
    if (!blank) rows.push_back(std::move(row));
    row = Row{};
    // The new row takes the current line number, so callers count the line break before ending the
    // row.
    row.number = line;
  };
  // Stops once there are more than maxRows rows, so the caller can tell that the limit was passed
  // without the whole text being split.
  for (std::size_t i = 0; i < text.size() && rows.size() <= maxRows; ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        // A doubled quote stands for one: "a ""b""" reads as a "b". The second one is skipped so
        // that it does not close the cell.
        if (i + 1 < text.size() && text[i + 1] == '"') {
          cell += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        // Drops the carriage return of a pair, so a line break inside a cell is stored as a single
        // line feed.
        continue;
      } else {
        if (c == '\n') ++line;
        cell += c;
      }
      continue;
    }
    // A quote opens a quoted cell only when nothing but blanks stands before it. In rue "X" the
    // quotes are kept as ordinary characters.
    if (c == '"' && trimmed(cell).empty()) {
      cell.clear();
      quoted = true;
      wasQuoted = true;
    } else if (c == separator) {
      endCell();
    } else if (c == '\n') {
      ++line;
      endRow();
    } else if (c == '\r') {
      // The line feed that follows will end the row; ending it here too would count the line
      // twice. A carriage return alone ends the row itself.
      if (i + 1 < text.size() && text[i + 1] == '\n') continue;
      ++line;
      endRow();
    } else {
      cell += c;
    }
  }
  // Closes a last row without a line break. After a final line break this makes one blank row,
  // which endRow drops.
  endRow();
  return rows;
}

// How many rows have the most common width of two cells or more, and that width.
std::pair<std::size_t, std::size_t> commonWidth(const std::vector<Row>& rows) {
  // Rows of one cell are left out, so a separator that never occurs scores 0. On equal counts the
  // wider table wins: widths 2, 2, 5, 5 give a count of 2 and a width of 5.
  std::map<std::size_t, std::size_t> counts;
  for (const Row& row : rows) {
    if (row.cells.size() >= 2) ++counts[row.cells.size()];
  }
  std::pair<std::size_t, std::size_t> best{0, 0};
  for (const auto& [width, count] : counts) {
    if (count > best.first || (count == best.first && width > best.second)) best = {count, width};
  }
  return best;
}

// A heading in the form its name is compared in: lower case, without accents,
// without what stands between brackets.
std::string headingKey(std::string_view heading) {
  // "Libellé" becomes "libelle" and "Montant (EUR)" becomes "montant". The names compared with the
  // result have to be written in this form, without accents, and with a space where a heading has
  // an apostrophe, hyphen, dot, colon or underscore.
  std::string folded = foldText(heading, TextFold::Label);
  std::string out;
  bool bracket = false;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    const auto c = static_cast<unsigned char>(folded[i]);
    // An opening bracket that is never closed drops the rest of the heading.
    if (c == '(' || c == '[') bracket = true;
    if (bracket) {
      if (c == ')' || c == ']') bracket = false;
      continue;
    }
    // In UTF-8 the byte C3 starts the accented Latin letters from À to ÿ. Both bytes are consumed;
    // a letter outside the ranges below, such as ñ, disappears.
    if (c == 0xC3 && i + 1 < folded.size()) {
      const auto d = static_cast<unsigned char>(folded[++i]);
      if (d >= 0xA0 && d <= 0xA5) {
        out += 'a';
      } else if (d == 0xA7) {
        out += 'c';
      } else if (d >= 0xA8 && d <= 0xAB) {
        out += 'e';
      } else if (d >= 0xAC && d <= 0xAF) {
        out += 'i';
      } else if (d >= 0xB2 && d <= 0xB6) {
        out += 'o';
      } else if (d >= 0xB9 && d <= 0xBC) {
        out += 'u';
      }
      continue;
    }
    if (c == '.' || c == ':' || c == '_' || c == '\'' || c == '-') {
      out += ' ';
      continue;
    }
    out += static_cast<char>(c);
  }
  return std::string(trimmed(out));
}

// An index of -1 means the table has no such column. A table is usable with one date of either
// kind and at least one amount column, so a debit column alone is enough.
struct Columns {
  CsvMapping mapping;
  int valueDate = -1;
  int reference = -1;
  int memo = -1;
  int currency = -1;
  bool complete() const {
    return (mapping.date >= 0 || valueDate >= 0) &&
           (mapping.amount >= 0 || mapping.debit >= 0 || mapping.credit >= 0);
  }
};

// The first column of a kind keeps its place, as take does not overwrite.
// "Date;Libellé;Débit;Crédit" gives date 0, label 1, debit 2, credit 3.
Columns columnsFromHeadings(const Row& row) {
  Columns columns;
  for (std::size_t i = 0; i < row.cells.size(); ++i) {
    const std::string key = headingKey(row.cells[i]);
    const int at = static_cast<int>(i);
    auto take = [&](int& slot) {
      if (slot < 0) slot = at;
    };
    // Value dates are tested before the plain "date" prefix, which would otherwise claim them as
    // the booking date.
    if (key.starts_with("date de valeur") || key.starts_with("date valeur") || key == "valeur") {
      take(columns.valueDate);
    } else if (key.starts_with("date")) {
      take(columns.mapping.date);
    } else if (key.starts_with("libelle") || key.starts_with("intitule") ||
               key.starts_with("description") || key.starts_with("designation") ||
               key.starts_with("nature") || key == "operation" || key == "tiers" ||
               key == "beneficiaire") {
      // A second heading of the label family, such as "Nature" after "Libellé", becomes the memo
      // if that is still free.
      if (columns.mapping.label < 0) {
        columns.mapping.label = at;
      } else {
        take(columns.memo);
      }
    } else if (key.starts_with("montant") || key == "somme") {
      take(columns.mapping.amount);
    } else if (key.starts_with("debit")) {
      take(columns.mapping.debit);
    } else if (key.starts_with("credit")) {
      take(columns.mapping.credit);
    } else if (key.starts_with("reference")) {
      take(columns.reference);
    } else if (key.starts_with("detail") || key.starts_with("information") ||
               key.starts_with("commentaire") || key.starts_with("memo")) {
      take(columns.memo);
    } else if (key.starts_with("devise")) {
      take(columns.currency);
    }
  }
  return columns;
}

// Returns a reference into the row, or to a shared empty string for an unset column or a row that
// is too short, so callers need no bounds check.
const std::string& cellAt(const Row& row, int column) {
  static const std::string empty;
  if (column < 0 || static_cast<std::size_t>(column) >= row.cells.size()) return empty;
  return row.cells[static_cast<std::size_t>(column)];
}

// The account number a heading cell ends with ("Compte courant n° 12345678901",
// "Numéro de compte : 00012345678"): its last word, when that holds at least
// five digits.
std::string numberAfterHeading(std::string_view cell) {
  std::size_t end = cell.size();
  while (end > 0 && (cell[end - 1] == ' ' || cell[end - 1] == '\t')) --end;
  std::size_t start = end;
  while (start > 0 && std::isalnum(static_cast<unsigned char>(cell[start - 1]))) --start;
  // Works back from the end over letters and digits, so a space or a hyphen cuts the word: a
  // number written in groups leaves its last group, and fewer than five digits give nothing.
  const std::string_view word = cell.substr(start, end - start);
  const auto digits = std::count_if(word.begin(), word.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
  return digits >= 5 ? std::string(word) : std::string();
}

// An IBAN written in a cell ("FR76 3000 ...").
std::string ibanIn(std::string_view cell) {
  std::string compact;
  for (const char c : cell) {
    if (c != ' ') compact += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // Tests the shape alone: 15 to 34 letters and digits once the spaces are gone, starting with two
  // letters and two digits. The check digits are not verified.
  if (compact.size() < 15 || compact.size() > 34) return {};
  if (!std::isalpha(static_cast<unsigned char>(compact[0])) ||
      !std::isalpha(static_cast<unsigned char>(compact[1])) ||
      !std::isdigit(static_cast<unsigned char>(compact[2])) ||
      !std::isdigit(static_cast<unsigned char>(compact[3]))) {
    return {};
  }
  if (!std::all_of(compact.begin(), compact.end(),
                   [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; })) {
    return {};
  }
  return compact;
}

// A date written inside a text ("Solde au 31/01/2025").
std::string dateInside(std::string_view text) {
  // Tries each stretch of ten bytes and takes the first that reads as a date. The sum on the left
  // keeps short texts out of the loop; size() - 10 would wrap around.
  for (std::size_t i = 0; i + 10 <= text.size(); ++i) {
    if (std::optional<std::string> date = parseDayFirstDate(text.substr(i, 10))) return *date;
  }
  return {};
}

// A line outside the table that gives a balance: "Solde au 31/01/2025;1 234,56".
bool readBalance(const Row& row, BankStatement& statement) {
  // Cells before the one that names the balance are ignored. The first readable amount after it
  // counts, and a later cell may give the date if the naming cell had none.
  bool named = false;
  std::string date;
  std::optional<Cents> amount;
  for (const std::string& cell : row.cells) {
    const std::string key = headingKey(cell);
    if (key.starts_with("solde") || key.starts_with("nouveau solde")) {
      named = true;
      date = dateInside(cell);
    } else if (named && !amount) {
      if (const std::optional<Cents> value = parseStatementAmount(cell)) {
        amount = value;
      } else if (date.empty()) {
        if (std::optional<std::string> d = parseDayFirstDate(cell)) date = *d;
      }
    }
  }
  // A named balance without a readable amount still returns true: the row is used up as a balance
  // line and the statement stays unchanged.
  if (!named || !amount) return named;
  statement.closingBalance = amount;
  statement.closingDate = date;
  return true;
}

bool blankRow(const Row& row) {
  return std::all_of(row.cells.begin(), row.cells.end(),
                     [](const std::string& cell) { return cell.empty(); });
}

}  // namespace

// Works in four stages: choose the separator, find the headings or use the user's mapping, read
// the account and a balance above the table, then read its rows. A rejected row goes to the
// ignored list with its line number and reason, while a foreign currency stops the reading.
StatementReading readCsv(std::string_view bytes, const StatementOptions& options) {
  StatementReading reading;
  reading.format = StatementFormat::Csv;
  const std::string text = statementTextAsUtf8(bytes);
  std::vector<Row> rows;
  std::size_t bestCount = 0;
  for (const char separator : {';', '\t', ','}) {
    // Splits a little past the limit tested below, so a file that is too long is seen as such and
    // not quietly cut short.
    std::vector<Row> candidate = splitRows(text, separator, kMaxStatementLines + 16);
    const std::size_t count = commonWidth(candidate).first;
    // Only a strictly higher count replaces the choice, so on a tie the semicolon beats the tab
    // and the tab the comma. This matters where decimal commas split each row of a semicolon file
    // as regularly as its real separator.
    if (count > bestCount) {
      bestCount = count;
      rows = std::move(candidate);
    }
  }
  if (bestCount == 0) {
    reading.error = StatementError::NotStatement;
    return reading;
  }
  // The eight extra rows leave room for headings and account lines around a table of the full
  // size.
  if (rows.size() > kMaxStatementLines + 8) {
    reading.error = StatementError::TooManyLines;
    return reading;
  }
  const std::size_t width = commonWidth(rows).second;
  BankStatement statement;
  // The headings: the first row that names a date and an amount.
  std::size_t header = rows.size();
  Columns columns;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Columns found = columnsFromHeadings(rows[i]);
    if (found.complete()) {
      header = i;
      columns = found;
      break;
    }
  }
  std::size_t first = header + 1;
  if (header == rows.size()) {
    // Not a table of a bank unless it has rows of one width with dates.
    const auto sample = std::find_if(rows.begin(), rows.end(), [&](const Row& row) {
      return row.cells.size() == width &&
             std::any_of(row.cells.begin(), row.cells.end(), [](const std::string& cell) {
               return parseDayFirstDate(cell).has_value();
             });
    });
    if (sample == rows.end()) {
      reading.error = StatementError::NotStatement;
      return reading;
    }
    // The cells of the table's first row, for the user to say, or change,
    // which column is what.
    const auto heading = std::find_if(rows.begin(), rows.end(),
                                      [&](const Row& row) { return row.cells.size() == width; });
    reading.columns = heading->cells;
    // The user's mapping counts only when no headings were recognised, and it needs a date column
    // and at least one amount column.
    const bool mapped = options.mapping && options.mapping->date >= 0 &&
                        (options.mapping->amount >= 0 || options.mapping->debit >= 0 ||
                         options.mapping->credit >= 0);
    if (!mapped) {
      // The caller gets the column cells and one empty statement, and has to call again with a
      // mapping to obtain lines.
      reading.needsMapping = true;
      reading.statements.push_back(std::move(statement));
      return reading;
    }
    // The mapping covers date, label and amounts; value date, reference, memo and currency stay
    // unset here.
    columns.mapping = *options.mapping;
    // The table starts at its first row whose date reads; rows of its width
    // before it are its headings.
    first = rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].cells.size() == width &&
          parseDayFirstDate(cellAt(rows[i], columns.mapping.date))) {
        first = i;
        break;
      }
    }
    // The row just above the first dated one is taken as the headings and skipped below. If the
    // table starts at row 0, there is none.
    header = first == 0 ? rows.size() : first - 1;
  }
  // What stands before the table: the account, and perhaps a balance.
  for (std::size_t i = 0; i < std::min(first, rows.size()); ++i) {
    if (i == header) continue;
    const Row& row = rows[i];
    if (readBalance(row, statement)) continue;
    // Stops at the first account found. A cell that is an IBAN wins; else "Compte" followed by a
    // filled cell gives that cell, and "Compte courant n° 12345678901" with nothing after it gives
    // its own last word.
    for (std::size_t k = 0; k < row.cells.size() && statement.account.empty(); ++k) {
      const std::string iban = ibanIn(row.cells[k]);
      if (!iban.empty()) {
        statement.account = iban;
      } else {
        const std::string key = headingKey(row.cells[k]);
        if ((key.starts_with("compte") || key.starts_with("numero de compte") ||
             key.starts_with("n° de compte") || key == "iban") &&
            k + 1 < row.cells.size() && !row.cells[k + 1].empty()) {
          statement.account = std::string(trimmed(row.cells[k + 1]));
        } else if (key.starts_with("compte") || key.starts_with("numero de compte") ||
                   key.starts_with("n° de compte")) {
          statement.account = numberAfterHeading(row.cells[k]);
        }
      }
    }
  }
  const CsvMapping& map = columns.mapping;
  for (std::size_t i = first; i < rows.size(); ++i) {
    const Row& row = rows[i];
    if (blankRow(row)) continue;
    std::string dateText = cellAt(row, map.date);
    if (dateText.empty()) dateText = cellAt(row, columns.valueDate);
    const std::optional<std::string> date = parseDayFirstDate(dateText);
    // Tried only on rows without a date, because readBalance writes to the statement; a dated
    // balance row is handled by its label below.
    if (!date && readBalance(row, statement)) continue;
    // A balance written as a dated line of the table is no operation: the
    // opening one is left out, the closing one kept as the file's balance.
    const std::string labelKey = headingKey(cellAt(row, map.label));
    if (labelKey.starts_with("ancien solde") || labelKey.starts_with("solde precedent") ||
        labelKey.starts_with("solde initial") || labelKey.starts_with("solde de debut")) {
      continue;
    }
    if (labelKey.starts_with("solde") || labelKey.starts_with("nouveau solde")) {
      std::optional<Cents> balance;
      if (map.amount >= 0) {
        balance = parseStatementAmount(cellAt(row, map.amount));
      } else {
        const std::string& credit = cellAt(row, map.credit);
        const std::string& debit = cellAt(row, map.debit);
        if (!credit.empty()) balance = parseStatementAmount(credit);
        // A balance in the debit column is money owed, so it turns negative whichever way it is
        // written: 150,00 and -150,00 both give -150,00. When both columns are filled, a readable
        // debit wins.
        if (!debit.empty()) {
          const std::optional<Cents> owed = parseStatementAmount(debit);
          if (owed) balance = *owed < Cents{0} ? *owed : -*owed;
        }
      }
      // An unreadable amount leaves an earlier balance in place. The row is skipped either way, as
      // it is no operation.
      if (balance) {
        statement.closingBalance = balance;
        statement.closingDate = date.value_or("");
      }
      continue;
    }
    const std::string currency = headingKey(cellAt(row, columns.currency));
    // An empty currency cell passes. The last comparison is the euro sign in UTF-8, which
    // headingKey leaves as it is.
    if (!currency.empty() && currency != "eur" && currency != "euro" && currency != "euros" &&
        currency != "\xE2\x82\xAC") {
      reading.error = StatementError::Currency;
      std::string upper = cellAt(row, columns.currency);
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      reading.detail = upper;
      return reading;
    }
    std::optional<Cents> amount;
    if (map.amount >= 0) {
      amount = parseStatementAmount(cellAt(row, map.amount));
    } else {
      const std::string& debitText = cellAt(row, map.debit);
      const std::string& creditText = cellAt(row, map.credit);
      const std::optional<Cents> debit =
          debitText.empty() ? std::optional<Cents>(0) : parseStatementAmount(debitText);
      const std::optional<Cents> credit =
          creditText.empty() ? std::optional<Cents>(0) : parseStatementAmount(creditText);
      // An empty side counts as 0, but two empty sides give no amount, so the row is ignored as
      // unreadable and not as zero. A debit of 45,90 or -45,90 alone gives -45,90; a credit of
      // 100,00 alone gives 100,00. Text that does not read in either column also gives nothing.
      if (debit && credit && !(debitText.empty() && creditText.empty())) {
        // Debits are written with or without their minus sign.
        amount = (*credit < Cents{0} ? -*credit : *credit) - (*debit < Cents{0} ? -*debit : *debit);
      }
    }
    // One reason is kept per row, the date before the amount.
    if (!date) {
      statement.ignored.push_back({row.number, translate("statements.reasonDate")});
    } else if (!amount) {
      statement.ignored.push_back({row.number, translate("statements.reasonAmount")});
    } else if (*amount == Cents{0}) {
      statement.ignored.push_back({row.number, translate("statements.reasonZero")});
    } else {
      StatementLine line;
      line.number = row.number;
      line.date = *date;
      line.amount = *amount;
      line.label = cellAt(row, map.label);
      line.memo = cellAt(row, columns.memo);
      line.reference = cellAt(row, columns.reference);
      // The memo stands in for a missing label; the next step then clears it so that the text is
      // not held twice.
      if (line.label.empty()) line.label = line.memo;
      if (line.memo == line.label) line.memo.clear();
      statement.lines.push_back(std::move(line));
    }
  }
  reading.statements.push_back(std::move(statement));
  return reading;
}

}  // namespace calepa
