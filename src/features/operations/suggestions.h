#pragma once

// Suggestions offered while a new operation is typed: earlier labels that
// begin with the typed text, and the category last used with a label.
//
// The free functions scan every operation. Screens that ask on each keystroke
// build a SuggestionIndex once per document version and ask it instead; both
// give the same answers.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "features/categories/catalogue.h"
#include "features/document/document.h"
#include "features/document/record_pairing.h"
#include "features/operations/operation.h"

namespace calepa {

// The folded form of a label used for comparisons: no-break spaces become
// spaces, the text is trimmed, runs of white space become one space, and the
// letters are in French lower case.
std::string normaliseLabel(std::string_view label);
// True when a is more recent than b: later date, then later createdAt, then
// greater id.
bool compareRecency(const Operation& a, const Operation& b);
// Operations that may feed suggestions: not budget lines, not internal
// transfers, with a label that is not empty once folded.
bool isSuggestionSource(const Operation& operation);

inline constexpr std::size_t kMaxLabelSuggestions = 4;

// At most 4 earlier labels, as written in their most recent operation, whose
// folded form begins with the folded typed text, most recent first. A label
// equal to the typed text is always among them.
std::vector<std::string> labelSuggestions(const RecordList<Operation>& operations,
                                          std::string_view typed);
// The category of the most recent source with the same folded label whose
// category is active and fits the type; nothing otherwise.
std::optional<std::string> suggestCategory(const RecordList<Operation>& operations,
                                           const RecordList<Category>& categories,
                                           std::string_view label, OperationType type);

// The suggestion sources grouped by folded label, groups in byte order of the
// folded label (so a prefix is one contiguous range) and each group's
// operations most recent first. Keeps the operations it was built from alive.
class SuggestionIndex {
 public:
  explicit SuggestionIndex(const RecordList<Operation>& operations);
  // Shares the list instead of copying it (one of a document, say, through
  // the aliasing constructor of shared_ptr).
  explicit SuggestionIndex(std::shared_ptr<const RecordList<Operation>> operations);
  // The index of `operations`, a later version of the list `previous` was
  // built from: only the records that are not in both lists are read again,
  // unless so many changed that building afresh costs less. Gives the same
  // answers as a fresh index.
  SuggestionIndex(const SuggestionIndex& previous,
                  std::shared_ptr<const RecordList<Operation>> operations);
  SuggestionIndex(const SuggestionIndex& previous, const RecordList<Operation>& operations);
  // The same, with the difference of the two lists already found
  // (listDifference(previous list, operations)).
  SuggestionIndex(const SuggestionIndex& previous,
                  std::shared_ptr<const RecordList<Operation>> operations,
                  const ListDifference& difference);

  std::vector<std::string> labels(std::string_view typed) const;
  std::optional<std::string> category(const RecordList<Category>& categories,
                                      std::string_view label, OperationType type) const;

  // How many records the last build read: every one when built afresh.
  std::size_t recordsRead() const { return recordsRead_; }

 private:
  // The first group whose folded label is not below q.
  std::size_t lowerBound(std::string_view q) const;
  void build();

  std::shared_ptr<const RecordList<Operation>> operations_;
  std::size_t recordsRead_ = 0;
  std::vector<std::string> folded_;        // one per group, sorted
  std::vector<std::uint32_t> groupStart_;  // into sources_, one past the end last
  std::vector<const Operation*> sources_;  // grouped, most recent first
};

// What the compose line is offered while a label is typed: { "suggestions",
// "folded" (each suggestion's folded form, in the same order), "foldedQuery"
// (the typed text's) }, so that the page takes the suggestion whose folded
// form is the typed text's as the typed label, compared as they are found.
Json labelSuggestionsView(const SuggestionIndex& index, std::string_view typed);
// { "categoryId": the category last used with the label that fits the type,
// or null }.
Json suggestCategoryView(const SuggestionIndex& index, const RecordList<Category>& categories,
                         std::string_view label, OperationType type);

}  // namespace calepa
