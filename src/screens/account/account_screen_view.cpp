/*
 * Builds the JSON for the screen of one account out of a document, without changing the document.
 * The account is looked up first; when it is unknown or takes no operations, the view leaves early
 * through withoutOperations, which fills the remaining keys with nulls and empty arrays. Otherwise
 * the balances are worked out, from the given ledger when it belongs to this very account object
 * and by reading the document's operations when it does not. The final balance then serves twice,
 * in the header and in the details lines, before the category choices and the target accounts are
 * added.
 */
#include "screens/account/account_screen_view.h"

#include <optional>
#include <string>

#include "core/collation.h"
#include "core/dates.h"
#include "core/money.h"
#include "core/texts.h"
#include "features/accounts/account.h"
#include "features/accounts/accounts_ops.h"
#include "features/accounts/banks.h"
#include "features/categories/catalogue.h"
#include "features/credits/loan.h"
#include "features/document/record_fields.h"
#include "features/operations/balances.h"
#include "features/operations/operations_list.h"
#include "features/savings/savings.h"

namespace calepa {
namespace {

// The active categories that fit the direction, for the compose line.
Json composeChoices(const AppData& document, std::string_view direction) {
  RecordList<Category> offered;
  for (const auto& category : document.categories) {
    // Inactive categories are left out of the compose line, whereas the filter list built in
    // accountScreenView is given the whole category list.
    if (category->active && categoryFitsType(*category, direction)) offered.push_back(category);
  }
  return categoryOptionsJson(categoryOptions(document.categoryHeaders, offered, false));
}

// Destination groups and move targets share this pair, so an account reads the same in both.
Json accountRef(const Account& account) {
  return Json(JsonObject{{"id", Json(account.id)}, {"name", Json(account.name)}});
}

// Only the test uses the trimmed text; the value returned is the IBAN as stored. It is a view, so
// it must not outlive the account's text.
std::optional<std::string_view> storedIban(const Account& account) {
  if (!account.iban || trimText(*account.iban).empty()) return std::nullopt;
  return account.iban;
}

// "•••• 1234 — CRÉDIT AGRICOLE" for a checking or savings account with an
// IBAN, else the bank's name alone, in capitals.
std::string subtitle(const Account& account) {
  std::string bank = upperFrench(bankName(account.bankId));
  const AccountType type = accountTypeOf(account);
  const std::optional<std::string_view> iban = storedIban(account);
  // An investment or credit account falls through to the bank name even when an IBAN is stored.
  if ((type == AccountType::Checking || type == AccountType::Savings) && iban) {
    return maskIban(iban) + " \u2014 " + bank;
  }
  return bank;
}

Json line(std::string_view labelKey, std::string value) {
  return Json(JsonObject{{"label", Json(translate(labelKey))}, {"value", Json(std::move(value))}});
}

// Lines whose value is absent are left out rather than shown blank, so the number of lines varies.
// The type, the bank and the current balance are there for every account.
Json detailLines(const AppData& document, const Account& account, Cents finalAmount) {
  const AccountType type = accountTypeOf(account);
  JsonArray lines;
  lines.push_back(line("accounts.type", typeLabel(type)));
  lines.push_back(line("accounts.bank", bankName(account.bankId)));
  if (type == AccountType::Savings) {
    // A savings account keeps this line without an IBAN too: maskIban then receives nullopt and
    // decides the text.
    lines.push_back(line("accounts.iban", maskIban(storedIban(account))));
  }
  if (account.savings != nullptr) {
    // The contract is stored as raw JSON and read into optional fields, hence a test before each
    // line.
    const SavingsContract contract = SavingsContract::fromJson(*account.savings);
    if (contract.contractNumber) {
      lines.push_back(line("accounts.savings.contractNumber", *contract.contractNumber));
    }
    if (contract.contractType) {
      lines.push_back(line("accounts.savings.contractType", productLabel(*contract.contractType)));
    }
    if (contract.annualRate) {
      lines.push_back(line("accounts.savings.annualRate", formatRate(*contract.annualRate)));
    }
    // Two things must hold for a ceiling line: the document carries a ceilings table, and
    // ceilingFor finds an entry for this contract type.
    if (document.savingsCeilings) {
      if (const std::optional<Cents> ceiling =
              ceilingFor(*document.savingsCeilings, contract.contractType)) {
        lines.push_back(line("accounts.savings.ceiling", formatAmount(*ceiling)));
      }
    }
  }
  // The figure is kept whole so that its text can serve as the line's plain "value" while
  // "balance" carries the full figure. The lookup of "text" is dereferenced directly, so
  // balanceFigure has to supply that member.
  const Json figure = balanceFigure(finalAmount);
  lines.emplace_back(JsonObject{{"label", Json(translate("dashboard.currentBalance"))},
                                {"value", *figure.find("text")},
                                {"balance", figure}});
  return Json(std::move(lines));
}

// The rest of a screen that shows no operations (an unknown or a credit
// account): no figures, tabs or choices.
Json withoutOperations(JsonObject view) {
  // These keys must stay the same as those accountScreenView adds for an ordinary account, so that
  // a reader of the JSON finds each one in both cases.
  view.emplace_back("balances", Json());
  view.emplace_back("tabs", Json(JsonArray{}));
  view.emplace_back("details", Json());
  view.emplace_back("composeCategories", Json(JsonObject{{"expense", Json(JsonArray{})},
                                                         {"income", Json(JsonArray{})}}));
  view.emplace_back("filterCategories", Json(JsonArray{}));
  view.emplace_back("destinationGroups", Json(JsonArray{}));
  view.emplace_back("moveTargets", Json(JsonArray{}));
  return Json(std::move(view));
}

Json tab(std::string_view id, std::string_view labelKey) {
  return Json(JsonObject{{"id", Json(id)}, {"label", Json(translate(labelKey))}});
}

}  // namespace

Json accountScreenView(const AppData& document, std::string_view accountId, std::string_view today,
                       const AccountOperations* operations) {
  // Shared ownership keeps the account alive while `account` below refers to it.
  const std::shared_ptr<const Account> found = document.accounts.findShared(accountId);
  JsonObject view{{"found", Json(found != nullptr)},
                  {"today", Json(today)},
                  {"currentMonth", Json(monthOf(today))}};
  if (found == nullptr) {
    view.emplace_back("account", Json());
    return withoutOperations(std::move(view));
  }

  const Account& account = *found;
  const AccountType type = accountTypeOf(account);
  const bool entersOperations = acceptsOperations(account);
  // The header is added before the early return, which is how a credit account still gets its name
  // and bank.
  view.emplace_back("account", Json(JsonObject{{"id", Json(account.id)},
                                               {"name", Json(account.name)},
                                               {"accountType", Json(accountTypeName(type))},
                                               {"subtitle", Json(subtitle(account))},
                                               {"acceptsOperations", Json(entersOperations)}}));
  if (!entersOperations) return withoutOperations(std::move(view));

  // Objects are compared by address, not by id. A ledger built on another copy of the account
  // fails the test, and the balances are then computed from the document.
  const bool sorted = operations != nullptr && &operations->account() == &account;
  // The last running balance is the final one. With an initial balance of 100.00 and operations of
  // -30.00 and +10.00, the ledger holds 70.00 and 80.00, so the result is 80.00. An empty ledger
  // has to be tested first, because back() on an empty vector is undefined.
  const Cents finalAmount = !sorted ? finalBalance(account, document.operations)
                            : operations->balances().empty() ? account.initialBalance
                                                             : operations->balances().back();
  const Cents todayAmount =
      sorted ? operations->balanceAt(today) : balanceAt(account, document.operations, today);
  view.emplace_back("balances", Json(JsonObject{{"today", balanceFigure(todayAmount)},
                                                {"caption", Json(translate("operations.balanceOn") +
                                                                 " " + formatLongDate(today))},
                                                {"afterUpcoming", balanceFigure(finalAmount)}}));

  JsonArray tabs{tab("operations", "operations.title")};
  if (type == AccountType::Checking) {
    tabs.push_back(tab("budgets", "budgets.title"));
    tabs.push_back(tab("analysis", "analysis.title"));
  }
  // One flag drives both the details tab and its content, so there is no tab without lines and no
  // lines without a tab.
  const bool hasDetails = type == AccountType::Savings || type == AccountType::Investment;
  if (hasDetails) tabs.push_back(tab("details", "operations.details"));
  view.emplace_back("tabs", Json(std::move(tabs)));
  view.emplace_back("details", hasDetails ? detailLines(document, account, finalAmount) : Json());

  view.emplace_back("composeCategories",
                    Json(JsonObject{{"expense", composeChoices(document, kExpenseType)},
                                    {"income", composeChoices(document, kIncomeType)}}));
  view.emplace_back("filterCategories", categoryOptionsJson(categoryOptions(
                                            document.categoryHeaders, document.categories, true)));

  JsonArray groups;
  for (const AccountGroup& group : destinationGroups(document.accounts, account.id)) {
    JsonArray accounts;
    for (const auto& member : group.accounts) accounts.push_back(accountRef(*member));
    groups.emplace_back(
        JsonObject{{"heading", Json(group.label)}, {"accounts", Json(std::move(accounts))}});
  }
  view.emplace_back("destinationGroups", Json(std::move(groups)));

  JsonArray targets;
  for (const auto& other : document.accounts) {
    // Move targets are a flat list in document order: real records other than this account that
    // take operations. Destinations, by contrast, come grouped from destinationGroups.
    if (other->isRecord() && other->id != account.id && acceptsOperations(*other)) {
      targets.push_back(accountRef(*other));
    }
  }
  view.emplace_back("moveTargets", Json(std::move(targets)));
  return Json(std::move(view));
}

// The ledger's shared pointer is a temporary that lives until the end of the full return
// expression, so the raw pointer stays valid for the whole call. Storing only that pointer in a
// variable first would leave it without this owner.
Json accountScreenView(const DocumentVersion& version, std::string_view accountId,
                       std::string_view today) {
  return accountScreenView(version.document(), accountId, today,
                           version.accountOperations(accountId).get());
}

}  // namespace calepa
