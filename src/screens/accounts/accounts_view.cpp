/*
 * Builds the JSON of the accounts list, with its search, and of the dialog that adds or edits an
 * account. For the list, the query is folded once and compared with each account's own fields; the
 * balances are then computed for all accounts together, and that same pass can bring back an
 * account through the label of one of its operations. Only after it are the cards made and grouped
 * by type. The account list, the visibility flags and the balances share one index, so they must
 * keep the same length and order. The dialog works from the stored account alone, or from defaults
 * when there is none.
 */
#include "screens/accounts/accounts_view.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/collation.h"
#include "core/money.h"
#include "core/text_fold.h"
#include "core/texts.h"
#include "features/accounts/accounts_ops.h"
#include "features/accounts/banks.h"
#include "features/credits/credit_form.h"
#include "features/credits/loan.h"
#include "features/document/record_fields.h"
#include "features/operations/balances.h"
#include "features/operations/operation.h"
#include "features/savings/savings.h"
#include "screens/shared/loan_card.h"

namespace calepa {
namespace {

// Sets the order of the list's sections and of the dialog's type choices. A type missing from it
// would have no section, and its accounts would not be shown.
constexpr std::array<AccountType, 4> kTypeOrder = {AccountType::Checking, AccountType::Savings,
                                                   AccountType::Investment, AccountType::Credit};

bool contains(std::string_view text, std::string_view query) {
  return foldedContains<TextFold::LowerCase>(text, query);
}

// The savings contract number, or else the credit contract number.
std::optional<std::string_view> contractNumber(const Account& account) {
  // Reads the one member straight from the stored JSON. A number that is absent, not a string or
  // empty falls through to the credit contract, so savings win when both exist.
  if (account.savings != nullptr) {
    if (const Json* number = account.savings->find("contractNumber");
        number != nullptr && number->isString() && !number->asString().empty()) {
      return number->asString();
    }
  }
  if (account.credit && account.credit->contractNumber &&
      !account.credit->contractNumber->empty()) {
    return account.credit->contractNumber;
  }
  return std::nullopt;
}

// The stored IBAN, when it holds more than white space.
std::optional<std::string_view> shownIban(const Account& account) {
  if (!account.iban || trimText(*account.iban).empty()) return std::nullopt;
  return account.iban;
}

// The balance style writes a negative amount with a minus sign (U+2212) and
// a positive one without sign.
std::string balanceText(Cents amount) {
  return amount < Cents{0} ? formatSignedAmount(amount) : formatAmount(amount);
}

// "negative" is strictly below zero, so a zero amount counts as not negative.
Json amountFigure(std::string_view kind, Cents amount) {
  return Json(JsonObject{{"kind", Json(kind)},
                         {"text", Json(balanceText(amount))},
                         {"negative", Json(amount < Cents{0})}});
}

// The share of a savings book's ceiling still free, (C - B) / C clamped to 0
// to 1, for a book whose contract type has a ceiling C.
std::optional<double> ceilingRoom(const Account& account, const SavingsCeilings* ceilings,
                                  Cents balance) {
  // No share without a ceilings table, without a savings contract, or for an account of another
  // type, even if that account still carries savings data.
  if (ceilings == nullptr || account.savings == nullptr ||
      accountTypeOf(account) != AccountType::Savings) {
    return std::nullopt;
  }
  const std::optional<Cents> ceiling =
      ceilingFor(*ceilings, SavingsContract::fromJson(*account.savings).contractType);
  if (!ceiling) return std::nullopt;
  // Both values become doubles before the subtraction, so the division keeps its fraction. A
  // ceiling of 1,000,000 cents and a balance of 250,000 give 0.75.
  const double share =
      (static_cast<double>(ceiling->value()) - static_cast<double>(balance.value())) /
      static_cast<double>(ceiling->value());
  // A balance above the ceiling would give a negative share and becomes 0; a negative balance
  // would give more than 1 and becomes 1.
  return std::clamp(share, 0.0, 1.0);
}

Json card(const Account& account, const AccountBalance& figures, std::string_view today,
          const SavingsCeilings* ceilings) {
  JsonArray numbers;
  // An investment account's IBAN is not shown, and accountFieldsMatch does not search it either;
  // the two conditions belong together.
  if (accountTypeOf(account) != AccountType::Investment) {
    if (std::optional<std::string_view> iban = shownIban(account)) {
      numbers.emplace_back("n° " + maskIban(iban));
    }
  }
  if (std::optional<std::string_view> number = contractNumber(account)) {
    numbers.emplace_back("n° " + std::string(*number));
  }
  // A credit with complete terms shows its capital due today in the plain
  // style, with the share of its months gone by; a savings book of a product
  // with a ceiling, the share of the ceiling still free.
  const std::optional<CreditCardFigure> credit = creditCardFigure(account, today);
  const std::optional<double> room = ceilingRoom(account, ceilings, figures.balance);
  // The credit's progress comes before the savings room, so a card has one bar at most. "upcoming"
  // is null when upcoming operations add up to zero, which can also happen when they cancel out.
  return Json(JsonObject{
      {"id", Json(account.id)},
      {"name", Json(account.name)},
      {"numbers", Json(std::move(numbers))},
      {"bank", Json(upperFrench(bankName(account.bankId)))},
      {"figure", credit ? amountFigure("plain", credit->remaining)
                        : amountFigure("balance", figures.balance)},
      {"upcoming", figures.upcoming == Cents{0}
                       ? Json()
                       : Json(JsonObject{{"text", Json(formatSignedAmount(figures.upcoming))},
                                         {"negative", Json(figures.upcoming < Cents{0})}})},
      {"progress", credit ? progressView(credit->elapsed, "credit")
                   : room ? progressView(*room, "savings")
                          : Json()},
  });
}

}  // namespace

// The ends are trimmed before folding, so a query of spaces becomes empty and matches every
// account.
std::string searchQuery(std::string_view typed) {
  return foldText(trimText(typed), TextFold::LowerCase);
}

// Expects a query already folded by searchQuery. The type label counts as a field, so typing the
// name of a type finds all its accounts.
bool accountFieldsMatch(const Account& account, std::string_view query) {
  if (query.empty()) return true;
  const AccountType type = accountTypeOf(account);
  if (contains(account.name, query) || contains(bankName(account.bankId), query) ||
      contains(typeLabel(type), query)) {
    return true;
  }
  // The whole stored IBAN is searched, including the digits that the card masks.
  if (type != AccountType::Investment && account.iban && contains(*account.iban, query)) {
    return true;
  }
  if (std::optional<std::string_view> number = contractNumber(account)) {
    return contains(*number, query);
  }
  return false;
}

Json accountsView(const AppData& document, std::string_view today, std::string_view typedQuery) {
  const std::string query = searchQuery(typedQuery);

  std::vector<const Account*> accounts;
  accounts.reserve(document.accounts.size());
  for (const auto& account : document.accounts) {
    // Entries that are not records are dropped here, so every index used below refers to this
    // filtered list and not to document.accounts.
    if (account->isRecord()) accounts.push_back(account.get());
  }
  // An account the search does not find by its own fields is shown when the
  // label of one of its operations holds the query, read in the same pass.
  std::vector<bool> shownAccount(accounts.size(), true);
  // Stays false when there is no query or every account matches by its fields; the balances are
  // then computed without looking at labels.
  bool searchingLabels = false;
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    if (!query.empty() && !accountFieldsMatch(*accounts[i], query)) {
      shownAccount[i] = false;
      searchingLabels = true;
    }
  }
  // The index given to the callback is the account's place in `accounts`. Once an account is shown
  // again, the first half of the test spares it further label comparisons. Balances are computed
  // for hidden accounts too, which keeps figures[i] in step with accounts[i].
  const std::vector<AccountBalance> figures =
      searchingLabels ? balancesAt(accounts, document.operations, today,
                                   [&](std::size_t i, const Operation& operation) {
                                     if (!shownAccount[i] && contains(operation.label, query)) {
                                       shownAccount[i] = true;
                                     }
                                   })
                      : balancesAt(accounts, document.operations, today);

  JsonArray sections;
  std::size_t shown = 0;
  for (AccountType type : kTypeOrder) {
    JsonArray cards;
    for (std::size_t i = 0; i < accounts.size(); ++i) {
      // Visibility is final by now, since the pass over the operations is done.
      if (accountTypeOf(*accounts[i]) != type || !shownAccount[i]) continue;
      cards.push_back(card(*accounts[i], figures[i], today, document.savingsCeilings.get()));
    }
    // A type without a visible account gets no section, so no heading appears with a count of
    // zero.
    if (cards.empty()) continue;
    // Taken before `cards` is moved into the section, after which its size could no longer be
    // relied on.
    const std::size_t count = cards.size();
    shown += count;
    sections.emplace_back(JsonObject{
        {"type", Json(accountTypeName(type))},
        {"heading", Json(groupLabel(type, count) + " (" + std::to_string(count) + ")")},
        {"count", Json(static_cast<std::int64_t>(count))},
        {"creditCalendar", Json(type == AccountType::Credit)},
        {"cards", Json(std::move(cards))},
    });
  }

  // The two flags tell an empty document from a fruitless search: no accounts gives false and
  // false, three accounts with none matching gives true and true.
  return Json(JsonObject{
      {"hasAccounts", Json(!accounts.empty())},
      {"noMatch", Json(!accounts.empty() && shown == 0)},
      {"sections", Json(std::move(sections))},
  });
}

// An empty id opens the dialog for a new account; an id that matches no record gives null.
Json accountDialogView(const AppData& document, std::string_view accountId) {
  const Account* stored = nullptr;
  if (!accountId.empty()) {
    stored = document.accounts.findRecord(accountId);
    if (stored == nullptr) return Json();
  }

  JsonArray types;
  for (AccountType type : kTypeOrder) {
    types.emplace_back(
        JsonObject{{"value", Json(accountTypeName(type))}, {"label", Json(typeLabel(type))}});
  }

  JsonArray banks;
  banks.emplace_back(
      JsonObject{{"id", Json("")}, {"name", Json(translate("accounts.chooseBank"))}});
  // Starts true when there is no bank to preserve: a new account, or a stored one without a bank.
  bool knownBank = stored == nullptr || stored->bankId.empty();
  for (const Bank& bank : banksForSelector()) {
    if (stored != nullptr && bank.id == stored->bankId) knownBank = true;
    banks.emplace_back(JsonObject{{"id", Json(bank.id)}, {"name", Json(bank.name)}});
  }
  // `stored` cannot be null here, because a new account starts with knownBank true.
  if (!knownBank) {
    // Kept selected under its own name rather than silently replaced.
    banks.emplace_back(JsonObject{{"id", Json(stored->bankId)}, {"name", Json(stored->bankId)}});
  }

  JsonObject values;
  // Both branches fill the same members, so the form gets one shape for adding and editing. A new
  // account starts as a checking account with a balance of zero.
  if (stored == nullptr) {
    values = {{"id", Json("")},
              {"name", Json("")},
              {"accountType", Json("checking")},
              {"bankId", Json("")},
              {"iban", Json("")},
              {"initialBalance", Json(formatAmountField(Cents{0}))},
              {"credit", creditFormTexts(std::nullopt)}};
  } else {
    values = {{"id", Json(stored->id)},
              {"name", Json(stored->name)},
              {"accountType", Json(accountTypeName(accountTypeOf(*stored)))},
              {"bankId", Json(stored->bankId)},
              {"iban", Json(stored->iban.value_or(""))},
              {"initialBalance", Json(formatAmountField(stored->initialBalance))},
              {"credit", creditFormTexts(stored->credit)}};
  }
  // The savings fields, as the form shows them: the rate without its sign.
  std::optional<SavingsContract> contract;
  // Left empty for a new account or one without savings data; each savings field below then
  // becomes an empty string.
  if (stored != nullptr && stored->savings != nullptr) {
    contract = SavingsContract::fromJson(*stored->savings);
  }
  // Added after the branches because the same code serves both cases.
  values.emplace_back(
      "savings",
      Json(JsonObject{
          {"contractNumber", Json(contract ? contract->contractNumber.value_or("") : "")},
          {"contractType", Json(contract && contract->contractType
                                    ? std::string(savingsProductKey(*contract->contractType))
                                    : std::string())},
          {"annualRate",
           Json(contract && contract->annualRate ? formatRate(*contract->annualRate, false)
                                                 : std::string())},
      }));

  // The contract types, the empty choice first, each with the ceiling line
  // the form shows at once when it is chosen (null: no line).
  JsonArray contractTypes;
  contractTypes.emplace_back(
      JsonObject{{"value", Json("")}, {"label", Json("")}, {"ceiling", Json()}});
  // Every product is listed even without a ceilings table; only its ceiling is null then.
  for (SavingsProduct product : kSavingsProducts) {
    const std::optional<Cents> ceiling =
        document.savingsCeilings ? ceilingFor(*document.savingsCeilings, product) : std::nullopt;
    contractTypes.emplace_back(
        JsonObject{{"value", Json(savingsProductKey(product))},
                   {"label", Json(productLabel(product))},
                   {"ceiling", ceiling ? Json(formatAmount(*ceiling)) : Json()}});
  }

  return Json(JsonObject{
      {"mode", Json(stored == nullptr ? "add" : "edit")},
      {"title", Json(translate(stored == nullptr ? "accounts.add" : "accounts.edit"))},
      {"types", Json(std::move(types))},
      {"banks", Json(std::move(banks))},
      {"contractTypes", Json(std::move(contractTypes))},
      {"values", Json(std::move(values))},
  });
}

// The list and the dialog take nothing but the document from the version, so both overloads simply
// pass it on.
Json accountsView(const DocumentVersion& version, std::string_view today,
                  std::string_view typedQuery) {
  return accountsView(version.document(), today, typedQuery);
}

Json accountDialogView(const DocumentVersion& version, std::string_view accountId) {
  return accountDialogView(version.document(), accountId);
}

}  // namespace calepa
