#include "features/accounts/accounts_view.h"

#include <array>
#include <bit>
#include <compare>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "core/collation.h"
#include "core/money.h"
#include "core/text_fold.h"
#include "core/texts.h"
#include "features/accounts/accounts_ops.h"
#include "features/accounts/banks.h"
#include "features/accounts/credit_screen_view.h"
#include "features/credits/credit_form.h"
#include "features/document/record_fields.h"
#include "features/operations/balances.h"
#include "features/operations/operation.h"

namespace calepa {
namespace {

// Sets the order of the screen's sections and of the dialog's type choices. An account whose type
// were missing here would get no card, though hasAccounts would still count it.
constexpr std::array<AccountType, 4> kTypeOrder = {AccountType::Checking, AccountType::Savings,
                                                   AccountType::Investment, AccountType::Credit};

// The query must already be folded by searchQuery; the stored text can be passed as it is.
bool contains(std::string_view text, std::string_view query) {
  return foldedContains<TextFold::LowerCase>(text, query);
}

// The savings contract number, or else the credit contract number.
std::optional<std::string_view> contractNumber(const Account& account) {
  // The savings number wins when both exist. A missing, empty or non-text one falls through to the
  // credit number. The result is a view, to be used while the account is alive.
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
  // Trimming serves the test alone; the IBAN is returned as stored, and maskIban takes its spaces
  // out later.
  if (!account.iban || trimText(*account.iban).empty()) return std::nullopt;
  return account.iban;
}

// The balance style writes a negative amount with a minus sign (U+2212) and
// a positive one without sign.
std::string balanceText(Cents amount) {
  return amount < 0 ? formatSignedAmount(amount) : formatAmount(amount);
}

// The text and the `negative` flag come from the same amount, so they agree; 0 is not negative.
Json amountFigure(std::string_view kind, Cents amount) {
  return Json(JsonObject{
      {"kind", Json(kind)}, {"text", Json(balanceText(amount))}, {"negative", Json(amount < 0)}});
}

// The balance at today and the upcoming total of every account, in one pass
// over the operations, with the same sums as balanceAt and upcomingTotal.
struct AccountFigures {
  Cents balance = 0;
  Cents upcoming = 0;
  bool labelMatches = false;
};

std::uint64_t load64(const char* bytes) {
  std::uint64_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// The position of an account by its id, for a scan of every operation: an id
// is placed by its length and its first and last eight bytes, read without
// hashing the whole text, then compared in full once.
class AccountFinder {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  explicit AccountFinder(const std::vector<std::string_view>& ids) : ids_(ids) {
    std::size_t size = 8;
    while (size < 2 * ids.size()) size *= 2;
    slots_.assign(size, 0);
    mask_ = size - 1;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      std::size_t slot = slotOf(ids[i]);
      while (slots_[slot] != 0 && ids_[slots_[slot] - 1] != ids[i]) slot = (slot + 1) & mask_;
      if (slots_[slot] == 0) slots_[slot] = static_cast<std::uint32_t>(i + 1);
    }
  }

  // The first account with that id, or npos.
  std::size_t find(std::string_view id) const {
    for (std::size_t slot = slotOf(id);; slot = (slot + 1) & mask_) {
      const std::uint32_t entry = slots_[slot];
      if (entry == 0) return npos;
      if (ids_[entry - 1] == id) return entry - 1;
    }
  }

 private:
  std::size_t slotOf(std::string_view id) const {
    std::uint64_t h = id.size() * 0x9e3779b97f4a7c15ULL;
    if (id.size() >= 8) {
      h ^= load64(id.data()) ^ (load64(id.data() + id.size() - 8) * 0xbf58476d1ce4e5b9ULL);
    } else {
      for (char c : id) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    h ^= h >> 31;
    h *= 0x94d049bb133111ebULL;
    return static_cast<std::size_t>(h >> 40) & mask_;
  }

  std::vector<std::string_view> ids_;
  std::vector<std::uint32_t> slots_;  // position + 1, 0 for an empty slot
  std::size_t mask_ = 0;
};

// Today as two numbers that compare like the text, for the dates of ten
// characters that almost every operation holds; other dates compare as text.
class DayKey {
 public:
  explicit DayKey(std::string_view day) : day_(day) {
    if (day.size() == 10) packed_ = pack(day.data());
  }

  // True when the date, compared as text, is on or before this day.
  bool isOnOrAfter(std::string_view date) const {
    if (date.size() != 10 || day_.size() != 10) return date <= day_;
    return pack(date.data()) <= packed_;
  }

 private:
  struct Packed {
    std::uint64_t head = 0;  // the first eight characters, the first one highest
    std::uint16_t tail = 0;  // the last two
    friend auto operator<=>(const Packed&, const Packed&) = default;
  };

  static Packed pack(const char* ten) {
    std::uint16_t tail = 0;
    std::memcpy(&tail, ten + 8, sizeof tail);
    if constexpr (std::endian::native == std::endian::little) {
      return {__builtin_bswap64(load64(ten)), __builtin_bswap16(tail)};
    }
    return {load64(ten), tail};
  }

  std::string_view day_;
  Packed packed_;
};

Json card(const Account& account, const AccountFigures& figures, std::string_view today) {
  JsonArray numbers;
  if (accountTypeOf(account) != AccountType::Investment) {
    if (std::optional<std::string_view> iban = shownIban(account)) {
      numbers.emplace_back("n° " + maskIban(iban));
    }
  }
  if (std::optional<std::string_view> number = contractNumber(account)) {
    numbers.emplace_back("n° " + std::string(*number));
  }
  // A credit with complete terms shows its capital due today in the plain
  // style, with the share of its months gone by. A savings book's ceiling bar
  // joins it once the ceilings are computed.
  const std::optional<CreditCardFigure> credit = creditCardFigure(account, today);
  return Json(JsonObject{
      {"id", Json(account.id)},
      {"name", Json(account.name)},
      {"numbers", Json(std::move(numbers))},
      {"bank", Json(upperFrench(bankName(account.bankId)))},
      {"figure", credit ? amountFigure("plain", credit->remaining)
                        : amountFigure("balance", figures.balance)},
      {"upcoming", figures.upcoming == 0
                       ? Json()
                       : Json(JsonObject{{"text", Json(formatSignedAmount(figures.upcoming))},
                                         {"negative", Json(figures.upcoming < 0)}})},
      {"progress", credit ? progressView(credit->elapsed, "credit") : Json()},
  });
}

}  // namespace

std::string searchQuery(std::string_view typed) {
  // " Loyer " becomes "loyer". Input made of spaces alone becomes "", which accountFieldsMatch
  // accepts for every account.
  return foldText(trimText(typed), TextFold::LowerCase);
}

bool accountFieldsMatch(const Account& account, std::string_view query) {
  if (query.empty()) return true;
  const AccountType type = accountTypeOf(account);
  if (contains(account.name, query) || contains(bankName(account.bankId), query) ||
      contains(typeLabel(type), query)) {
    return true;
  }
  // Compares the full stored IBAN, not the masked one, so characters hidden on the card also find
  // the account.
  if (type != AccountType::Investment && account.iban && contains(*account.iban, query)) {
    return true;
  }
  // Just one number is tried: with a savings number present, the credit number is not searched.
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
    if (account->isRecord()) accounts.push_back(account.get());
  }

  std::vector<AccountFigures> figures(accounts.size());
  std::vector<bool> kept(accounts.size(), true);
  std::vector<std::string_view> ids;
  ids.reserve(accounts.size());
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    figures[i].balance = accounts[i]->initialBalance;
    ids.push_back(accounts[i]->id);
    if (!query.empty()) kept[i] = accountFieldsMatch(*accounts[i], query);
  }
  const AccountFinder finder(ids);
  // Two accounts sharing an id share their operations, as balanceAt counts them.
  std::vector<std::vector<std::size_t>> sameId;  // the rare duplicates of an id
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    const std::size_t first = finder.find(ids[i]);
    if (first != i) {
      sameId.resize(accounts.size());
      sameId[first].push_back(i);
    }
  }

  const DayKey todayKey(today);
  for (const auto& pointer : document.operations) {
    const Operation& operation = *pointer;
    if (!operation.isRecord()) continue;
    const std::size_t found = finder.find(operation.accountId);
    if (found == AccountFinder::npos) continue;
    const bool past = todayKey.isOnOrAfter(operation.date);
    const auto apply = [&](std::size_t i) {
      AccountFigures& figure = figures[i];
      if (past) {
        figure.balance = applyOperation(figure.balance, operation);
      } else {
        figure.upcoming = applyOperation(figure.upcoming, operation);
      }
      if (!kept[i] && !figure.labelMatches && contains(operation.label, query)) {
        figure.labelMatches = true;
      }
    };
    apply(found);
    if (!sameId.empty()) {
      for (std::size_t other : sameId[found]) apply(other);
    }
  }

  JsonArray sections;
  std::size_t shown = 0;
  for (AccountType type : kTypeOrder) {
    JsonArray cards;
    for (std::size_t i = 0; i < accounts.size(); ++i) {
      if (accountTypeOf(*accounts[i]) != type || !(kept[i] || figures[i].labelMatches)) continue;
      cards.push_back(card(*accounts[i], figures[i], today));
    }
    if (cards.empty()) continue;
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

  return Json(JsonObject{
      {"hasAccounts", Json(!accounts.empty())},
      {"noMatch", Json(!accounts.empty() && shown == 0)},
      {"sections", Json(std::move(sections))},
  });
}

Json accountDialogView(const AppData& document, std::string_view accountId) {
  const Account* stored = nullptr;
  if (!accountId.empty()) {
    for (const auto& account : document.accounts) {
      if (account->isRecord() && account->id == accountId) {
        stored = account.get();
        break;
      }
    }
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
  bool knownBank = stored == nullptr || stored->bankId.empty();
  for (const Bank& bank : banksForSelector()) {
    if (stored != nullptr && bank.id == stored->bankId) knownBank = true;
    banks.emplace_back(JsonObject{{"id", Json(bank.id)}, {"name", Json(bank.name)}});
  }
  if (!knownBank) {
    // Kept selected under its own name rather than silently replaced.
    banks.emplace_back(JsonObject{{"id", Json(stored->bankId)}, {"name", Json(stored->bankId)}});
  }

  JsonObject values;
  if (stored == nullptr) {
    values = {{"id", Json("")},
              {"name", Json("")},
              {"accountType", Json("checking")},
              {"bankId", Json("")},
              {"iban", Json("")},
              {"initialBalance", Json(formatAmountField(0))},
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
  // The savings contract joins these values with its fields.

  return Json(JsonObject{
      {"mode", Json(stored == nullptr ? "add" : "edit")},
      {"title", Json(translate(stored == nullptr ? "accounts.add" : "accounts.edit"))},
      {"types", Json(std::move(types))},
      {"banks", Json(std::move(banks))},
      {"values", Json(std::move(values))},
  });
}

}  // namespace calepa
