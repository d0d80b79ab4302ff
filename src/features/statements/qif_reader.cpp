// The QIF reader: records of one letter per line ended by "^", in the
// sections of bank, card and cash accounts. Dates are written in many forms
// whose order of day and month the file does not say: the order is the one
// under which every date of the file is a valid day.

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "core/texts.h"
#include "features/statements/statement.h"

namespace calepa {
namespace {

// Besides spaces, this removes the "\r" that Windows line ends leave after the split at "\n". The
// result is a view into the caller's text.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

// Only the start is compared, so "!Type:Oth" accepts both "!Type:Oth A" and "!Type:Oth L".
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

// A date split into its three numbers: "25/12/2004", "25/12/04", "12/25'04",
// "25.12.2004", "1/ 5/2004", "2004-12-25".
struct QifDate {
  // The two numbers beside the year, in the order written; qifDay decides which is the month. In a
  // date that starts with the year they are month, then day.
  int first = 0;
  int second = 0;
  int year = 0;
  bool iso = false;
  bool dotted = false;  // written with points: day first
};

// Reads the characters once, filling three numbers and counting the digits of each. The digit
// counts then tell a year from a day or month, and nothing is returned unless all three numbers
// are there.
std::optional<QifDate> splitQifDate(std::string_view text) {
  text = trimmed(text);
  std::array<int, 3> parts{};
  std::array<int, 3> widths{};
  std::size_t part = 0;
  bool apostrophe = false;
  bool dotted = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      // Four digits at most per number, which also keeps the value far from overflowing.
      if (widths[part] >= 4) return std::nullopt;
      parts[part] = parts[part] * 10 + (c - '0');
      ++widths[part];
    } else if (c == ' ') {
      // Spaces used as padding are skipped, as in "1/ 5/2004"; one after the third number ends the
      // date, so a time written behind it is ignored.
      if (widths[part] > 0 && part == 2) break;
    } else if ((c == '/' || c == '.' || c == '-' || c == '\'') && widths[part] > 0 && part < 2) {
      if (c == '\'') apostrophe = true;
      if (c == '.') dotted = true;
      ++part;
    } else {
      return std::nullopt;
    }
  }
  if (part != 2 || widths[2] == 0) return std::nullopt;
  QifDate date;
  // A first number of four digits can only be a year: "2004-12-25" gives year 2004, first 12,
  // second 25.
  if (widths[0] == 4) {
    date.iso = true;
    date.year = parts[0];
    date.first = parts[1];
    date.second = parts[2];
    return date;
  }
  if (widths[0] > 2 || widths[1] > 2) return std::nullopt;
  date.first = parts[0];
  date.second = parts[1];
  date.dotted = dotted;
  date.year = parts[2];
  if (widths[2] <= 2) {
    // "'04" is 2004; other two-digit years follow the usual window.
    date.year += apostrophe || date.year < 70 ? 2000 : 1900;
  } else if (widths[2] != 4) {
    return std::nullopt;
  }
  return date;
}

// The dayFirst choice matters only for dates that don't settle their own order; those starting
// with the year or written with points ignore it.
std::optional<std::string> qifDay(const QifDate& date, bool dayFirst) {
  LocalDay day{date.year, 0, 0};
  if (date.iso) {
    day.month = date.first;
    day.day = date.second;
  } else if (dayFirst || date.dotted) {
    day.day = date.first;
    day.month = date.second;
  } else {
    day.month = date.first;
    day.day = date.second;
  }
  const std::string iso = toIsoDate(day);
  // This is where the day is checked: "25/12/2004" read month first gives month 25, and no date
  // comes out.
  if (!parseIsoDate(iso)) return std::nullopt;
  return iso;
}

// One operation as raw text. Dates can't be converted while reading, because their order is known
// only once all records have been seen.
struct Record {
  int number = 0;
  std::string date;
  std::string amount;
  std::string payee;
  std::string memo;
  std::string category;
  std::string checkNumber;
  std::vector<std::string> splitAmounts;
  std::string splitCategory;
  std::size_t account = 0;  // index into the file's accounts, in order of first use
  // True once a line has been read for this record, so that a last record without its "^" can be
  // told from an empty one.
  bool any = false;
};

}  // namespace

// Works in two passes: the first cuts the lines into records and notes the account of each, the
// second converts them once the order of day and month has been chosen from all their dates.
StatementReading readQif(std::string_view bytes, const StatementOptions& options) {
  StatementReading reading;
  reading.format = StatementFormat::Qif;
  const std::string text = statementTextAsUtf8(bytes);
  std::vector<Record> records;
  Record current;
  bool inAccountBlock = false;
  bool inTransactions = false;
  bool sawSection = false;
  // Each section of operations belongs to the account named last before it,
  // so a file of several accounts gives one statement per account.
  std::string accountName;
  std::vector<std::string> accounts;
  std::size_t section = 0;
  std::size_t pos = 0;
  int number = 0;
  // The "<=" lets the loop run once more when the text ends with a line break; that last line is
  // empty and is skipped, and pos then passes the size.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = trimmed(std::string_view(text).substr(pos, end - pos));
    pos = end + 1;
    ++number;
    if (line.empty()) continue;
    if (line[0] == '!') {
      if (startsWithNoCase(line, "!Account")) {
        inAccountBlock = true;
        inTransactions = false;
      } else if (startsWithNoCase(line, "!Type:Bank") || startsWithNoCase(line, "!Type:CCard") ||
                 startsWithNoCase(line, "!Type:Cash") || startsWithNoCase(line, "!Type:Oth")) {
        inAccountBlock = false;
        inTransactions = true;
        sawSection = true;
        // An account met again gets its earlier index, so its sections join in one statement. A
        // file that names no account uses the empty name, and so has a single entry.
        const auto known = std::find(accounts.begin(), accounts.end(), accountName);
        section = static_cast<std::size_t>(known - accounts.begin());
        if (known == accounts.end()) accounts.push_back(accountName);
      } else if (startsWithNoCase(line, "!Type:") || startsWithNoCase(line, "!Clear:")) {
        inAccountBlock = false;
        inTransactions = false;
      }
      continue;
    }
    if (inAccountBlock) {
      // Within an account block "N" is the account's name, not a cheque number as it is in an
      // operation.
      if (line[0] == 'N') accountName = std::string(trimmed(line.substr(1)));
      if (line[0] == '^') inAccountBlock = false;
      continue;
    }
    if (!inTransactions) continue;
    const std::string value(trimmed(line.substr(1)));
    // The record's first line gives the number shown to the user and fixes its account.
    if (!current.any) {
      current.number = number;
      current.account = section;
    }
    current.any = true;
    switch (line[0]) {
      case 'D':
        current.date = value;
        break;
      case 'T':
      case 'U':
        // "T" wins over "U" in whichever order they come: "U" fills an empty amount, while "T"
        // replaces what is there.
        if (current.amount.empty() || line[0] == 'T') current.amount = value;
        break;
      case 'P':
        current.payee = value;
        break;
      case 'M':
        current.memo = value;
        break;
      case 'L':
        current.category = value;
        break;
      case 'N':
        current.checkNumber = value;
        break;
      case 'S':
        // Only the first split's category is kept; it serves when the record has no category of
        // its own.
        if (current.splitCategory.empty()) current.splitCategory = value;
        break;
      case '$':
        current.splitAmounts.push_back(value);
        break;
      case '^':
        records.push_back(std::move(current));
        current = Record{};
        break;
      default:
        break;
    }
  }
  // Keeps the last operation of a file that ends without "^".
  if (current.any) records.push_back(std::move(current));
  if (!sawSection) {
    reading.error = StatementError::NotStatement;
    return reading;
  }
  // The order of day and month: the one under which every date reads.
  bool dayFirstWorks = true;
  bool monthFirstWorks = true;
  bool anyAmbiguous = false;
  for (const Record& record : records) {
    const std::optional<QifDate> date = splitQifDate(record.date);
    // Dates that settle their own order say nothing about the others, so they have no vote.
    if (!date || date->iso || date->dotted) continue;
    const bool asDay = qifDay(*date, true).has_value();
    const bool asMonth = qifDay(*date, false).has_value();
    // A date unreadable both ways would rule out both orders at once; it is left out here and
    // reported as ignored in the second pass.
    if (!asDay && !asMonth) continue;
    dayFirstWorks = dayFirstWorks && asDay;
    monthFirstWorks = monthFirstWorks && asMonth;
    // "05/05/2024" is the same day either way and raises no doubt, but "03/04/2024" does. A single
    // "25/12/2024" in the file then rules out month first and ends the doubt.
    if (asDay && asMonth && date->first != date->second) anyAmbiguous = true;
  }
  // Day first is kept when both orders work and also when neither does.
  bool dayFirst = true;
  // An order asked for is applied as it is, even against the dates; those that don't fit it end up
  // among the ignored lines.
  if (options.dateOrder == DateOrder::MonthFirst) {
    dayFirst = false;
  } else if (options.dateOrder == DateOrder::Auto) {
    if (!dayFirstWorks && monthFirstWorks) dayFirst = false;
    reading.dateOrderAmbiguous = dayFirstWorks && monthFirstWorks && anyAmbiguous;
  }
  reading.dateOrder = dayFirst ? DateOrder::DayFirst : DateOrder::MonthFirst;
  // Same order as accounts, since each record's account is an index into both.
  std::vector<BankStatement> statements(accounts.size());
  for (std::size_t i = 0; i < accounts.size(); ++i) statements[i].account = accounts[i];
  for (const Record& record : records) {
    BankStatement& statement = statements[record.account];
    const std::optional<QifDate> split = splitQifDate(record.date);
    const std::optional<std::string> date = split ? qifDay(*split, dayFirst) : std::nullopt;
    std::optional<Cents> amount;
    // A total that is written but unreadable is not replaced by the splits; the record is reported
    // for its amount.
    if (!record.amount.empty()) {
      amount = parseStatementAmount(record.amount);
    } else if (!record.splitAmounts.empty()) {
      // Without a total, the operation is the sum of its split lines.
      Cents sum = Cents{0};
      for (const std::string& piece : record.splitAmounts) {
        const std::optional<Cents> part = parseStatementAmount(piece);
        // One unreadable split cancels the whole sum, since a partial total would pass for the
        // real amount. Splits of -30.00 and -12.50 give -42.50.
        if (!part) {
          sum = Cents{0};
          amount.reset();
          break;
        }
        sum = addSaturating(sum, *part);
        amount = sum;
      }
    }
    if (!date) {
      statement.ignored.push_back({record.number, translate("statements.reasonDate")});
    } else if (!amount) {
      statement.ignored.push_back({record.number, translate("statements.reasonAmount")});
    } else if (*amount == Cents{0}) {
      statement.ignored.push_back({record.number, translate("statements.reasonZero")});
    } else {
      StatementLine line;
      line.number = record.number;
      line.date = *date;
      line.amount = *amount;
      line.label = !record.payee.empty() ? record.payee : record.memo;
      line.memo = record.memo == line.label ? std::string() : record.memo;
      // The part from "/" on is cut off: "Alimentation:Courses/Perso" gives
      // "Alimentation:Courses".
      std::string category = record.category.empty() ? record.splitCategory : record.category;
      // A category written in brackets names a transfer to another account.
      if (!category.starts_with('[')) line.category = category.substr(0, category.find('/'));
      if (line.label.empty() && !record.checkNumber.empty()) {
        line.label = translate("statements.cheque", {{"number", record.checkNumber}});
      }
      statement.lines.push_back(std::move(line));
    }
  }
  // A section without any operation gives no statement, unless it is the only one.
  for (BankStatement& statement : statements) {
    if (statements.size() == 1 || !statement.lines.empty() || !statement.ignored.empty()) {
      reading.statements.push_back(std::move(statement));
    }
  }
  // Reached when a file of several accounts has no operation in any of them: the caller still
  // finds a statement at index 0, with nothing in it.
  if (reading.statements.empty()) reading.statements.push_back(BankStatement{});
  return reading;
}

}  // namespace calepa
