/*
 * Finds earlier labels that begin with typed text, and the category last used with a label, by
 * comparing labels in folded form. Free functions scan the operation list at each call, while an
 * index sorts the sources once and then answers by binary search. Both share the source test, the
 * recency order and the small ranking of the best groups. An index can also be derived from an
 * earlier one by merging the changes. It keeps plain pointers to operations, so it also holds the
 * list they belong to.
 */
#include "features/operations/suggestions.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "core/text_fold.h"
#include "features/document/record_pairing.h"

namespace calepa {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Keeps the at most 4 most recent groups seen, most recent first.
class TopRecent {
 public:
  void offer(const Operation* operation) {
    // Walks up from the end past the items less recent than the newcomer; at is then its place,
    // and 4 means that a full list outranks it.
    std::size_t at = size_;
    while (at > 0 && compareRecency(*operation, *items_[at - 1])) --at;
    if (at >= kMaxLabelSuggestions) return;
    const std::size_t last = std::min(size_, kMaxLabelSuggestions - 1);
    // Shifts from the end down so that no item is overwritten before it is copied. In a full list
    // with at 1, last is 3: items 2 and 1 move to 3 and 2, and the former item 3 drops out.
    for (std::size_t i = last; i > at; --i) items_[i] = items_[i - 1];
    items_[at] = operation;
    size_ = std::min(size_ + 1, kMaxLabelSuggestions);
  }
  bool contains(const Operation* operation) const {
    return std::find(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(size_),
                     operation) != items_.begin() + static_cast<std::ptrdiff_t>(size_);
  }
  // Puts the operation in place of the least recent one and orders again.
  void forceIn(const Operation* operation) {
    if (size_ < kMaxLabelSuggestions) {
      offer(operation);
      return;
    }
    // Both callers come here after offering the operation and finding it missing, which means four
    // others outrank it; it takes the place of the fourth.
    items_[size_ - 1] = operation;
    std::stable_sort(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(size_),
                     [](const Operation* a, const Operation* b) { return compareRecency(*a, *b); });
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < size_; ++i) labels.emplace_back(items_[i]->label);
    return labels;
  }

 private:
  std::array<const Operation*, kMaxLabelSuggestions> items_{};
  std::size_t size_ = 0;
};

const Category* findCategory(const RecordList<Category>& categories, std::string_view id) {
  for (const auto& category : categories) {
    if (category->id == id) return category.get();
  }
  return nullptr;
}

// The category must still be in the catalogue, be active and fit the type, so an operation whose
// category is gone or inactive is passed over in favour of an older one.
bool fitsSuggestion(const Operation& operation, const RecordList<Category>& categories,
                    OperationType type) {
  if (!operation.categoryId) return false;
  const Category* category = findCategory(categories, *operation.categoryId);
  return category != nullptr && category->active &&
         categoryFitsType(*category, operationTypeName(type));
}

}  // namespace

std::string normaliseLabel(std::string_view label) { return foldText(label, TextFold::Label); }

bool compareRecency(const Operation& a, const Operation& b) {
  if (a.date != b.date) return a.date > b.date;
  if (a.createdAt != b.createdAt) return a.createdAt > b.createdAt;
  return a.id > b.id;
}

namespace {
bool isSourceShape(const Operation& operation) {
  // Leaves out the test for an empty folded label, so that the scans can fold once and reuse the
  // text. An operation without a category passes: an empty optional differs from the transfer
  // category's id.
  return operation.isRecord() && !operation.isBudgetLine() &&
         operation.categoryId != std::optional<std::string_view>(kInternalTransferCategoryId);
}
}  // namespace

bool isSuggestionSource(const Operation& operation) {
  return isSourceShape(operation) && !normaliseLabel(operation.label).empty();
}

std::vector<std::string> labelSuggestions(const RecordList<Operation>& operations,
                                          std::string_view typed) {
  const std::string q = normaliseLabel(typed);
  if (q.empty()) return {};
  std::map<std::string, const Operation*> groups;
  for (const auto& operation : operations) {
    if (!isSourceShape(*operation)) continue;
    std::string folded = normaliseLabel(operation->label);
    if (folded.empty() || !startsWith(folded, q)) continue;
    auto [at, inserted] = groups.emplace(std::move(folded), operation.get());
    // Labels such as "Loyer" and "LOYER" fold to one key; the group keeps its most recent
    // operation, whose spelling is the one shown.
    if (!inserted && compareRecency(*operation, *at->second)) at->second = operation.get();
  }
  TopRecent top;
  for (const auto& [folded, operation] : groups) top.offer(operation);
  if (const auto exact = groups.find(q); exact != groups.end() && !top.contains(exact->second)) {
    top.forceIn(exact->second);
  }
  return top.labels();
}

std::optional<std::string> suggestCategory(const RecordList<Operation>& operations,
                                           const RecordList<Category>& categories,
                                           std::string_view label, OperationType type) {
  const std::string q = normaliseLabel(label);
  if (q.empty()) return std::nullopt;
  const Operation* best = nullptr;
  for (const auto& operation : operations) {
    if (!isSourceShape(*operation) || !operation->categoryId) continue;
    // The recency test comes before the folding, so older operations are skipped early. best is
    // replaced once label and category match as well; a newer operation with an inactive category
    // therefore does not hide an older usable one.
    if (best != nullptr && !compareRecency(*operation, *best)) continue;
    if (normaliseLabel(operation->label) != q || !fitsSuggestion(*operation, categories, type)) {
      continue;
    }
    best = operation.get();
  }
  if (best == nullptr) return std::nullopt;
  return std::string(*best->categoryId);
}

SuggestionIndex::SuggestionIndex(const RecordList<Operation>& operations)
    : SuggestionIndex(std::make_shared<const RecordList<Operation>>(operations)) {}

SuggestionIndex::SuggestionIndex(std::shared_ptr<const RecordList<Operation>> operations)
    : operations_(std::move(operations)) {
  build();
}

SuggestionIndex::SuggestionIndex(const SuggestionIndex& previous,
                                 const RecordList<Operation>& operations)
    : SuggestionIndex(previous, std::make_shared<const RecordList<Operation>>(operations)) {}

namespace {

// The bytes of `text` from `from` on, eight of them read as one big-endian
// number, zeros past the end: where two such numbers differ, they order the
// texts as their bytes do.
std::uint64_t bytesAt(std::string_view text, std::size_t from) {
  std::uint64_t key = 0;
  for (std::size_t i = from; i < from + 8; ++i) {
    // Goes through unsigned char so that a byte above 127 does not spread its sign over the key.
    // For the date "2024-05-17", from 0 reads "2024-05-" and from 8 reads "17" followed by six
    // zero bytes.
    key = key << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0U);
  }
  return key;
}

}  // namespace

void SuggestionIndex::build() {
  // Each folded label is numbered in its byte order; the sources then sort on
  // that number and on the first sixteen bytes of their date, which settles
  // most comparisons without reading the operations again.
  struct Entry {
    std::uint32_t group;
    std::uint64_t date0;
    std::uint64_t date1;
    const Operation* operation;
  };
  std::unordered_map<std::string, std::uint32_t> numbers;
  std::vector<const std::string*> labels;  // by number; the map's keys stay put
  std::vector<Entry> entries;
  entries.reserve(operations_->size());
  for (const auto& operation : *operations_) {
    if (!isSourceShape(*operation)) continue;
    std::string folded = normaliseLabel(operation->label);
    if (folded.empty()) continue;
    const auto [at, added] =
        numbers.try_emplace(std::move(folded), static_cast<std::uint32_t>(labels.size()));
    if (added) labels.push_back(&at->first);
    entries.push_back(
        {at->second, bytesAt(operation->date, 0), bytesAt(operation->date, 8), operation.get()});
  }
  // order lists the numbers by label and rank is its inverse. With "loyer" 0, "edf" 1 and "gaz" 2,
  // order becomes 1, 2, 0 and rank 2, 0, 1, so entries of "edf" sort as group 0.
  std::vector<std::uint32_t> order(labels.size());
  std::iota(order.begin(), order.end(), 0U);
  std::sort(order.begin(), order.end(),
            [&](std::uint32_t a, std::uint32_t b) { return *labels[a] < *labels[b]; });
  std::vector<std::uint32_t> rank(labels.size());
  for (std::uint32_t r = 0; r < order.size(); ++r) rank[order[r]] = r;
  for (Entry& entry : entries) entry.group = rank[entry.group];
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.group != b.group) return a.group < b.group;
    if (a.date0 != b.date0) return a.date0 > b.date0;
    if (a.date1 != b.date1) return a.date1 > b.date1;
    return compareRecency(*a.operation, *b.operation);
  });
  folded_.clear();
  folded_.reserve(order.size());
  for (const std::uint32_t number : order) folded_.push_back(*labels[number]);
  groupStart_.clear();
  groupStart_.reserve(order.size() + 1);
  sources_.clear();
  sources_.reserve(entries.size());
  for (const Entry& entry : entries) {
    // Ranks have no gaps and each has an entry, so the size equals the group exactly at its first
    // entry. Groups of 2, 1 and 3 sources give the starts 0, 2, 3, and the push after the loop
    // adds the end, 6.
    if (groupStart_.size() == entry.group) {
      groupStart_.push_back(static_cast<std::uint32_t>(sources_.size()));
    }
    sources_.push_back(entry.operation);
  }
  groupStart_.push_back(static_cast<std::uint32_t>(sources_.size()));
  recordsRead_ = operations_->size();
}

namespace {

// A source that left or joined the index between two versions.
struct Change {
  std::string folded;
  const Operation* operation;
};

// Sources by folded label, then most recent first.
bool changeBefore(const Change& a, const Change& b) {
  // Must agree with the order that build() gives to groups and to the sources inside them, because
  // the incremental constructor merges the two in step.
  if (const int c = a.folded.compare(b.folded); c != 0) return c < 0;
  return compareRecency(*a.operation, *b.operation);
}

void addSource(std::vector<Change>& changes, const Operation& operation) {
  if (!isSourceShape(operation)) return;
  std::string folded = normaliseLabel(operation.label);
  if (!folded.empty()) changes.push_back({std::move(folded), &operation});
}

}  // namespace

// operations is passed on by copy, not moved, because the same argument list also dereferences it
// for listDifference and the order of evaluation is not fixed.
SuggestionIndex::SuggestionIndex(const SuggestionIndex& previous,
                                 std::shared_ptr<const RecordList<Operation>> operations)
    : SuggestionIndex(previous, operations, listDifference(*previous.operations_, *operations)) {}

// Walks the previous groups in label order and merges the removed and added sources into them.
// Pointers of paired records are taken over from previous, while this index holds just its own
// list, so a paired record must be the same object in both lists.
SuggestionIndex::SuggestionIndex(const SuggestionIndex& previous,
                                 std::shared_ptr<const RecordList<Operation>> operations,
                                 const ListDifference& difference)
    : operations_(std::move(operations)) {
  const RecordList<Operation>& before = *previous.operations_;
  const RecordList<Operation>& now = *operations_;

  // Past this many records changed, sorting them all afresh costs less than
  // following the changes (another document altogether, say).
  const std::size_t limit = std::max<std::size_t>(64, std::min<std::size_t>(4096, now.size() / 4));
  std::vector<Change> removed;
  std::vector<Change> added;
  // Counts removals and additions together against the limit: with 1000 records now, up to 250
  // changes are followed; with 100, up to 64; with 100000, up to 4096.
  std::size_t changed = 0;
  for (std::size_t j = difference.first(); j < difference.oldEnd(); ++j) {
    if (difference.newPositionOf(j) >= 0) continue;
    if (++changed > limit) {
      build();
      return;
    }
    addSource(removed, *before[j]);
  }
  for (std::size_t i = difference.first(); i < difference.newEnd(); ++i) {
    if (difference.paired(i)) continue;
    if (++changed > limit) {
      build();
      return;
    }
    addSource(added, *now[i]);
  }
  recordsRead_ = changed;
  std::sort(removed.begin(), removed.end(), changeBefore);
  std::sort(added.begin(), added.end(), changeBefore);

  folded_.reserve(previous.folded_.size() + added.size());
  groupStart_.reserve(previous.groupStart_.size() + added.size());
  sources_.reserve(previous.sources_.size() + added.size());
  // Must run before the group's sources are pushed, as it records the present end of sources_ as
  // their start.
  const auto openGroup = [&](const std::string& folded) {
    folded_.push_back(folded);
    groupStart_.push_back(static_cast<std::uint32_t>(sources_.size()));
  };
  auto nextAdded = added.begin();
  auto nextRemoved = removed.begin();
  std::vector<const Operation*> members;
  std::vector<const Operation*> gone;
  const std::size_t groups = previous.folded_.size();
  // Runs one step past the last group so that labels sorting after all of them are still added.
  // With groups "edf" and "loyer", a new "gaz" opens at g 1 and a new "taxe" at g 2.
  for (std::size_t g = 0; g <= groups; ++g) {
    // New groups that sort before this one (or after the last).
    while (nextAdded != added.end() && (g == groups || nextAdded->folded < previous.folded_[g])) {
      openGroup(nextAdded->folded);
      const std::string& folded = nextAdded->folded;
      for (; nextAdded != added.end() && nextAdded->folded == folded; ++nextAdded) {
        sources_.push_back(nextAdded->operation);
      }
    }
    if (g == groups) break;
    const std::string& folded = previous.folded_[g];
    const auto first = previous.sources_.begin() + previous.groupStart_[g];
    const auto last = previous.sources_.begin() + previous.groupStart_[g + 1];
    while (nextRemoved != removed.end() && nextRemoved->folded < folded) ++nextRemoved;
    const auto removedEnd = std::find_if(nextRemoved, removed.end(),
                                         [&](const Change& c) { return c.folded != folded; });
    const auto addedEnd =
        std::find_if(nextAdded, added.end(), [&](const Change& c) { return c.folded != folded; });
    if (removedEnd == nextRemoved && addedEnd == nextAdded) {  // untouched
      openGroup(folded);
      sources_.insert(sources_.end(), first, last);
      continue;
    }
    // The members left, in their order, merged with the ones that joined.
    gone.clear();
    for (auto c = nextRemoved; c != removedEnd; ++c) gone.push_back(c->operation);
    // Sorted by address for the binary search alone; members keeps the recency order of the
    // previous group.
    std::sort(gone.begin(), gone.end());
    members.clear();
    for (auto member = first; member != last; ++member) {
      if (!std::binary_search(gone.begin(), gone.end(), *member)) members.push_back(*member);
    }
    nextRemoved = removedEnd;
    // No group may be opened without a source: labels() reads the first one of every group in its
    // range.
    if (members.empty() && addedEnd == nextAdded) continue;  // the group is gone
    openGroup(folded);
    auto kept = members.begin();
    // Kept dates 10 and 5 with a joining 7 give 10, 7, 5: the kept members ahead of each newcomer
    // go first, and the rest follow after the loop.
    for (; nextAdded != addedEnd; ++nextAdded) {
      for (; kept != members.end() && compareRecency(**kept, *nextAdded->operation); ++kept) {
        sources_.push_back(*kept);
      }
      sources_.push_back(nextAdded->operation);
    }
    sources_.insert(sources_.end(), kept, members.end());
  }
  // Closes the last group, since a group's end is read from groupStart_[g + 1]; an index without
  // groups still holds this single 0.
  groupStart_.push_back(static_cast<std::uint32_t>(sources_.size()));
}

std::size_t SuggestionIndex::lowerBound(std::string_view q) const {
  return static_cast<std::size_t>(
      std::lower_bound(
          folded_.begin(), folded_.end(), q,
          [](const std::string& folded, std::string_view key) { return folded < key; }) -
      folded_.begin());
}

std::vector<std::string> SuggestionIndex::labels(std::string_view typed) const {
  const std::string q = normaliseLabel(typed);
  if (q.empty()) return {};
  TopRecent top;
  const std::size_t first = lowerBound(q);
  for (std::size_t g = first; g < folded_.size() && startsWith(folded_[g], q); ++g) {
    // The first source of a group is its most recent one, so one offer stands for the whole group.
    top.offer(sources_[groupStart_[g]]);
  }
  // The group equal to q, when there is one, is the first of the range.
  if (first < folded_.size() && folded_[first] == q) {
    const Operation* exact = sources_[groupStart_[first]];
    if (!top.contains(exact)) top.forceIn(exact);
  }
  return top.labels();
}

std::optional<std::string> SuggestionIndex::category(const RecordList<Category>& categories,
                                                     std::string_view label,
                                                     OperationType type) const {
  const std::string q = normaliseLabel(label);
  if (q.empty()) return std::nullopt;
  const std::size_t g = lowerBound(q);
  if (g >= folded_.size() || folded_[g] != q) return std::nullopt;
  // Sources run from most recent to oldest, so the first that fits is the answer. The categories
  // come with each call and are not stored, so a change to the catalogue needs no new index.
  for (std::uint32_t i = groupStart_[g]; i < groupStart_[g + 1]; ++i) {
    if (fitsSuggestion(*sources_[i], categories, type))
      return std::string(*sources_[i]->categoryId);
  }
  return std::nullopt;
}

Json labelSuggestionsView(const SuggestionIndex& index, std::string_view typed) {
  JsonArray suggestions;
  JsonArray folded;
  for (std::string& label : index.labels(typed)) {
    // Has to come before the label is moved away.
    folded.emplace_back(normaliseLabel(label));
    suggestions.emplace_back(std::move(label));
  }
  return Json(JsonObject{{"suggestions", Json(std::move(suggestions))},
                         {"folded", Json(std::move(folded))},
                         {"foldedQuery", Json(normaliseLabel(typed))}});
}

Json suggestCategoryView(const SuggestionIndex& index, const RecordList<Category>& categories,
                         std::string_view label, OperationType type) {
  const std::optional<std::string> category = index.category(categories, label, type);
  return Json(JsonObject{{"categoryId", category ? Json(*category) : Json()}});
}

}  // namespace calepa
