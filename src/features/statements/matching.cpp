/*
 * Compares the lines of a bank statement with an account's operations and applies the chosen lines
 * to a document. matchStatement makes three passes, from the strongest evidence to the weakest:
 * bank reference, then same date, amount and label, then same amount on a nearby date. A line
 * settled in one pass is skipped by the next. importStatement runs that matching on the document
 * it is given, updates the typed operations it matched and creates new ones for the other selected
 * lines. The input document stays untouched; the result is a changed copy.
 */
#include "features/statements/matching.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "core/dates.h"
#include "features/accounts/account.h"
#include "features/categories/catalogue.h"
#include "features/operations/operations_ops.h"
#include "features/operations/suggestions.h"

namespace calepa {
namespace {

Cents signedAmount(const Operation& operation) {
  return operation.type == OperationType::Income ? operation.amount : -operation.amount;
}

// The folded label with the accents of French letters taken off: a bank's
// CSV often writes "PRELEVEMENT" where its OFX writes "Prélèvement".
std::string withoutAccents(const std::string& folded) {
  // Works on UTF-8 bytes: 0xC3 leads the two-byte characters U+00C0 to U+00FF and the second byte
  // picks the letter, so é (C3 A9) gives e. The ranges cover small letters only, so capitals must
  // be folded beforehand.
  std::string out;
  out.reserve(folded.size());
  for (std::size_t i = 0; i < folded.size(); ++i) {
    const auto c = static_cast<unsigned char>(folded[i]);
    if (i + 1 < folded.size() && c == 0xC3) {
      const auto d = static_cast<unsigned char>(folded[i + 1]);
      char base = 0;
      if (d >= 0xA0 && d <= 0xA5) base = 'a';
      if (d == 0xA7) base = 'c';
      if (d >= 0xA8 && d <= 0xAB) base = 'e';
      if (d >= 0xAC && d <= 0xAF) base = 'i';
      if (d == 0xB1) base = 'n';
      if (d >= 0xB2 && d <= 0xB6) base = 'o';
      if (d >= 0xB9 && d <= 0xBC) base = 'u';
      if (d == 0xBD || d == 0xBF) base = 'y';
      // Zero means a second byte with no plain letter here, such as that of æ (A6); both bytes are
      // then copied unchanged. Otherwise the extra increment skips the second byte.
      if (base != 0) {
        out += base;
        ++i;
        continue;
      }
    }
    if (i + 1 < folded.size() && c == 0xC5 && static_cast<unsigned char>(folded[i + 1]) == 0x93) {
      out += "oe";  // œ
      ++i;
      continue;
    }
    out += static_cast<char>(c);
  }
  return out;
}

// Two entries are the same line when their keys are equal, so operations and statement lines must
// both be keyed here. The separator keeps fields apart: without it, amount 1 with label 23 and
// amount 12 with label 3 would both end in 123.
std::string lineKey(std::string_view date, Cents amount, std::string_view label) {
  std::string key(date);
  key += '\x1f';
  key += std::to_string(amount.value());
  key += '\x1f';
  key += withoutAccents(normaliseLabel(label));
  return key;
}

}  // namespace

std::string_view lineStatusName(LineStatus status) {
  switch (status) {
    case LineStatus::New:
      return "new";
    case LineStatus::Present:
      return "present";
    case LineStatus::Matched:
      return "matched";
  }
  return "new";
}

CategorySuggestion historyOrFileCategory(const SuggestionIndex& suggestions,
                                         const RecordList<Category>& categories) {
  // Both references are captured, not copied, so the index and the categories must outlive the
  // returned function. The file's own category is tried only when the history gives none.
  return [&suggestions, &categories](const StatementLine& line, OperationType type) {
    std::optional<std::string> category = suggestions.category(categories, line.label, type);
    if (!category) category = categoryNamedInFile(categories, line.category, type);
    return category;
  };
}

std::optional<std::string> categoryNamedInFile(const RecordList<Category>& categories,
                                               std::string_view fileCategory, OperationType type) {
  if (fileCategory.empty()) return std::nullopt;
  // For "Maison:Loyer" the whole text is tried against all categories first, then "Loyer" alone,
  // so an exact full name wins over a last part. Within one name, the first active category of a
  // fitting type is taken.
  std::vector<std::string> names{normaliseLabel(fileCategory)};
  if (const std::size_t colon = fileCategory.rfind(':'); colon != std::string_view::npos) {
    names.push_back(normaliseLabel(fileCategory.substr(colon + 1)));
  }
  for (const std::string& name : names) {
    for (const auto& category : categories) {
      if (category->active && categoryFitsType(*category, operationTypeName(type)) &&
          normaliseLabel(category->name) == name) {
        return category->id;
      }
    }
  }
  return std::nullopt;
}

std::vector<LineMatch> matchStatement(const RecordList<Operation>& operations,
                                      std::string_view accountId,
                                      const std::vector<StatementLine>& lines,
                                      const CategorySuggestion& suggest) {
  std::vector<const Operation*> account;
  std::unordered_map<std::string_view, std::vector<const Operation*>> byReference;
  std::unordered_map<std::string, std::vector<const Operation*>> byKey;
  std::unordered_map<Cents, std::vector<const Operation*>> unpointed;
  for (const auto& pointer : operations) {
    const Operation& operation = *pointer;
    if (!operation.isRecord() || operation.accountId != accountId) continue;
    if (operation.bankReference && !operation.bankReference->empty()) {
      byReference[*operation.bankReference].push_back(&operation);
    }
    // Budget lines can be found by reference only, so this test has to come after the reference
    // index is filled.
    if (operation.isBudgetLine()) continue;
    byKey[lineKey(operation.date, signedAmount(operation), operation.label)].push_back(&operation);
    // Only operations not yet checked and without a bank reference may be paired on amount and
    // nearby date.
    if (!operation.checked && !operation.bankReference) {
      unpointed[signedAmount(operation)].push_back(&operation);
    }
  }
  // Each operation stands for one line at most; the earliest in list order first.
  for (auto& [key, list] : byKey)
    std::sort(list.begin(), list.end(), [](auto* a, auto* b) { return compareOperations(*a, *b); });
  // Shared by the three passes, so an operation taken in one is not offered in a later one.
  // insert().second is true only the first time an operation is added.
  std::unordered_set<const Operation*> used;
  std::vector<LineMatch> matches(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const StatementLine& line = lines[i];
    if (line.reference.empty()) continue;
    const auto found = byReference.find(line.reference);
    if (found == byReference.end()) continue;
    for (const Operation* operation : found->second) {
      if (used.insert(operation).second) {
        matches[i].status = LineStatus::Present;
        matches[i].operation = operation;
        break;
      }
    }
    // A reference seen again in the same file is that same line again.
    if (matches[i].operation == nullptr) {
      // The operation is shared with an earlier line here, as no free one is left for this
      // reference.
      matches[i].status = LineStatus::Present;
      matches[i].operation = found->second.front();
    }
  }
  // Starts only after every line has been tried by reference; otherwise a line with the same key
  // could take an operation that a later line names by its reference.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const StatementLine& line = lines[i];
    if (matches[i].status != LineStatus::New) continue;
    const auto found = byKey.find(lineKey(line.date, line.amount, line.label));
    if (found == byKey.end()) continue;
    for (const Operation* operation : found->second) {
      // An operation that carries another reference is another line of the bank's.
      if (!line.reference.empty() && operation->bankReference) continue;
      // Two identical lines against one such operation: the first is Present, the second finds it
      // used and goes on to the next pass.
      if (used.insert(operation).second) {
        matches[i].status = LineStatus::Present;
        matches[i].operation = operation;
        break;
      }
    }
  }
  // Typed operations: every pair within the days allowed, closest first.
  struct Pair {
    int distance;
    std::size_t line;
    const Operation* operation;
  };
  std::vector<Pair> pairs;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (matches[i].status != LineStatus::New) continue;
    const auto found = unpointed.find(lines[i].amount);
    if (found == unpointed.end()) continue;
    for (const Operation* operation : found->second) {
      if (used.contains(operation)) continue;
      // Dates that cannot be compared give no pair. The window runs both ways, as the bank's date
      // may fall before or after the typed one.
      const std::optional<int> days = daysBetween(operation->date, lines[i].date);
      if (!days || *days > kMatchDays || *days < -kMatchDays) continue;
      pairs.push_back({*days < 0 ? -*days : *days, i, operation});
    }
  }
  // Ties go to the earlier line, then to the operation order, so the same input gives the same
  // result.
  std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    if (a.line != b.line) return a.line < b.line;
    return compareOperations(*a.operation, *b.operation);
  });
  for (const Pair& pair : pairs) {
    // Taking pairs greedily needs both sides still free. If lines dated the 11th and the 12th both
    // reach one operation of the 12th, the second line gets it at distance 0 and the first stays
    // New.
    if (matches[pair.line].status != LineStatus::New || used.contains(pair.operation)) continue;
    used.insert(pair.operation);
    matches[pair.line].status = LineStatus::Matched;
    matches[pair.line].operation = pair.operation;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    LineMatch& match = matches[i];
    // A line with an operation takes that operation's category, even when it has none; only
    // unmatched lines ask suggest, which may be null. A zero amount counts as Income.
    if (match.operation != nullptr) {
      if (match.operation->categoryId) match.categoryId = std::string(*match.operation->categoryId);
    } else if (suggest) {
      match.categoryId = suggest(
          lines[i], lines[i].amount < Cents{0} ? OperationType::Expense : OperationType::Income);
    }
  }
  return matches;
}

std::optional<ImportOutcome> importStatement(const AppData& document,
                                             const StatementImport& request,
                                             const ChangeContext& context) {
  const Account* account = document.accounts.findRecord(request.accountId);
  if (account == nullptr || !acceptsOperations(*account)) return std::nullopt;
  std::vector<StatementLine> lines;
  lines.reserve(request.lines.size());
  for (const ImportLine& line : request.lines) lines.push_back(line.line);
  // All lines are matched, selected or not, so that indexes agree with request.lines and an
  // unselected line still holds its operation against the others. No suggestions are needed, as
  // categories come from the request.
  const std::vector<LineMatch> matches =
      matchStatement(document.operations, request.accountId, lines, nullptr);
  std::unordered_map<std::string_view, const Category*> categories;
  for (const auto& category : document.categories) categories[category->id] = category.get();

  ImportOutcome outcome{document};
  // Keyed by address: the pointers from matchStatement lead into document.operations, which the
  // rebuild below walks again.
  std::unordered_map<const Operation*, std::shared_ptr<const Operation>> replaced;
  RecordList<Operation> added;
  for (std::size_t i = 0; i < request.lines.size(); ++i) {
    const ImportLine& wanted = request.lines[i];
    if (!wanted.selected) continue;
    const StatementLine& line = wanted.line;
    // Only Matched updates an operation. A selected line that is Present goes on to be created as
    // a new one.
    if (matches[i].status == LineStatus::Matched) {
      // Edits a copy of the JSON and parses it again, so fields and JSON agree and other members
      // stay. The typed date, label, amount and category are kept, and the category in the request
      // is not used.
      Json json = matches[i].operation->json;
      json = withMemberInOrder(json, "checked", Json(true), kOperationMemberOrder);
      // Once stored, the reference lets a later import of this line find the operation in the
      // first pass.
      if (!line.reference.empty()) {
        json =
            withMemberInOrder(json, "bankReference", Json(line.reference), kOperationMemberOrder);
      }
      json = withMemberInOrder(json, "updatedAt", Json(context.now), kOperationMemberOrder);
      replaced[matches[i].operation] = std::make_shared<const Operation>(Operation::fromJson(json));
      ++outcome.matched;
      continue;
    }
    NewOperation values;
    values.accountId = request.accountId;
    values.date = line.date;
    values.label = line.label;
    values.type = line.amount < Cents{0} ? OperationType::Expense : OperationType::Income;
    // Stored amounts are positive and the type holds the direction: -1250 becomes an Expense of
    // 1250, which signedAmount turns back into -1250.
    values.amount = line.amount < Cents{0} ? -line.amount : line.amount;
    values.checked = request.markChecked;
    // An unknown category, or one that does not fit the type, is dropped and the operation is
    // still created without it.
    if (wanted.categoryId) {
      const auto found = categories.find(*wanted.categoryId);
      if (found != categories.end() &&
          categoryFitsType(*found->second, operationTypeName(values.type))) {
        values.categoryId = *wanted.categoryId;
      }
    }
    Operation operation = newOperation(values, context);
    if (!line.reference.empty()) {
      operation = Operation::fromJson(withMemberInOrder(
          operation.json, "bankReference", Json(line.reference), kOperationMemberOrder));
    }
    added.push_back(std::make_shared<const Operation>(std::move(operation)));
    ++outcome.created;
  }
  if (replaced.empty() && added.empty()) return outcome;
  // Updated operations keep their place in the list; new ones follow at the end in the order of
  // the request.
  RecordList<Operation> next;
  next.reserve(document.operations.size() + added.size());
  for (const auto& operation : document.operations) {
    const auto found = replaced.find(operation.get());
    next.push_back(found == replaced.end() ? operation : found->second);
  }
  for (auto& operation : added) next.push_back(std::move(operation));
  outcome.document.operations = std::move(next);
  return outcome;
}

}  // namespace calepa
