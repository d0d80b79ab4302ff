#include "features/operations/balances.h"

#include <algorithm>
#include <bit>
#include <compare>
#include <cstdint>
#include <cstring>
#include <string>

#include "features/operations/operations_ops.h"

namespace calepa {
namespace {

template <typename Counts>
Cents accumulate(Cents start, const RecordList<Operation>& operations, std::string_view accountId,
                 Counts counts) {
  Cents total = start;
  for (const auto& pointer : operations) {
    const Operation& operation = *pointer;
    if (operation.accountId == accountId && operation.isRecord() && counts(operation.date)) {
      total = applyOperation(total, operation);
    }
  }
  return total;
}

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

}  // namespace

Cents applyOperation(Cents running, const Operation& operation) {
  return operation.type == OperationType::Income ? addSaturating(running, operation.amount)
                                                 : subtractSaturating(running, operation.amount);
}

Cents balanceAt(const Account& account, const RecordList<Operation>& operations,
                std::string_view date) {
  return accumulate(account.initialBalance, operations, account.id,
                    [date](std::string_view day) { return day <= date; });
}

Cents finalBalance(const Account& account, const RecordList<Operation>& operations) {
  return accumulate(account.initialBalance, operations, account.id,
                    [](std::string_view) { return true; });
}

Cents upcomingTotal(const RecordList<Operation>& operations, std::string_view accountId,
                    std::string_view date) {
  return accumulate(Cents{0}, operations, accountId,
                    [date](std::string_view day) { return day > date; });
}

std::vector<RunningBalance> runningBalances(Cents start, const RecordList<Operation>& operations) {
  std::vector<RunningBalance> rows;
  rows.reserve(operations.size());
  Cents running = start;
  for (auto& operation : sortOperations(operations)) {
    running = applyOperation(running, *operation);
    rows.push_back({std::move(operation), running});
  }
  return rows;
}

std::vector<AccountBalance> balancesAt(
    const std::vector<const Account*>& accounts, const RecordList<Operation>& operations,
    std::string_view date,
    const std::function<void(std::size_t account, const Operation& operation)>& each) {
  std::vector<AccountBalance> figures(accounts.size());
  std::vector<std::string_view> ids;
  ids.reserve(accounts.size());
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    figures[i].balance = accounts[i]->initialBalance;
    ids.push_back(accounts[i]->id);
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
  const DayKey day(date);
  for (const auto& pointer : operations) {
    const Operation& operation = *pointer;
    if (!operation.isRecord()) continue;
    const std::size_t found = finder.find(operation.accountId);
    if (found == AccountFinder::npos) continue;
    const bool past = day.isOnOrAfter(operation.date);
    const auto apply = [&](std::size_t i) {
      AccountBalance& figure = figures[i];
      if (past) {
        figure.balance = applyOperation(figure.balance, operation);
      } else {
        figure.upcoming = applyOperation(figure.upcoming, operation);
      }
      if (each) each(i, operation);
    };
    apply(found);
    if (!sameId.empty()) {
      for (std::size_t other : sameId[found]) apply(other);
    }
  }
  return figures;
}

}  // namespace calepa
