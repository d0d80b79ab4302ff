#pragma once

// Accounts: current accounts, savings books, investment accounts and loans.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/json.h"
#include "features/credits/credit.h"
#include "features/document/document.h"

namespace calepa {

// In the fixed order of the type selector and of the groups of the accounts screen.
enum class AccountType : std::uint8_t { Checking, Savings, Investment, Credit };

// "checking", "savings", "investment", "credit".
std::string_view accountTypeName(AccountType type);
// The type of a stored value; anything but the four names gives nothing.
std::optional<AccountType> parseAccountType(const Json* stored);

// Fields in the order a new account is written: id, name, bankId, accountType,
// iban, initialBalance, credit, savings, includeInTotal, createdAt, updatedAt.
// `accountType` is `accountTypeOf` the stored value (checking unless it is one of
// the four names). `credit` is the typed view of the `credit` member when it is
// an object, whatever the account's type; `savings` is the stored savings
// sub-record (read by the savings feature), or nullptr.
struct Account {
  Json json;
  std::string_view id;
  std::string_view name;
  std::string_view bankId;
  AccountType accountType = AccountType::Checking;
  std::optional<std::string_view> iban;
  Cents initialBalance = Cents{0};
  std::optional<CreditTerms> credit;
  const Json* savings = nullptr;  // into the members `json` shares with its copies
  bool includeInTotal = false;
  std::string_view createdAt;
  std::string_view updatedAt;

  static Account fromJson(Json json);

  bool isRecord() const { return json.isObject(); }
};

// The stored `accountType`, or checking when it is missing or unknown.
inline AccountType accountTypeOf(const Account& account) { return account.accountType; }
// Operations are entered on every type but credit.
inline bool acceptsOperations(const Account& account) {
  return account.accountType != AccountType::Credit;
}

// The first account (a record, not a placeholder) with the id, or nullptr.
const Account* accountById(const AppData& document, std::string_view id);

// Load-time normalisation of the stored `accounts` member: not a list gives an
// empty list; every element is kept, in order. For each object: a missing or
// unknown `accountType` becomes "checking"; a credit account's `credit`
// sub-record is normalised (normaliseCreditTerms); a `savings` sub-record is
// removed unless the type is savings, where it is normalised and removed when
// nothing valid remains. Nothing else is checked or changed, and an account that
// needs no change keeps its stored json.
RecordList<Account> normaliseAccounts(const Json& stored);

}  // namespace calepa
