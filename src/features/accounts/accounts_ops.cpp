/*
 * Applies account changes by building new values: the document, account or situation passed in is
 * left as it was. An account is changed through its json and then read again with
 * Account::fromJson, so that the typed fields follow the stored members. createAccount and
 * applyAccountEdit only produce an Account; it enters a document through saveAccount. The rules
 * that tie members to a type are in normaliseAccountByType, which ends every edit, while
 * createAccount applies its own conditions as it writes.
 */
#include "features/accounts/accounts_ops.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/collation.h"
#include "core/texts.h"
#include "core/white_space.h"
#include "features/budgets/budget.h"
#include "features/credits/credit.h"
#include "features/document/record_fields.h"
#include "features/document/record_list_ops.h"
#include "features/operations/operation.h"
#include "features/recurring/recurring.h"
#include "features/savings/savings.h"

namespace calepa {
namespace {

// Must hold the same types as acceptsOperations accepts: destinationGroups goes by this list and
// isEligibleDestination by that function, so a type in only one of them would be offered and
// refused, or the reverse. The order here is the order of the groups.
constexpr AccountType kDestinationTypes[] = {AccountType::Checking, AccountType::Savings,
                                             AccountType::Investment};

Json setAccountMember(const Json& account, std::string_view name, Json value) {
  return withMemberInOrder(account, name, std::move(value), kAccountMemberOrder);
}

std::string withoutWhiteSpace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // whiteSpaceAt gives the length in bytes of the white space at `i`, or 0, so a space of
    // several bytes is skipped whole. Other characters are copied byte by byte, which keeps their
    // UTF-8 intact.
    if (const std::size_t n = whiteSpaceAt(text, i)) {
      i += n;
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

// Code points of UTF-8 text; continuation bytes do not start one.
std::size_t codePointCount(std::string_view text) {
  // The top two bits of a continuation byte are 10. "é" is C3 A9: C3 masks to C0 and counts, A9
  // masks to 80 and does not, which makes one.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Removes the members of the list that belong to the account; true when any did.
template <typename T, typename Belongs>
bool removeRecords(RecordList<T>& records, Belongs belongs) {
  const auto end =
      std::remove_if(records.begin(), records.end(),
                     [&](const std::shared_ptr<const T>& record) { return belongs(*record); });
  if (end == records.end()) return false;
  records.erase(end, records.end());
  return true;
}

// Gives nothing when neither list names the account, so that the caller can keep the situation it
// has. Once one entry differs, both lists are written back from the json of their entries. A
// property only loses its link, whereas a wealth entry goes entirely.
std::optional<Situation> forgetAccount(const Situation& situation, std::string_view accountId) {
  bool changed = false;
  JsonArray wealth;
  for (const auto& entry : situation.accountWealth) {
    if (entry->accountId == accountId) {
      changed = true;
    } else {
      wealth.push_back(entry->json);
    }
  }
  JsonArray properties;
  for (const auto& property : situation.properties) {
    if (property->creditAccountId == accountId) {
      changed = true;
      properties.push_back(property->json.without("creditAccountId"));
    } else {
      properties.push_back(property->json);
    }
  }
  if (!changed) return std::nullopt;
  return Situation::fromJson(situation.json.with("accountWealth", Json(std::move(wealth)))
                                 .with("properties", Json(std::move(properties))));
}

}  // namespace

// The catalogue key is built from the stored type name, so renaming a type or adding one also
// needs entries under "accounts.types." and "accounts.groups.".
std::string typeLabel(AccountType type) {
  return translate(std::string("accounts.types.") + std::string(accountTypeName(type)));
}

std::string groupLabel(AccountType type, std::size_t count) {
  if (type == AccountType::Credit && count > 1) return translate("accounts.groups.credits");
  return translate(std::string("accounts.groups.") + std::string(accountTypeName(type)));
}

std::vector<AccountGroup> destinationGroups(const RecordList<Account>& accounts,
                                            std::string_view excludedId) {
  std::vector<AccountGroup> groups;
  for (AccountType type : kDestinationTypes) {
    AccountGroup group;
    group.type = type;
    for (const auto& account : accounts) {
      if (account->isRecord() && accountTypeOf(*account) == type && account->id != excludedId) {
        group.accounts.push_back(account);
      }
    }
    if (group.accounts.empty()) continue;
    group.label = groupLabel(type, group.accounts.size());
    groups.push_back(std::move(group));
  }
  return groups;
}

bool isEligibleDestination(const RecordList<Account>& accounts, std::string_view sourceId,
                           std::string_view destinationId) {
  // The source would pass the test below whenever it accepts operations, so it is refused first.
  if (destinationId == sourceId) return false;
  return std::any_of(accounts.begin(), accounts.end(), [&](const auto& account) {
    return account->isRecord() && account->id == destinationId && acceptsOperations(*account);
  });
}

std::string normaliseIban(std::string_view text) { return upperFrench(withoutWhiteSpace(text)); }

std::string maskIban(std::optional<std::string_view> iban) {
  if (!iban) return "—";
  std::string compact = withoutWhiteSpace(*iban);
  // Counted in code points, not bytes, and this also bounds the loop below: with at least five of
  // them, `start` finds four before it reaches 0.
  if (codePointCount(compact) <= 4) return compact;
  // The start of the fourth code point from the end.
  std::size_t start = compact.size();
  // For "FR7630004", `start` goes from 9 down to 5 and the result ends in "0004". A continuation
  // byte moves `start` without counting, so the cut never falls inside a character.
  for (int seen = 0; seen < 4;) {
    --start;
    if ((static_cast<unsigned char>(compact[start]) & 0xC0) != 0x80) ++seen;
  }
  return "•••• " + compact.substr(start);
}

// The type is read from the json itself, so `accountType` has to be set before the call. A missing
// or unknown one is treated as checking, but the member is not rewritten here.
Json normaliseAccountByType(const Json& stored) {
  const AccountType type =
      parseAccountType(stored.find("accountType")).value_or(AccountType::Checking);
  Json account = stored;
  if (type == AccountType::Credit) {
    account = account.without("iban").without("savings");
    account = setAccountMember(account, "initialBalance", Json(0));
    if (const Json* credit = account.find("credit")) {
      Json normalised = normaliseCreditTerms(*credit);
      // A sub-record that is already normal is left in place; only a differing one is replaced.
      // The same goes for the savings contract below.
      if (!(normalised == *credit)) account = account.with("credit", std::move(normalised));
    }
  } else {
    account = account.without("credit");
    if (type != AccountType::Savings) {
      account = account.without("savings");
    } else if (const Json* savings = account.find("savings")) {
      if (std::optional<Json> contract = normaliseSavingsContract(*savings)) {
        if (!(*contract == *savings)) account = account.with("savings", std::move(*contract));
      } else {
        account = account.without("savings");
      }
    }
  }
  if (const Json* iban = account.find("iban");
      iban != nullptr && iban->isString() && iban->asString().empty()) {
    account = account.without("iban");
  }
  return account;
}

// Members are appended in the order of kAccountMemberOrder, which has to be kept by hand here
// because setAccountMember is not used. Values that do not suit the type, such as credit terms on
// a checking account, are passed over. Each call takes a new id, and both dates get the same
// instant.
Account createAccount(const AccountFormValues& values, const ChangeContext& context) {
  const AccountType type = values.accountType;
  JsonObject members;
  members.emplace_back("id", Json(context.ids.next()));
  members.emplace_back("name", Json(trimText(values.name)));
  members.emplace_back("bankId", Json(values.bankId));
  members.emplace_back("accountType", Json(accountTypeName(type)));
  if ((type == AccountType::Checking || type == AccountType::Savings) && values.iban) {
    std::string iban = normaliseIban(*values.iban);
    if (!iban.empty()) members.emplace_back("iban", Json(std::move(iban)));
  }
  members.emplace_back("initialBalance",
                       Json(type == AccountType::Credit ? Cents{0} : values.initialBalance));
  if (type == AccountType::Credit && values.credit) {
    members.emplace_back("credit", normaliseCreditTerms(*values.credit));
  }
  if (type == AccountType::Savings && values.savings) {
    if (std::optional<Json> contract = normaliseSavingsContract(*values.savings)) {
      members.emplace_back("savings", std::move(*contract));
    }
  }
  members.emplace_back("includeInTotal", Json(true));
  members.emplace_back("createdAt", Json(context.now));
  members.emplace_back("updatedAt", Json(context.now));
  return Account::fromJson(Json(std::move(members)));
}

Account applyAccountEdit(const Account& stored, const AccountFormValues& values,
                         const ChangeContext& context) {
  const AccountType type = values.accountType;
  Json account = stored.json.isObject() ? stored.json : Json(JsonObject{});
  account = setAccountMember(account, "name", Json(trimText(values.name)));
  account = setAccountMember(account, "bankId", Json(values.bankId));
  account = setAccountMember(account, "accountType", Json(accountTypeName(type)));
  account = setAccountMember(account, "initialBalance", Json(values.initialBalance));
  account = setAccountMember(account, "updatedAt", Json(context.now));
  // For savings and investment the stored IBAN is left alone: checkAccountForm gives none for
  // them, and reading that as a cleared field would erase it. For checking, an absent or blank
  // IBAN removes the member.
  if (type == AccountType::Checking || type == AccountType::Credit) {
    const std::string iban = values.iban ? normaliseIban(*values.iban) : std::string();
    account =
        iban.empty() ? account.without("iban") : setAccountMember(account, "iban", Json(iban));
  }
  // Sub-records are replaced whole, not merged: a member missing from the new terms or contract is
  // gone after the edit.
  account = values.credit ? setAccountMember(account, "credit", *values.credit)
                          : account.without("credit");
  account = values.savings ? setAccountMember(account, "savings", *values.savings)
                           : account.without("savings");
  // Has to come last, once the new type and its members are in place, since it drops what belonged
  // to the former type: going from credit to checking loses `credit`.
  return Account::fromJson(normaliseAccountByType(account));
}

// Stores the account as given, without normalising it or touching `updatedAt`; both are up to
// whoever built it.
AppData saveAccount(const AppData& document, const Account& account, const ChangeContext&) {
  AppData next = document;
  next.accounts = upsertRecord(document.accounts, std::make_shared<const Account>(account));
  return next;
}

AppData deleteAccount(const AppData& document, std::string_view accountId, const ChangeContext&) {
  AppData next = document;
  bool changed = removeRecords(next.accounts,
                               [&](const Account& a) { return a.isRecord() && a.id == accountId; });
  // `|=` runs every removal even when `changed` is already true; a short-circuiting `||` would
  // skip the operations as soon as the account was found. Records that still name an account
  // already gone are removed as well.
  changed |= removeRecords(next.operations, [&](const Operation& o) {
    return o.isRecord() && o.accountId == accountId;
  });
  changed |= removeRecords(next.recurringOperations, [&](const RecurringOperation& r) {
    return r.isRecord() && r.accountId == accountId;
  });
  changed |= removeRecords(
      next.budgets, [&](const Budget& b) { return b.isRecord() && b.accountId == accountId; });
  changed |= removeRecords(next.monthAdditions, [&](const MonthAddition& m) {
    return m.isRecord() && m.accountId == accountId;
  });
  return changed ? next : document;
}

AppData setInitialBalance(const AppData& document, std::string_view accountId, Cents amount,
                          const ChangeContext& context) {
  for (std::size_t i = 0; i < document.accounts.size(); ++i) {
    const Account& account = *document.accounts[i];
    if (!account.isRecord() || account.id != accountId) continue;
    // The first record with the id settles the outcome: if it is a credit account, no later
    // duplicate is looked at.
    if (!acceptsOperations(account)) return document;
    // Compares with the stored member and not the typed field, so a missing or non-numeric balance
    // is written even when the amount is 0. An equal balance returns early and leaves `updatedAt`
    // as it was.
    const Json* stored = account.json.find("initialBalance");
    if (stored != nullptr && stored->isNumber() &&
        stored->asNumber() == static_cast<double>(amount.value())) {
      return document;
    }
    Json json = setAccountMember(account.json, "initialBalance", Json(amount));
    json = setAccountMember(json, "updatedAt", Json(context.now));
    AppData next = document;
    // Records are held as const, so a new one takes the place of the old at the same position, and
    // the order of the accounts is unchanged.
    next.accounts[i] = std::make_shared<const Account>(Account::fromJson(std::move(json)));
    return next;
  }
  return document;
}

Situation forgetAccountInSituation(const Situation& situation, std::string_view accountId) {
  std::optional<Situation> forgotten = forgetAccount(situation, accountId);
  return forgotten ? std::move(*forgotten) : situation;
}

}  // namespace calepa
