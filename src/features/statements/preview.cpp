/*
 * Ties the statements of a file to the document's accounts and builds the JSON model of an import
 * that has yet to be confirmed. Both lookups go through the same comparison of account numbers,
 * one starting from an account, the other from a statement. The view then takes the chosen
 * statement with matches the caller has already computed, walks the two side by side for the rows,
 * counts and period, and only afterwards prepares the closing balances, whose date may fall back
 * on the latest line's. The document is read, never changed.
 */
#include "features/statements/preview.h"

#include <algorithm>
#include <cctype>

#include "core/dates.h"
#include "core/money.h"
#include "core/texts.h"
#include "features/accounts/account.h"
#include "features/categories/catalogue.h"
#include "features/operations/balances.h"

namespace calepa {
namespace {

// "1 nouvelle", "0 nouvelle", "2 nouvelles": French takes the singular for 0
// and 1.
std::string countText(std::string_view key, std::size_t count) {
  // The suffix picks the translation: "statements.countNew" becomes "statements.countNewOne" for 0
  // or 1 and "statements.countNewMany" from 2 on, so each key passed here needs both texts.
  const std::string name = std::string(key) + (count <= 1 ? "One" : "Many");
  return translate(name, {{"count", std::to_string(count)}});
}

// Letters and digits only, in capitals: "FR76 3000 …" and "FR763000…" alike.
std::string compact(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return out;
}

// True when the statement's account names this account: the same IBAN, or
// an account number (the last word of "BANKID ACCTID") found inside its IBAN.
bool names(const BankStatement& statement, const Account& account) {
  if (!account.iban || statement.account.empty()) return false;
  const std::string iban = compact(*account.iban);
  // An IBAN field with fewer than five letters and digits is too short to identify an account; the
  // last test below would find it inside unrelated numbers.
  if (iban.size() < 5) return false;
  const std::string whole = compact(statement.account);
  // Tested before the text is cut at its last space, because an IBAN written in groups of four
  // would otherwise lose all but its last group.
  if (whole == iban) return true;
  std::string_view number = statement.account;
  if (const std::size_t space = number.rfind(' '); space != std::string_view::npos) {
    number = number.substr(space + 1);
  }
  const std::string digits = compact(number);
  // With "12345 00067890123" the number is "00067890123", which a French IBAN contains. Five
  // characters at least are asked for, since something like "123" would turn up in many IBANs. The
  // reverse search accepts a number that holds the whole IBAN with more around it.
  return digits.size() >= 5 &&
         (iban.find(digits) != std::string::npos || digits.find(iban) != std::string::npos);
}

std::string amountText(Cents amount) { return formatSignedAmount(amount); }

}  // namespace

std::size_t statementForAccount(const StatementReading& reading, const Account& account) {
  for (std::size_t i = 0; i < reading.statements.size(); ++i) {
    if (names(reading.statements[i], account)) return i;
  }
  // Index 0 also stands for "none found", and is returned even for a reading without statements,
  // so it must be checked against the size before use.
  return 0;
}

// The first account that fits, in the document's order, wins. The pointer refers to the document's
// own account and is valid only as long as that account is.
const Account* accountForStatement(const AppData& document, const BankStatement& statement) {
  for (const auto& account : document.accounts) {
    if (account->isRecord() && acceptsOperations(*account) && names(statement, *account)) {
      return account.get();
    }
  }
  return nullptr;
}

Json statementPreviewView(const AppData& document, const StatementReading& reading,
                          const PreviewRequest& request, const std::vector<LineMatch>& matches) {
  // Stands in when the index is out of range, so that the view comes out with no lines instead of
  // reading past the end. It must live as long as the reference below.
  const BankStatement empty;
  const BankStatement& statement = request.statementIndex < reading.statements.size()
                                       ? reading.statements[request.statementIndex]
                                       : empty;
  // The keys are views, not copies, so the map must not outlive the document's categories.
  std::unordered_map<std::string_view, const Category*> categories;
  for (const auto& category : document.categories) categories[category->id] = category.get();

  JsonArray statements;
  for (std::size_t i = 0; i < reading.statements.size(); ++i) {
    statements.push_back(Json(
        JsonObject{{"index", static_cast<int>(i)}, {"account", reading.statements[i].account}}));
  }
  JsonArray accounts;
  // Stays null when the requested account is unknown or takes no operations; the view is still
  // built, without that account's balance.
  const Account* target = nullptr;
  for (const auto& account : document.accounts) {
    if (!account->isRecord() || !acceptsOperations(*account)) continue;
    if (account->id == request.accountId) target = account.get();
    accounts.push_back(
        Json(JsonObject{{"id", std::string(account->id)}, {"name", std::string(account->name)}}));
  }
  // Indexed by the value of LineStatus: 0 new, 1 present, 2 matched. Reordering the enum would
  // swap the counts in countsText below.
  int counts[3] = {0, 0, 0};
  std::string first;
  std::string last;
  JsonArray lines;
  int selected = 0;
  // matches[i] describes lines[i], so both must come from the same statement; if the sizes differ,
  // the extra entries are left out.
  for (std::size_t i = 0; i < statement.lines.size() && i < matches.size(); ++i) {
    const StatementLine& line = statement.lines[i];
    const LineMatch& match = matches[i];
    ++counts[static_cast<int>(match.status)];
    // ISO dates sort as text in the order of days ("2024-01-31" < "2024-02-01"), so the period is
    // right even when the lines are not in date order.
    if (first.empty() || line.date < first) first = line.date;
    if (last.empty() || line.date > last) last = line.date;
    // Lines the account already has start unticked; new and matched ones start ticked, and
    // selectedCount counts just those.
    const bool checked = match.status != LineStatus::Present;
    selected += checked ? 1 : 0;
    std::string categoryName;
    if (match.categoryId) {
      const auto found = categories.find(*match.categoryId);
      // A category id missing from the document leaves the name empty, while the id itself still
      // goes into the row.
      if (found != categories.end()) categoryName = found->second->name;
    }
    const char* statusKey = match.status == LineStatus::New       ? "statements.statusNew"
                            : match.status == LineStatus::Present ? "statements.statusPresent"
                                                                  : "statements.statusMatched";
    JsonObject row{
        {"number", line.number},
        {"date", line.date},
        {"dateText", formatShortDate(line.date)},
        {"label", line.label},
        {"memo", line.memo},
        {"amount", line.amount.value()},
        {"amountText", amountText(line.amount)},
        {"income", line.amount > Cents{0}},
        {"categoryId", match.categoryId ? Json(*match.categoryId) : Json()},
        {"categoryName", categoryName},
        {"status", std::string(lineStatusName(match.status))},
        {"statusText", translate(statusKey)},
        {"selected", checked},
    };
    // Rows without an operation, those of new lines, lack these two keys altogether.
    if (match.operation != nullptr) {
      row.emplace_back("operationLabel", std::string(match.operation->label));
      row.emplace_back("operationDateText", formatShortDate(match.operation->date));
    }
    lines.push_back(Json(std::move(row)));
  }
  JsonArray ignored;
  for (const IgnoredLine& line : statement.ignored) {
    ignored.push_back(Json(JsonObject{
        {"number", line.number},
        {"text", translate("statements.ignored",
                           {{"number", std::to_string(line.number)}, {"reason", line.reason}})}}));
  }
  Json closing;
  Json accountBalance;
  if (statement.closingBalance) {
    // Without a closing date of its own, the balance is dated from the latest line shown. If there
    // is no line either, the date is empty and the account's balance is not computed.
    const std::string date = !statement.closingDate.empty() ? statement.closingDate : last;
    closing = Json(translate(
        "statements.closingBalance",
        {{"date", formatLongDate(date)}, {"amount", formatAmount(*statement.closingBalance)}}));
    if (target != nullptr && !date.empty()) {
      // Taken at the same date as the statement's balance, so that the two amounts can be
      // compared.
      const Cents balance = balanceAt(*target, document.operations, date);
      accountBalance =
          Json(translate("statements.accountBalance", {{"amount", formatAmount(balance)}}));
    }
  }
  JsonObject mapping;
  if (request.mapping) {
    mapping = {{"date", request.mapping->date},
               {"label", request.mapping->label},
               {"amount", request.mapping->amount},
               {"debit", request.mapping->debit},
               {"credit", request.mapping->credit}};
  }
  JsonArray columns;
  for (const std::string& column : reading.columns) columns.push_back(Json(column));
  // The arrays are moved into the result, so they can't be read after this point. With no line,
  // first is still empty and periodText holds an empty Json instead of a text with missing dates.
  return Json(JsonObject{
      {"fileName", request.fileName},
      {"format", std::string(statementFormatName(reading.format))},
      {"statements", Json(std::move(statements))},
      {"statementIndex", static_cast<int>(request.statementIndex)},
      {"fileAccount", statement.account},
      {"accountId", request.accountId},
      {"accounts", Json(std::move(accounts))},
      {"periodText", first.empty()
                         ? Json()
                         : Json(translate("statements.period", {{"from", formatLongDate(first)},
                                                                {"to", formatLongDate(last)}}))},
      {"countsText", translate("statements.counts",
                               {{"new", countText("statements.countNew", counts[0])},
                                {"present", countText("statements.countPresent", counts[1])},
                                {"matched", countText("statements.countMatched", counts[2])}})},
      {"closingBalanceText", closing},
      {"accountBalanceText", accountBalance},
      {"dateOrderAmbiguous", reading.dateOrderAmbiguous},
      {"dateOrder", request.dateOrder == DateOrder::MonthFirst ? "monthFirst" : "dayFirst"},
      {"needsMapping", reading.needsMapping},
      {"columns", Json(std::move(columns))},
      {"mapping", request.mapping ? Json(std::move(mapping)) : Json()},
      {"lines", Json(std::move(lines))},
      {"ignored", Json(std::move(ignored))},
      {"selectedCount", selected},
  });
}

}  // namespace calepa
