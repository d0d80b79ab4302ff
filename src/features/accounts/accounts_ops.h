#pragma once

// The changes of the account list and the shared rules of account types:
// labels, the accounts that can receive a transfer, IBAN forms, creating,
// editing, saving and deleting accounts.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/money.h"
#include "features/accounts/account.h"
#include "features/document/change.h"
#include "features/document/document.h"
#include "features/situation/situation.h"

namespace calepa {

// "Compte courant", "Épargne", "Placement financier", "Crédit".
std::string typeLabel(AccountType type);
// The heading of a group of `count` accounts of the type; the credit heading is
// plural ("Crédits") only for more than one account.
std::string groupLabel(AccountType type, std::size_t count);

// The accounts of one type, in document order, under their heading.
struct AccountGroup {
  AccountType type = AccountType::Checking;
  std::string label = {};
  RecordList<Account> accounts;
};

// The accounts that can receive an internal transfer: for checking, savings
// and investment in that order, the accounts of the type other than
// `excludedId`; empty groups are left out.
std::vector<AccountGroup> destinationGroups(const RecordList<Account>& accounts,
                                            std::string_view excludedId);
// True when the destination is one of the accounts of destinationGroups(accounts, sourceId).
bool isEligibleDestination(const RecordList<Account>& accounts, std::string_view sourceId,
                           std::string_view destinationId);

// The IBAN without any white space, in upper case; "" means no IBAN.
std::string normaliseIban(std::string_view text);
// "—" without an IBAN; the IBAN without white space when 4 characters or fewer
// remain; otherwise "•••• " and its last 4 characters.
std::string maskIban(std::optional<std::string_view> iban);

// What a valid account dialog yields. `credit` and `savings` are the stored
// forms of the sub-records (absent when the dialog gives none).
struct AccountFormValues {
  std::string name = {};
  std::string bankId = {};
  AccountType accountType = AccountType::Checking;
  Cents initialBalance = Cents{0};
  std::optional<std::string> iban = {};
  std::optional<Json> credit = {};
  std::optional<Json> savings = {};
};

// The member order of an account written new.
inline constexpr std::array<std::string_view, 11> kAccountMemberOrder = {
    "id",     "name",    "bankId",         "accountType", "iban",     "initialBalance",
    "credit", "savings", "includeInTotal", "createdAt",   "updatedAt"};

// The account's json brought in line with its type: a credit account loses
// `iban` and `savings`, has an opening balance of 0 and its terms normalised;
// every other type loses `credit`; only a savings account keeps `savings`,
// normalised and removed when nothing valid remains; an empty `iban` goes.
Json normaliseAccountByType(const Json& account);

// A new account (not yet in the document).
Account createAccount(const AccountFormValues& values, const ChangeContext& context);
// The stored account with the dialog's values; id, includeInTotal, createdAt
// and every other stored member are kept.
Account applyAccountEdit(const Account& stored, const AccountFormValues& values,
                         const ChangeContext& context);

// Replaces the account with the same id where it stands, or appends it.
AppData saveAccount(const AppData& document, const Account& account, const ChangeContext& context);
// Removes the account with its operations, recurring operations, budgets and
// month additions. Operations and recurring operations of other accounts that
// name it as a transfer's destination stay. Its traces in the household
// situation go when the change is settled (settleDocument), as after any
// change that removes an account.
AppData deleteAccount(const AppData& document, std::string_view accountId,
                      const ChangeContext& context);
// Sets the opening balance and updatedAt; unchanged for a missing or credit
// account, or when the balance is already that amount.
AppData setInitialBalance(const AppData& document, std::string_view accountId, Cents amount,
                          const ChangeContext& context);

// The situation without the account's wealth entry and without any property's
// link to it as the loan that finances it; the same record when it names the
// account nowhere.
Situation forgetAccountInSituation(const Situation& situation, std::string_view accountId);

}  // namespace calepa
