/*
 * Turns one account's operations into the JSON list the page draws. The operations are sorted with
 * a running balance after each, then filtered into rows with balances of their own, then the last
 * rows are laid out with headings and category choices. After an edit each stage can start from an
 * earlier result: the sorted list merges in what changed, the filter reuses its answers for
 * carried operations, and the view memory sends ids for rows the page holds. Entries and rows are
 * plain pointers into the document's records, so the document must outlive them.
 */
#include "features/operations/operations_list.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "core/collation.h"
#include "core/dates.h"
#include "core/text_fold.h"
#include "core/texts.h"
#include "features/document/record_fields.h"
#include "features/document/record_pairing.h"
#include "features/operations/balances.h"
#include "features/operations/operations_ops.h"

namespace calepa {
namespace {

constexpr std::array<std::string_view, 7> kBubblePalette = {
    "#12a3a8", "#6c4dff", "#7d8796", "#c73686", "#3a6ee8", "#e07b32", "#1e8f4e"};

// Up to eight bytes of the text from `at`, big-endian, padded with zero bytes,
// so that comparing the numbers compares those bytes as text does (a tie may
// hide a difference, never invert one).
std::uint64_t packedBytes(std::string_view text, std::size_t at, std::size_t count) {
  // With a count below 8 the bytes sit at the low end and the caller shifts them into place: "ab"
  // read for 3 bytes gives 0x616200.
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < count; ++i) {
    packed <<= 8;
    if (at + i < text.size()) packed |= static_cast<unsigned char>(text[at + i]);
  }
  return packed;
}

using Entry = AccountOperations::Entry;

// The numbers of an entry: the first ten bytes of the date, then (only for
// dates of at most ten bytes) the type, pointing, budget mark and the first 21
// bytes of createdAt (to the second). Equal numbers fall back to
// compareOperations itself.
Entry entryOf(const Operation& operation, std::size_t position) {
  Entry entry;
  entry.operation = &operation;
  entry.position = static_cast<std::uint32_t>(position);
  // Stored amounts are within 2^53 in magnitude, so the negation is exact.
  entry.movement = operation.type == OperationType::Income ? operation.amount : -operation.amount;
  entry.words[0] = packedBytes(operation.date, 0, 8);
  // Word 1 from the top: 16 bits of date, bit 47 for a longer date, the flags in bits 40 to 42,
  // then 40 bits of createdAt.
  entry.words[1] = packedBytes(operation.date, 8, 2) << 48;
  if (operation.date.size() > 10) {
    // Longer dates come after their ten-byte prefix; among themselves the
    // fallback decides.
    entry.words[1] |= std::uint64_t{1} << 47;
    return entry;
  }
  // The smaller number sorts first, so income comes before expense, then pointed before unpointed,
  // then ordinary before budget line: an unpointed ordinary expense has 4 + 2 = 6, a pointed
  // ordinary income 0.
  const std::uint64_t flags = (operation.type == OperationType::Income ? 0u : 4u) |
                              (operation.checked ? 0u : 2u) | (operation.isBudgetLine() ? 1u : 0u);
  entry.words[1] |= flags << 40;
  entry.words[1] |= packedBytes(operation.createdAt, 0, 5);
  entry.words[2] = packedBytes(operation.createdAt, 5, 8);
  entry.words[3] = packedBytes(operation.createdAt, 13, 8);
  return entry;
}

// The first word that differs decides, and only four equal words cost a full comparison. This must
// stay a strict ordering, since std::sort and the merge of carried entries both depend on it.
bool entryBefore(const Entry& a, const Entry& b) {
  for (int i = 0; i < 4; ++i) {
    if (a.words[i] != b.words[i]) return a.words[i] < b.words[i];
  }
  return compareOperations(*a.operation, *b.operation);
}

bool belongsTo(const Operation& operation, std::string_view accountId) {
  return operation.accountId == accountId && operation.isRecord();
}

// A scan: the list is short, and this runs once per row drawn, where a look-up
// through the list's index of ids (which reads an atomic pointer) costs more.
const Category* findCategory(const AppData& document, std::string_view id) {
  for (const auto& category : document.categories) {
    if (category->id == id) return category.get();
  }
  return nullptr;
}

std::string groupLabel(std::string_view date, std::string_view today) {
  switch (relativeDay(date, today)) {
    case RelativeDay::today:
      return translate("operations.todayGroup");
    case RelativeDay::yesterday:
      return translate("operations.yesterday");
    case RelativeDay::dayBefore:
      return translate("operations.dayBefore");
    case RelativeDay::tomorrow:
      return translate("operations.tomorrow");
    case RelativeDay::month:
      break;
  }
  return formatMonthOfDate(date, today);
}

std::optional<std::string_view> presentCategory(const Operation& operation) {
  if (!operation.categoryId || operation.categoryId->empty()) return std::nullopt;
  return operation.categoryId;
}

// The row's category choices: the categories that fit its type and are active
// or are its current one. Rows share them by key: the type, and the current
// category when it is offered only because it is the current one.
struct ChoiceKey {
  // Either the type alone, as "expense", or the type, a plus sign and the category id, as
  // "expense+c7".
  std::string key;
  std::string_view type;
  std::optional<std::string_view> inactiveCurrent;
};

// Adds the current category only when it exists, is inactive and fits the type. An active one is
// already among the plain choices, and a missing or misfitting one is not offered, so both leave
// the plain key.
ChoiceKey choiceKey(const AppData& document, const Operation& operation) {
  ChoiceKey key;
  key.type = operationTypeName(operation.type);
  key.key = std::string(key.type);
  if (const auto current = presentCategory(operation)) {
    const Category* category = findCategory(document, *current);
    if (category != nullptr && !category->active && categoryFitsType(*category, key.type)) {
      key.inactiveCurrent = *current;
      key.key += "+";
      key.key += *current;
    }
  }
  return key;
}

// Must depend on nothing but the document and the key, because buildView makes the groups once per
// key, from the first row that has it.
Json choiceGroups(const AppData& document, const ChoiceKey& key) {
  RecordList<Category> offered;
  for (const auto& category : document.categories) {
    if (!categoryFitsType(*category, key.type)) continue;
    if (category->active || (key.inactiveCurrent && category->id == *key.inactiveCurrent)) {
      offered.push_back(category);
    }
  }
  return categoryOptionsJson(categoryOptions(document.categoryHeaders, offered, true));
}

}  // namespace

Json categoryOptionsJson(const CategoryOptions& groups) {
  JsonArray items;
  items.reserve(groups.size());
  for (const CategoryOptionGroup& group : groups) {
    JsonArray options;
    options.reserve(group.options.size());
    for (const CategoryOption& option : group.options) {
      options.emplace_back(JsonObject{{"value", Json(option.value)}, {"text", Json(option.text)}});
    }
    items.emplace_back(
        JsonObject{{"label", Json(group.label)}, {"options", Json(std::move(options))}});
  }
  return Json(std::move(items));
}

std::optional<TypeFilter> parseTypeFilter(std::string_view text) {
  if (text.empty()) return TypeFilter::All;
  if (text == "expense") return TypeFilter::Expense;
  if (text == "income") return TypeFilter::Income;
  return std::nullopt;
}

std::optional<CheckedFilter> parseCheckedFilter(std::string_view text) {
  if (text.empty()) return CheckedFilter::All;
  if (text == "checked") return CheckedFilter::Checked;
  if (text == "unchecked") return CheckedFilter::Unchecked;
  return std::nullopt;
}

// All the filters that are set must agree. The month and the search are not tested here:
// filterRows applies the month as a range and the search in its own test.
bool passesFieldFilters(const Operation& operation, const OperationFilters& filters) {
  if (!filters.categoryId.empty() &&
      (!operation.categoryId || *operation.categoryId != filters.categoryId)) {
    return false;
  }
  if (filters.type == TypeFilter::Expense && operation.type != OperationType::Expense) return false;
  if (filters.type == TypeFilter::Income && operation.type != OperationType::Income) return false;
  if (filters.checked == CheckedFilter::Checked && !operation.checked) return false;
  if (filters.checked == CheckedFilter::Unchecked && operation.checked) return false;
  return true;
}

// Decides whether rows may take the account's own running balances and whether the opening balance
// is sent. The search is trimmed as in filterRows, so spaces alone are no filter; the count and
// the title month do not matter.
bool isFilterActive(const OperationsListQuery& query) {
  return !query.monthFilter.empty() || !trimText(query.filters.search).empty() ||
         !query.filters.categoryId.empty() || query.filters.type != TypeFilter::All ||
         query.filters.checked != CheckedFilter::All;
}

// Hashes the text as UTF-16 units, h * 33 + unit, wrapping at 32 bits, and takes the remainder by
// the palette's size. "a" gives 97, and 97 % 7 = 6 picks "#1e8f4e"; "ab" gives 97 * 33 + 98 =
// 3299, remainder 2, "#7d8796". Empty text gives the first colour.
std::string_view bubbleColour(std::string_view text) {
  std::uint32_t h = 0;
  const auto mix = [&h](std::uint32_t unit) { h = h * 33u + unit; };
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::uint32_t point = byte;
    std::size_t length = 1;
    // Each branch needs its whole sequence inside the text, so no read passes the end. A lead byte
    // cut short falls to a shorter form or counts as its plain value with length 1, so the loop
    // still advances.
    if (byte >= 0xF0 && i + 3 < text.size()) {
      point = (byte & 0x07u) << 18 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12 |
              (static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6 |
              (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
      length = 4;
    } else if (byte >= 0xE0 && i + 2 < text.size()) {
      point = (byte & 0x0Fu) << 12 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6 |
              (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
      length = 3;
    } else if (byte >= 0xC0 && i + 1 < text.size()) {
      point = (byte & 0x1Fu) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      length = 2;
    }
    // Above 0xFFFF a character is two UTF-16 units: 0x1F600 less 0x10000 is 0xF600, which gives
    // 0xD83D and then 0xDE00.
    if (point >= 0x10000) {
      mix(0xD800u + ((point - 0x10000u) >> 10));
      mix(0xDC00u + ((point - 0x10000u) & 0x3FFu));
    } else {
      mix(point);
    }
    i += length;
  }
  return kBubblePalette[h % kBubblePalette.size()];
}

Json balanceFigure(Cents amount) {
  return Json(JsonObject{
      {"text", Json(amount < Cents{0} ? formatSignedAmount(amount) : formatAmount(amount))},
      {"negative", Json(amount < Cents{0})}});
}

std::string operationAmountText(const Operation& operation) {
  if (operation.type == OperationType::Income) return formatAmount(operation.amount);
  return "\u2212" + formatAmount(operation.amount);
}

// Trims before testing, so a label of spaces alone also gets the placeholder. The stored label is
// untouched, and buildRow sends it separately.
std::string shownLabel(const Operation& operation) {
  const std::string_view label = trimText(operation.label);
  if (label.empty()) return translate("operations.none");
  return operation.preserveLabelCase ? std::string(label) : upperFrench(label);
}

AccountOperations::AccountOperations(const AppData& document,
                                     std::shared_ptr<const Account> account)
    : account_(std::move(account)) {
  const std::string_view id = account_->id;
  for (std::size_t i = 0; i < document.operations.size(); ++i) {
    const Operation& operation = *document.operations[i];
    if (belongsTo(operation, id)) entries_.push_back(entryOf(operation, i));
  }
  std::sort(entries_.begin(), entries_.end(), entryBefore);
  finish();
}

// previousDocument is copied here and not moved, because arguments may be evaluated in any order
// and listDifference reads through the same pointer.
AccountOperations::AccountOperations(const AppData& document,
                                     std::shared_ptr<const Account> account,
                                     std::shared_ptr<const AppData> previousDocument,
                                     const AccountOperations& previous)
    : AccountOperations(document, std::move(account), previousDocument, previous,
                        listDifference(previousDocument->operations, document.operations)) {}

// previous must be the same account's list built from previousDocument: carried entries are taken
// over without asking again which account they belong to. An operation replaced by another record
// drops out at its old position and comes in through added.
AccountOperations::AccountOperations(const AppData& document,
                                     std::shared_ptr<const Account> account,
                                     std::shared_ptr<const AppData> previousDocument,
                                     const AccountOperations& previous,
                                     const ListDifference& difference)
    : account_(std::move(account)), builtFrom_(std::move(previousDocument)) {
  std::vector<Entry> added;
  const std::string_view id = account_->id;
  for (std::size_t i = difference.first(); i < difference.newEnd(); ++i) {
    if (difference.paired(i)) continue;
    const Operation& operation = *document.operations[i];
    if (belongsTo(operation, id)) added.push_back(entryOf(operation, i));
  }
  std::sort(added.begin(), added.end(), entryBefore);

  // The records both versions hold keep their order; the others join them.
  entries_.reserve(previous.entries_.size() + added.size());
  auto next = added.begin();
  for (const Entry& entry : previous.entries_) {
    const std::int64_t position = difference.newPositionOf(entry.position);
    if (position < 0) continue;
    // The copy keeps the packed words and the movement, so they are not worked out again; the new
    // position is needed for the next incremental build.
    Entry kept = entry;
    kept.position = static_cast<std::uint32_t>(position);
    kept.carried = true;
    // Whatever sorts before the kept entry goes in first, and on a tie the kept entry leads. With
    // 1 and 10 May kept and 7 May added, 7 May goes in when 10 May is reached.
    for (; next != added.end() && entryBefore(*next, kept); ++next) entries_.push_back(*next);
    entries_.push_back(kept);
  }
  entries_.insert(entries_.end(), next, added.end());
  finish();
}

// Fills two lists in step: the operation at an index and the balance after it. From 10000 cents,
// an income of 2500 and an expense of 4000 give 12500 and 8500. It runs last in a constructor,
// once entries_ has its final order.
void AccountOperations::finish() {
  sorted_.reserve(entries_.size());
  after_.reserve(entries_.size());
  // As applyOperation: exact sums that saturate at the limits of Cents.
  Cents running = account_->initialBalance;
  for (const Entry& entry : entries_) {
    sorted_.push_back(entry.operation);
    running = addSaturating(running, entry.movement);
    after_.push_back(running);
  }
}

// Gives a half-open range of indexes, empty when the month has no operation. It rests on the order
// by date and on month having the form of a date's first seven characters, as "2024-05".
std::pair<std::size_t, std::size_t> AccountOperations::monthRange(std::string_view month) const {
  const auto key = [](const Operation* operation) { return operation->date.substr(0, 7); };
  const auto first = std::partition_point(sorted_.begin(), sorted_.end(),
                                          [&](const auto& op) { return key(op) < month; });
  const auto last =
      std::partition_point(first, sorted_.end(), [&](const auto& op) { return key(op) <= month; });
  return {static_cast<std::size_t>(first - sorted_.begin()),
          static_cast<std::size_t>(last - sorted_.begin())};
}

// Finds the first operation after the date, so those on the date itself count, and takes the
// balance just before it. With none up to the date the opening balance stands, which also keeps
// the index from going below zero.
Cents AccountOperations::balanceAt(std::string_view date) const {
  const auto end = std::partition_point(sorted_.begin(), sorted_.end(),
                                        [&](const auto& op) { return op->date <= date; });
  if (end == sorted_.begin()) return account_->initialBalance;
  return after_[static_cast<std::size_t>(end - sorted_.begin()) - 1];
}

Cents AccountOperations::finalBalance() const {
  return after_.empty() ? account_->initialBalance : after_.back();
}

Cents AccountOperations::upcomingTotal(std::string_view date) const {
  // Between two running balances that saturated nothing, the difference is
  // exactly the movement of the operations after the date.
  return subtractSaturating(finalBalance(), balanceAt(date));
}

namespace {

// The rows; `passedBefore`, when given, answers for the carried operations.
ListRows filterRows(const AppData& document, const AccountOperations& operations,
                    const OperationsListQuery& query, const BudgetLineView& budgetLines,
                    const std::unordered_set<const Operation*>* passedBefore) {
  const std::string search = foldText(trimText(query.filters.search), TextFold::NoBreakSpaces);
  // The folded text of each budget, made when a line of it is met.
  std::unordered_map<std::string_view, std::string> phrases;
  // The keys are views of the records' budget ids, which outlive this call. A budget without text
  // is remembered as empty text and never matches.
  const auto phraseMatches = [&](std::string_view budgetId) {
    auto found = phrases.find(budgetId);
    if (found == phrases.end()) {
      std::string folded;
      if (const std::optional<std::string> text = budgetLines.searchedText(document, budgetId)) {
        folded = foldText(*text, TextFold::NoBreakSpaces);
      }
      found = phrases.emplace(budgetId, std::move(folded)).first;
    }
    return !found->second.empty() && found->second.find(search) != std::string::npos;
  };
  const auto passes = [&](const Operation& operation) {
    if (!passesFieldFilters(operation, query.filters)) return false;
    return search.empty() || foldedContains<TextFold::NoBreakSpaces>(operation.label, search) ||
           (operation.budgetId && phraseMatches(*operation.budgetId));
  };

  ListRows result;
  if (!isFilterActive(query)) {
    // Every operation passes: the account's own running balances are the rows'.
    result.rows = operations.sorted();
    result.balances = operations.balances();
    return result;
  }

  std::size_t first = 0;
  std::size_t last = operations.sorted().size();
  if (!query.monthFilter.empty()) std::tie(first, last) = operations.monthRange(query.monthFilter);

  // Starts from the opening balance even under a month filter and adds only the rows that pass:
  // from 10000, a shown expense of 4000 gives 6000 whatever the hidden rows hold.
  Cents running = operations.account().initialBalance;
  for (std::size_t i = first; i < last; ++i) {
    const Operation* operation = operations.sorted()[i];
    // A carried operation is the same record as before, so its earlier answer still holds; a new
    // one is tested in full.
    const bool passed = passedBefore != nullptr && operations.carried(i)
                            ? passedBefore->contains(operation)
                            : passes(*operation);
    if (!passed) continue;
    running = applyOperation(running, *operation);
    result.rows.push_back(operation);
    result.balances.push_back(running);
  }
  return result;
}

}  // namespace

ListRows filterListRows(const AppData& document, const AccountOperations& operations,
                        const OperationsListQuery& query, const BudgetLineView& budgetLines) {
  return filterRows(document, operations, query, budgetLines, nullptr);
}

// Reuses earlier answers only if the operations were built from that very document, compared by
// address, and the budgets and categories are unchanged. The query is not compared here, so
// previous must hold rows of the same filters.
ListRows filterListRows(const AppData& document, const AccountOperations& operations,
                        const OperationsListQuery& query, const BudgetLineView& budgetLines,
                        const EarlierRows& previous) {
  // The search reads the budgets and the category names of budget lines.
  if (!isFilterActive(query) || operations.builtFrom() != &previous.document ||
      document.budgets != previous.document.budgets ||
      document.categories != previous.document.categories) {
    return filterRows(document, operations, query, budgetLines, nullptr);
  }
  const std::unordered_set<const Operation*> passed(previous.rows.rows.begin(),
                                                    previous.rows.rows.end());
  return filterRows(document, operations, query, budgetLines, &passed);
}

namespace {

// One row of the list: its row object and the key of its category choices.
struct BuiltRow {
  Json row;
  std::string choices;
};

// A destination account that is not found leaves destinationName null, as for an operation without
// one. The budget member is null for an operation that is not a budget line.
BuiltRow buildRow(const AppData& document, const AccountOperations& operations,
                  const Operation& operation, Cents balance, std::string_view today,
                  const BudgetLineView& budgetLines) {
  ChoiceKey key = choiceKey(document, operation);
  Json destinationName;
  if (operation.destinationAccountId) {
    for (const auto& other : document.accounts) {
      if (other->isRecord() && other->id == *operation.destinationAccountId) {
        destinationName = Json(other->name);
        break;
      }
    }
  }
  Json budget;
  if (operation.budgetId) budget = budgetLines.row(document, operations, operation);
  const std::optional<std::string_view> categoryId = presentCategory(operation);
  JsonObject row{
      {"id", Json(operation.id)},
      {"date", Json(operation.date)},
      {"dateLabel", Json(formatDayLabel(operation.date))},
      {"label", Json(operation.label)},
      {"labelShown", Json(shownLabel(operation))},
      {"categoryId", Json(categoryId.value_or(""))},
      {"choices", Json(key.key)},
      {"destinationName", std::move(destinationName)},
      {"type", Json(operationTypeName(operation.type))},
      {"amount", Json(operation.amount)},
      {"amountEdit", Json(formatAmountPlain(operation.amount))},
      {"amountText", Json(operationAmountText(operation))},
      {"checked", Json(operation.checked)},
      {"balance", balanceFigure(balance)},
      {"upcoming", Json(operation.date > today)},
      {"bubble", Json(bubbleColour(categoryId ? *categoryId : operationTypeName(operation.type)))},
      {"budget", std::move(budget)},
  };
  return {Json(std::move(row)), std::move(key.key)};
}

// The view, each row's item made by `rowItem(index, operation, balance)`,
// which answers the item and the key of the row's category choices.
template <typename RowItem>
Json buildView(const AppData& document, const AccountOperations& operations, const ListRows& rows,
               const OperationsListQuery& query, std::string_view today, RowItem&& rowItem) {
  const Account& account = operations.account();
  const std::size_t total = rows.rows.size();
  // The list ends at the latest row: with 120 rows and a count of 50 it starts at index 70. A
  // count above the total is cut to it, which keeps the subtraction from wrapping.
  const std::size_t count = std::min(query.count, total);
  const std::size_t start = total - count;
  const bool filterActive = isFilterActive(query);
  const std::string currentMonth = monthOf(today);

  // The first row after today among all the filtered rows.
  const std::size_t firstUpcoming = static_cast<std::size_t>(
      std::partition_point(rows.rows.begin(), rows.rows.end(),
                           [&](const auto& operation) { return operation->date <= today; }) -
      rows.rows.begin());

  std::map<std::string, Json, std::less<>> choices;
  JsonArray items;
  items.reserve(count + count / 4 + 2);
  std::string previousLabel;
  std::string_view previousMonth;
  for (std::size_t i = start; i < total; ++i) {
    const Operation& operation = *rows.rows[i];
    // With nothing after today firstUpcoming equals total, and when it lies before start the loop
    // never meets it; either way no marker is added.
    if (i == firstUpcoming) {
      items.emplace_back(
          JsonObject{{"kind", Json("upcoming")}, {"text", Json(translate("operations.upcoming"))}});
    }
    // Days of one month before yesterday share their month's heading.
    const std::string_view month = std::string_view(operation.date).substr(0, 7);
    // The label is worked out only when it may differ. Seen on 20 May, rows of 3 and 8 May share
    // the month's heading, so the second skips this. Named days such as yesterday come through
    // here each time, and the label comparison below drops repeats.
    if (i == start || month != previousMonth ||
        relativeDay(operation.date, today) != RelativeDay::month) {
      std::string label = groupLabel(operation.date, today);
      if (i == start || label != previousLabel) {
        items.emplace_back(JsonObject{{"kind", Json("heading")}, {"text", Json(label)}});
        previousLabel = std::move(label);
      }
    }
    previousMonth = relativeDay(operation.date, today) == RelativeDay::month ? month : "";

    auto [item, key] = rowItem(i, operation, rows.balances[i]);
    // The first row with a key makes the groups for the rows that share it. choiceKey is worked
    // out again, as rowItem hands back only the key's text.
    if (choices.find(key) == choices.end()) {
      choices.emplace(std::string(key), choiceGroups(document, choiceKey(document, operation)));
    }
    items.push_back(std::move(item));
  }

  // The opening balance belongs before the first operation, so it is sent only when the list
  // reaches that far back and no filter is active.
  Json opening;
  if (count == total && !filterActive) {
    opening = Json(JsonObject{{"balance", balanceFigure(account.initialBalance)},
                              {"editText", Json(formatAmountPlain(account.initialBalance))}});
  }
  JsonObject categoryChoices;
  for (auto& [key, groups] : choices) categoryChoices.emplace_back(key, std::move(groups));

  // "empty" reads opening before "opening" moves it out; a braced list is evaluated in order, so
  // the two must not be swapped. An unfiltered account without operations has an opening and so is
  // not empty.
  return Json(JsonObject{
      {"today", Json(today)},
      {"monthTitle", Json(formatMonthLabel(query.month, currentMonth))},
      {"isCurrentMonth", Json(query.month == currentMonth)},
      {"total", Json(static_cast<std::int64_t>(total))},
      {"shown", Json(static_cast<std::int64_t>(count))},
      {"older", Json(count < total)},
      {"filterActive", Json(filterActive)},
      {"empty", Json(total == 0 && opening.isNull())},
      {"opening", std::move(opening)},
      {"items", Json(std::move(items))},
      {"categoryChoices", Json(std::move(categoryChoices))},
  });
}

}  // namespace

Json operationsListView(const AppData& document, const AccountOperations& operations,
                        const ListRows& rows, const OperationsListQuery& query,
                        std::string_view today, const BudgetLineView& budgetLines) {
  return buildView(document, operations, rows, query, today,
                   [&](std::size_t, const Operation& operation, Cents balance) {
                     BuiltRow built =
                         buildRow(document, operations, operation, balance, today, budgetLines);
                     return std::pair<Json, std::string>(
                         Json(JsonObject{{"kind", Json("row")}, {"row", std::move(built.row)}}),
                         std::move(built.choices));
                   });
}

namespace {

// Rows compared with their balances left aside.
bool sameApartFromBalance(const Json& a, const Json& b) {
  // Members are compared by position, which suits rows from buildRow, as they list the same names
  // in the same order.
  const JsonObject& left = a.asObject();
  const JsonObject& right = b.asObject();
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (left[i].first != right[i].first) return false;
    if (left[i].first != "balance" && !(left[i].second == right[i].second)) return false;
  }
  return true;
}

Json withBalance(const Json& row, Json balance) {
  JsonObject members = row.asObject();
  for (JsonMember& member : members) {
    if (member.first == "balance") {
      member.second = std::move(balance);
      break;
    }
  }
  return Json(std::move(members));
}

}  // namespace

// Starting from the clock makes it unlikely that a stamp given out by an earlier memory matches
// one given out by this one.
ListViewMemory::ListViewMemory()
    : stamp_(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count())) {}

// Builds the view and remembers its rows for the query. The argument since is the stamp of the
// answer the page holds, 0 for none. If a slot still has that answer, unchanged rows go out as
// ids; otherwise the rows go out whole, since the page could not resolve an id it has no row for.
Json ListViewMemory::view(std::shared_ptr<const AppData> document,
                          const AccountOperations& operations, const ListRows& rows,
                          const OperationsListQuery& query, std::string_view today,
                          const BudgetLineView& budgetLines, std::uint64_t since) {
  std::lock_guard lock(mutex_);
  auto slot = std::find_if(slots_.begin(), slots_.end(),
                           [&](const Slot& kept) { return kept.query == query; });
  if (slot == slots_.end()) {
    // Slots are kept latest used first, so the one dropped at the back is the one longest unused.
    slots_.push_front(Slot{.query = query});
    if (slots_.size() > kSlots) slots_.pop_back();
    slot = slots_.begin();
  } else if (slot != slots_.begin()) {
    slots_.splice(slots_.begin(), slots_, slot);
    slot = slots_.begin();
  }
  // The page holds the answer `since`: the rows of this slot's last answer,
  // or of the same query's with another count (older rows asked for, or the
  // list's own count after the filter panel's), which this one starts from.
  bool held = since != 0 && slot->built == since;
  // When the page holds 50 rows and asks for 100 of the same query, the new slot copies the 50,
  // and those unchanged go out as ids.
  if (since != 0 && !held) {
    OperationsListQuery identity = query;
    identity.count = 0;
    for (const Slot& other : slots_) {
      OperationsListQuery otherIdentity = other.query;
      otherIdentity.count = 0;
      if (&other != &*slot && other.built == since && otherIdentity == identity) {
        slot->document = other.document;
        slot->today = other.today;
        slot->rows = other.rows;
        slot->built = other.built;
        held = true;
        break;
      }
    }
  }
  // A new number for each answer, which tells its rows from older ones. The slot's built is read
  // after the copy above, which may have changed it.
  const std::uint64_t stamp = ++stamp_;
  const std::uint64_t last = slot->built;
  // A row built from the same record, balance, day, accounts and categories
  // is the same row; budget lines read more and are built each time.
  const bool sameContext = slot->document != nullptr && slot->today == today &&
                           slot->document->accounts == document->accounts &&
                           slot->document->categories == document->categories;
  Json view = buildView(
      *document, operations, rows, query, today,
      [&](std::size_t, const Operation& operation, Cents balance) {
        auto found = slot->rows.find(std::string_view(operation.id));
        if (found == slot->rows.end()) {
          found = slot->rows.emplace(std::string(operation.id), Remembered{}).first;
        }
        Remembered& entry = found->second;
        // In the last answer: its record is in the slot's document, still held.
        const bool before = last != 0 && entry.built == last;
        const Cents balanceBefore = entry.balance;
        bool same = false;
        if (before && sameContext && entry.operation == &operation && !operation.budgetId) {
          same = true;
          if (entry.balance != balance) {
            // The same row after an earlier row changed: only its balance moved.
            entry.row = withBalance(entry.row, balanceFigure(balance));
          }
        } else {
          BuiltRow built = buildRow(*document, operations, operation, balance, today, budgetLines);
          // A rebuilt row can still come out equal, as when a budget line is built again without
          // change; then it need not be sent whole.
          same = before && sameApartFromBalance(entry.row, built.row);
          entry.operation = &operation;
          entry.choices = std::move(built.choices);
          entry.row = std::move(built.row);
          if (!before) entry.id = Json(operation.id);
        }
        entry.balance = balance;
        entry.built = stamp;
        Json item;
        // After one expense's amount changes, its row goes out whole, later rows that differ only
        // in balance go as "kept", and unchanged ones as bare ids. When held is false the rows go
        // out whole, though the slot is still brought up to date.
        if (!held || !same) {
          item = Json(JsonObject{{"kind", Json("row")}, {"row", entry.row}});
        } else if (balanceBefore != balance) {
          item = Json(JsonObject{
              {"kind", Json("kept")}, {"id", entry.id}, {"balance", *entry.row.find("balance")}});
        } else {
          item = entry.id;
        }
        return std::pair<Json, std::string_view>(std::move(item), entry.choices);
      });
  // The slot holds this answer's rows, which point into this document.
  std::erase_if(slot->rows, [&](const auto& kept) { return kept.second.built != stamp; });
  // Replaced only now: until the rows are done, entries still point at records of the old
  // document, and the build above reads the new one through this pointer.
  slot->document = std::move(document);
  slot->today = std::string(today);
  slot->built = stamp;
  // A double holds whole numbers exactly up to 2^53, about 9 * 10^15; microseconds since 1970 are
  // near 2 * 10^15, so the stamp loses nothing.
  return view.with("stamp", Json(static_cast<double>(stamp)));
}

std::optional<Json> operationsListView(const AppData& document, const OperationsListQuery& query,
                                       std::string_view today, const BudgetLineView& budgetLines) {
  // Builds each stage afresh, for a caller that keeps nothing between calls; an unknown account
  // gives nothing, not an empty list.
  const std::size_t at = document.accounts.findById(query.accountId);
  if (at == RecordList<Account>::npos) return std::nullopt;
  const AccountOperations operations(document, document.accounts[at]);
  return operationsListView(document, operations,
                            filterListRows(document, operations, query, budgetLines), query, today,
                            budgetLines);
}

}  // namespace calepa
