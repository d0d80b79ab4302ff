/*
 * Turns the stored account list into typed records and finds one by id. Each item is first
 * repaired as JSON, then read into an Account that keeps this JSON beside its fields, so both hold
 * the repaired values. An item that is not an object keeps its place in the list unrepaired, so
 * the lookup asks isRecord before it compares ids.
 */
#include "features/accounts/account.h"

#include <array>

#include "features/document/record_fields.h"
#include "features/savings/savings.h"

namespace calepa {
namespace {

// A name's index is the numeric value of its AccountType, and casts go both ways, so this order
// and the enum's must change together.
constexpr std::array<std::string_view, 4> kAccountTypeNames = {"checking", "savings", "investment",
                                                               "credit"};

Json normaliseAccountJson(const Json& stored) {
  if (!stored.isObject()) return stored;
  Json account = stored;
  std::optional<AccountType> type = parseAccountType(stored.find("accountType"));
  if (!type) {
    type = AccountType::Checking;
    account = account.with("accountType", Json("checking"));
  }
  if (*type == AccountType::Credit) {
    if (const Json* credit = account.find("credit")) {
      Json normalised = normaliseCreditTerms(*credit);
      if (!(normalised == *credit)) account = account.with("credit", std::move(normalised));
    }
  }
  if (const Json* savings = account.find("savings")) {
    // The type settled above decides here: an account with an unknown type and a savings contract
    // becomes checking and loses the contract. Credit terms, by contrast, stay under any type.
    if (*type != AccountType::Savings) {
      account = account.without("savings");
    } else if (std::optional<Json> contract = normaliseSavingsContract(*savings)) {
      if (!(*contract == *savings)) account = account.with("savings", std::move(*contract));
    } else {
      account = account.without("savings");
    }
  }
  return account;
}

}  // namespace

std::string_view accountTypeName(AccountType type) {
  return kAccountTypeNames[static_cast<std::size_t>(type)];
}

std::optional<AccountType> parseAccountType(const Json* stored) {
  if (stored == nullptr || !stored->isString()) return std::nullopt;
  for (std::size_t i = 0; i < kAccountTypeNames.size(); ++i) {
    if (stored->asString() == kAccountTypeNames[i]) return static_cast<AccountType>(i);
  }
  return std::nullopt;
}

Account Account::fromJson(Json json) {
  Account account;
  // Stored before any field is read, because savings is kept as a pointer obtained from this
  // member, not from the argument.
  account.json = std::move(json);
  const Json& j = account.json;
  account.id = textField(j.find("id"));
  account.name = textField(j.find("name"));
  account.bankId = textField(j.find("bankId"));
  account.accountType = parseAccountType(j.find("accountType")).value_or(AccountType::Checking);
  account.iban = optionalTextField(j.find("iban"));
  account.initialBalance = centsField(j.find("initialBalance"));
  if (const Json* credit = j.find("credit"); credit != nullptr && credit->isObject()) {
    account.credit = CreditTerms::fromJson(*credit);
  }
  account.savings = j.find("savings");
  account.includeInTotal = trueField(j.find("includeInTotal"));
  account.createdAt = textField(j.find("createdAt"));
  account.updatedAt = textField(j.find("updatedAt"));
  return account;
}

RecordList<Account> normaliseAccounts(const Json& stored) {
  RecordList<Account> accounts;
  if (!stored.isArray()) return accounts;
  accounts.reserve(stored.asArray().size());
  for (const Json& item : stored.asArray()) {
    accounts.push_back(
        std::make_shared<const Account>(Account::fromJson(normaliseAccountJson(item))));
  }
  return accounts;
}

// With duplicate ids the first account in list order wins. The pointer is borrowed from the
// document's list, which must keep the record alive while it is used.
const Account* accountById(const AppData& document, std::string_view id) {
  for (const auto& account : document.accounts) {
    if (account->isRecord() && account->id == id) return account.get();
  }
  return nullptr;
}

}  // namespace calepa
