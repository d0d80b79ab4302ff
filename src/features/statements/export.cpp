/*
 * Turns a list of operations into the full text of a CSV, QIF or OFX file, built as one string in
 * memory. exportOperations picks the branch by format: CSV and QIF return early, and whatever
 * remains is written as OFX. The small helpers before it each make one kind of value fit for its
 * format, so amounts, dates and free text pass through them before they are joined in. Rows are
 * written in the order given, and balances are paired with them by position.
 */
#include "features/statements/export.h"

#include <unordered_map>

#include "core/texts.h"
#include "features/accounts/account.h"
#include "features/categories/catalogue.h"

namespace calepa {
namespace {

// "-1234,56" or "-1234.56": no thousands separator, which spreadsheets and
// other programs would read as text.
std::string plainAmount(Cents amount, char decimal) {
  const bool negative = amount < Cents{0};
  // Adding one before negating and giving it back after the cast keeps the lowest value from
  // overflowing, since its positive counterpart does not fit the signed type. For -123456,
  // -(-123455) is 123455, plus 1 gives 123456, printed as -1234,56.
  const auto magnitude = negative ? static_cast<std::uint64_t>((-(amount + Cents{1})).value()) + 1
                                  : static_cast<std::uint64_t>(amount.value());
  std::string cents = std::to_string(magnitude % 100);
  // An amount of -5 splits into 0 and 5; padded, it reads -0,05 and not -0,5. The sign is put in
  // front separately because a whole part of 0 cannot carry it.
  if (cents.size() < 2) cents.insert(0, "0");
  return (negative ? "-" : "") + std::to_string(magnitude / 100) + decimal + cents;
}

Cents signedAmount(const Operation& operation) {
  return operation.type == OperationType::Income ? operation.amount : -operation.amount;
}

// dd/mm/yyyy from yyyy-mm-dd; other texts as they are.
std::string frenchDate(std::string_view date) {
  if (date.size() != 10) return std::string(date);
  return std::string(date.substr(8, 2)) + "/" + std::string(date.substr(5, 2)) + "/" +
         std::string(date.substr(0, 4));
}

// Quotes a cell only when it holds a separator, a quote or a line break, and doubles the quotes
// inside it: 6" pipe becomes "6"" pipe".
std::string csvCell(std::string_view text) {
  if (text.find_first_of(";\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// A QIF value stays on its line.
std::string qifValue(std::string_view text) {
  // Each break character becomes one space. A label with a line break followed by ^ would
  // otherwise end its record early in the QIF branch.
  std::string out(text);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

// Escapes text that goes between tags. It reads the input once, so the ampersand of an entity just
// written is not escaped again.
std::string xmlText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\r':
      case '\n':
        out += ' ';
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Drops the hyphens only: 2024-03-05 becomes 20240305.
std::string ofxDate(std::string_view date) {
  std::string out;
  for (const char c : date) {
    if (c != '-') out += c;
  }
  return out;
}

}  // namespace

std::optional<ExportFormat> parseExportFormat(std::string_view text) {
  if (text == "csv") return ExportFormat::Csv;
  if (text == "qif") return ExportFormat::Qif;
  if (text == "ofx") return ExportFormat::Ofx;
  return std::nullopt;
}

std::string_view exportExtension(ExportFormat format) {
  switch (format) {
    case ExportFormat::Csv:
      return "csv";
    case ExportFormat::Qif:
      return "qif";
    case ExportFormat::Ofx:
      return "ofx";
  }
  // Reached only by a value outside the three listed, such as one cast from an integer.
  return "csv";
}

std::string exportOperations(ExportFormat format, const Account& account,
                             const std::vector<const Operation*>& rows,
                             const std::vector<Cents>& balances,
                             const RecordList<Category>& categories) {
  // The views point into the category records, so this map must not outlive categories. If two
  // categories share an id, the later one wins.
  std::unordered_map<std::string_view, std::string_view> names;
  for (const auto& category : categories) names[category->id] = category->name;
  auto categoryName = [&](const Operation& operation) -> std::string {
    // No category and an id that is not in the list both give an empty name, which leaves the CSV
    // cell blank and drops the QIF L line.
    if (!operation.categoryId) return {};
    const auto found = names.find(*operation.categoryId);
    return found == names.end() ? std::string() : std::string(found->second);
  };
  std::string out;
  if (format == ExportFormat::Csv) {
    out = "\xEF\xBB\xBF";
    out += translate("statements.csvDate") + ";" + translate("statements.csvLabel") + ";" +
           translate("statements.csvCategory") + ";" + translate("statements.csvAmount") + ";" +
           translate("statements.csvChecked") + ";" + translate("statements.csvBalance") + "\r\n";
    const std::string yes = translate("statements.yes");
    const std::string no = translate("statements.no");
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Operation& operation = *rows[i];
      // The decimal comma needs no quoting because cells are separated by semicolons. A row past
      // the end of balances shows 0,00, which avoids reading beyond the vector.
      out += frenchDate(operation.date) + ";" + csvCell(operation.label) + ";" +
             csvCell(categoryName(operation)) + ";" + plainAmount(signedAmount(operation), ',') +
             ";" + (operation.checked ? yes : no) + ";" +
             plainAmount(i < balances.size() ? balances[i] : Cents{0}, ',') + "\r\n";
    }
    return out;
  }
  if (format == ExportFormat::Qif) {
    out = "!Type:Bank\n";
    for (const Operation* pointer : rows) {
      const Operation& operation = *pointer;
      out += "D" + frenchDate(operation.date) + "\n";
      out += "T" + plainAmount(signedAmount(operation), '.') + "\n";
      if (operation.checked) out += "CX\n";
      out += "P" + qifValue(operation.label) + "\n";
      const std::string category = categoryName(operation);
      if (!category.empty()) out += "L" + qifValue(category) + "\n";
      out += "^\n";
    }
    return out;
  }
  std::string first;
  std::string last;
  for (const Operation* operation : rows) {
    // Rows need not be sorted by date, so both ends are searched for. Comparing as text gives date
    // order as long as dates are yyyy-mm-dd.
    if (first.empty() || operation->date < first) first = std::string(operation->date);
    if (last.empty() || operation->date > last) last = std::string(operation->date);
  }
  const std::string accountNumber =
      account.iban ? std::string(*account.iban) : std::string(account.id);
  out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      "<?OFX OFXHEADER=\"200\" VERSION=\"220\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" "
      "NEWFILEUID=\"NONE\"?>\n"
      "<OFX>\n"
      "<BANKMSGSRSV1>\n<STMTTRNRS>\n<TRNUID>1</TRNUID>\n"
      "<STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>\n"
      "<STMTRS>\n<CURDEF>EUR</CURDEF>\n";
  out += "<BANKACCTFROM><BANKID>" + xmlText(account.bankId) + "</BANKID><ACCTID>" +
         xmlText(accountNumber) + "</ACCTID><ACCTTYPE>CHECKING</ACCTTYPE></BANKACCTFROM>\n";
  out += "<BANKTRANLIST>\n<DTSTART>" + ofxDate(first) + "</DTSTART>\n<DTEND>" + ofxDate(last) +
         "</DTEND>\n";
  for (const Operation* pointer : rows) {
    const Operation& operation = *pointer;
    const Cents amount = signedAmount(operation);
    const std::string reference =
        operation.bankReference ? std::string(*operation.bankReference) : std::string(operation.id);
    out += "<STMTTRN><TRNTYPE>" + std::string(amount < Cents{0} ? "DEBIT" : "CREDIT") +
           "</TRNTYPE><DTPOSTED>" + ofxDate(operation.date) + "</DTPOSTED><TRNAMT>" +
           plainAmount(amount, '.') + "</TRNAMT><FITID>" + xmlText(reference) + "</FITID><NAME>" +
           xmlText(operation.label) + "</NAME></STMTTRN>\n";
  }
  out += "</BANKTRANLIST>\n";
  // Equal sizes with at least one row make back() valid; otherwise the balance element is left
  // out.
  if (!rows.empty() && balances.size() == rows.size()) {
    out += "<LEDGERBAL><BALAMT>" + plainAmount(balances.back(), '.') + "</BALAMT><DTASOF>" +
           ofxDate(last) + "</DTASOF></LEDGERBAL>\n";
  }
  out += "</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";
  return out;
}

}  // namespace calepa
