#pragma once

// The operations list of one account: which operations pass the filters, in
// list order, with the running balance after each, and the view model of the
// latest rows with their headings, opening line and budget lines. The calendar
// view shares the account's sorted operations and the filters.
//
// Building the sorted operations of an account reads every operation of the
// document once; filtering walks the account's operations once.
// A DocumentVersion (features/versions/document_version.h) keeps both for its
// document and the latest inputs, so that asking again, or only for more rows,
// does neither again, and carries them to the next version.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/money.h"
#include "features/accounts/account.h"
#include "features/categories/catalogue.h"
#include "features/document/document.h"
#include "features/document/record_pairing.h"
#include "features/operations/operation.h"

namespace calepa {

enum class TypeFilter : std::uint8_t { All, Expense, Income };
enum class CheckedFilter : std::uint8_t { All, Checked, Unchecked };

// "", "expense", "income" and "", "checked", "unchecked"; nothing for other texts.
std::optional<TypeFilter> parseTypeFilter(std::string_view text);
std::optional<CheckedFilter> parseCheckedFilter(std::string_view text);

// The filters that the list and the calendar share; empty means all.
struct OperationFilters {
  std::string search = {};  // as typed
  std::string categoryId = {};
  TypeFilter type = TypeFilter::All;
  CheckedFilter checked = CheckedFilter::All;
  friend bool operator==(const OperationFilters&, const OperationFilters&) = default;
};

// True when the operation's category, type and pointing pass (the search aside).
bool passesFieldFilters(const Operation& operation, const OperationFilters& filters);

// The rows sent at first, and the growth of each step back in time.
inline constexpr std::size_t kPageSize = 50;

struct OperationsListQuery {
  std::string accountId = {};
  std::string month = {};        // the shown month, YYYY-MM
  std::string monthFilter = {};  // the month the rows are limited to, or "" for all
  OperationFilters filters = {};
  std::size_t count = kPageSize;  // how many of the latest rows to send
  friend bool operator==(const OperationsListQuery&, const OperationsListQuery&) = default;
};

// True when the month filter, the trimmed search or one of the three filters is set.
bool isFilterActive(const OperationsListQuery& query);

// The colour of an operation's bubble, from its category id or, without one,
// its type: a hash over the UTF-16 code units of the text picks one of seven.
std::string_view bubbleColour(std::string_view text);

// [{"label", "options": [{"value", "text"}]}]: the option groups of a category picker.
Json categoryOptionsJson(const CategoryOptions& groups);

// {"text", "negative"}: an amount in balance style ("−12,00 €" below zero).
Json balanceFigure(Cents amount);
// The amount as a row or pill shows it: "−12,00 €" for an expense, "12,00 €"
// for an income.
std::string operationAmountText(const Operation& operation);
// The label as shown: trimmed, "—" when nothing remains, in capitals unless
// the operation keeps its case.
std::string shownLabel(const Operation& operation);

// The operations of one account (the first account with the id) in list
// order, with the balance after each from the account's opening balance. It
// points into the document, which must outlive it.
class AccountOperations {
 public:
  // Reads every operation of the document and sorts the account's.
  AccountOperations(const AppData& document, std::shared_ptr<const Account> account);
  // The same result, built from `previous`, made for the same account id on
  // an earlier version of the document (`previousDocument`, kept alive): the
  // operations that both versions share, pointer for pointer, keep their
  // place, and only the others are read and sorted.
  AccountOperations(const AppData& document, std::shared_ptr<const Account> account,
                    std::shared_ptr<const AppData> previousDocument,
                    const AccountOperations& previous);
  // The same, with the difference of the two versions' operations already
  // found (listDifference(previousDocument->operations, document.operations)).
  AccountOperations(const AppData& document, std::shared_ptr<const Account> account,
                    std::shared_ptr<const AppData> previousDocument,
                    const AccountOperations& previous, const ListDifference& difference);

  const Account& account() const { return *account_; }
  const std::vector<const Operation*>& sorted() const { return sorted_; }
  // The balance after each sorted operation.
  const std::vector<Cents>& balances() const { return after_; }
  // The positions [first, last) of the operations dated in the month (whose
  // first seven characters are the month key).
  std::pair<std::size_t, std::size_t> monthRange(std::string_view month) const;
  // balanceAt: the opening balance and the operations dated on or before the date.
  Cents balanceAt(std::string_view date) const;
  // finalBalance: the opening balance and every operation.
  Cents finalBalance() const;
  // upcomingTotal: the operations dated after the date, from 0.
  Cents upcomingTotal(std::string_view date) const;

  // An operation with numbers that order it as compareOperations does, and
  // what it adds to the balance; built once per operation.
  struct Entry {
    std::uint64_t words[4] = {};
    Cents movement = Cents{0};
    const Operation* operation = nullptr;
    std::uint32_t position = 0;  // in the document's list of operations
    bool carried = false;        // taken from the earlier version
  };
  // The document of the earlier version this one was built from, if any.
  const AppData* builtFrom() const { return builtFrom_.get(); }
  // True when the sorted operation at that place was taken over from the
  // earlier version (the same record).
  bool carried(std::size_t index) const { return entries_[index].carried; }

 private:
  void finish();

  std::shared_ptr<const Account> account_;
  std::shared_ptr<const AppData> builtFrom_;
  std::vector<Entry> entries_;  // in list order
  std::vector<const Operation*> sorted_;
  std::vector<Cents> after_;  // the balance after each sorted operation
};

// What the list shows of budget lines. A budget line is an operation with a
// `budgetId`; what its budget holds and how much of it the month's expenses
// have consumed is for the budgets feature to say. Budgets depend on
// operations, so the callers pass it in (budgetLineView() in
// features/budgets/budget_line.h). Its answers depend on the document's
// budgets and categories only, besides the line and its account's operations:
// the filtered rows of one version are carried to the next on that ground.
class BudgetLineView {
 public:
  virtual ~BudgetLineView() = default;
  // The text the search looks into for the lines of the budget with this id;
  // nothing when the document holds no such budget (its lines are then found
  // by their labels only).
  virtual std::optional<std::string> searchedText(const AppData& document,
                                                  std::string_view budgetId) const = 0;
  // The `budget` member of a budget line's row: {"exists", "markName", "text",
  // "percent", "percentText", "categoryName", "overrun"}. `operations` are
  // those of the line's account.
  virtual Json row(const AppData& document, const AccountOperations& operations,
                   const Operation& line) const = 0;
};

// The operations that pass the list's filters, in list order, with the
// running balance after each, accumulated over these rows only.
struct ListRows {
  std::vector<const Operation*> rows;
  std::vector<Cents> balances;
};
ListRows filterListRows(const AppData& document, const AccountOperations& operations,
                        const OperationsListQuery& query, const BudgetLineView& budgetLines);
// The same, where `previous` are the rows of the same query on the document
// `operations` was built from: the operations carried over from it keep their
// verdict (unless the budgets or categories changed, which the search reads).
struct EarlierRows {
  const AppData& document;
  const ListRows& rows;
};
ListRows filterListRows(const AppData& document, const AccountOperations& operations,
                        const OperationsListQuery& query, const BudgetLineView& budgetLines,
                        const EarlierRows& previous);

// The list's view model (the shape of OperationsListView in
// ui/src/screens/account/api.ts): the latest query.count rows, oldest first,
// with their headings, the opening line, and the category choices of the
// rows shared by key.
Json operationsListView(const AppData& document, const AccountOperations& operations,
                        const ListRows& rows, const OperationsListQuery& query,
                        std::string_view today, const BudgetLineView& budgetLines);

// What the host remembers of the list views it answered, so that an answer
// leaves out the rows that the page holds unchanged: each answer has a
// "stamp", and the page sends back the stamp of the view it holds (of the
// same query, or of the same query with another count). When that answer is
// the last one remembered of its query, a row the page holds the same is
// sent as its id alone, a text, and the page takes its own; one whose
// balance alone moved (an earlier row changed) as {"kind": "kept", "id",
// "balance"}. The rows remembered are those of the last answer of each of the
// latest queries; they also spare building again the rows of the same
// records, balances and day.
class ListViewMemory {
 public:
  ListViewMemory();
  // operationsListView(*document, ...) with "stamp", and with the rows the
  // page holds unchanged since the answer of stamp `since` left out (0: none).
  Json view(std::shared_ptr<const AppData> document, const AccountOperations& operations,
            const ListRows& rows, const OperationsListQuery& query, std::string_view today,
            const BudgetLineView& budgetLines, std::uint64_t since);

 private:
  struct Remembered {
    const Operation* operation = nullptr;  // in the slot's document
    Cents balance = Cents{0};
    Json row;
    Json id;  // the item of the row left out
    std::string choices;
    std::uint64_t built = 0;  // the stamp of the last answer that held it
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>()(text);
    }
  };
  using RowMap = std::unordered_map<std::string, Remembered, TextHash, std::equal_to<>>;
  struct Slot {
    OperationsListQuery query;
    std::shared_ptr<const AppData> document = {};
    std::string today = {};
    std::uint64_t built = 0;  // the stamp of its last answer
    RowMap rows = {};         // the rows of that answer by id
  };
  static constexpr std::size_t kSlots = 6;
  std::mutex mutex_;
  std::list<Slot> slots_;
  // Stamps start at the time of start in microseconds, so that a stamp of an
  // earlier process is never taken for one of this one.
  std::uint64_t stamp_;
};

// The same, without a cache; nothing when no account has the id.
std::optional<Json> operationsListView(const AppData& document, const OperationsListQuery& query,
                                       std::string_view today, const BudgetLineView& budgetLines);

}  // namespace calepa
