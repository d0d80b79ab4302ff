#pragma once

// The document's file text, written again after each change without writing
// again what the change left alone: records are immutable and shared between
// versions of the document, so the text of a record written for one save is
// still its text at the next save, and a save joins the texts it kept.

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "features/document/document.h"

namespace calepa {

// The compact form of a JSON text written with two-space indentation: the same
// value with every space and line break outside strings removed, which is
// what JSON.stringify gives without indentation.
std::string compactJsonText(std::string_view indented);

class DocumentTextWriter {
 public:
  enum class Layout {
    // serialiseDocument's text: two-space indentation and a final line feed.
    Indented,
    // JSON.stringify(document): no layout at all, no final line feed.
    Compact,
  };

  explicit DocumentTextWriter(Layout layout = Layout::Indented) : layout_(layout) {}

  // Byte-identical to serialiseDocument (Indented) or to its compact form.
  // Keeps the texts of this document's records for the next call and forgets
  // every other. Safe to call from several threads.
  std::string write(const AppData& document);
  // The same text in pieces (the kept texts and what stands between them),
  // handed to `use` while the writer holds them, so that they can be written
  // out without being joined first.
  void write(const AppData& document,
             const std::function<void(std::span<const std::string_view>)>& use);

  // Whether `bytes` are exactly the text of the last write (false before any).
  // Compares the kept texts one by one, so the last text need not be kept
  // whole.
  bool isLastText(std::string_view bytes);

 private:
  struct Kept {
    // Held until the next write, so that no later record can be built at its
    // address while its text is kept: the address alone names the record.
    std::shared_ptr<const void> record;
    std::string text;
  };
  // The texts of one list, in the order of the last write.
  using KeptList = std::vector<Kept>;

  // Keeps the texts of the document's records, and forgets every other.
  void keep(const AppData& document);
  template <typename T>
  void keepList(const RecordList<T>& records, KeptList& kept);
  void keepRecord(const std::shared_ptr<const void>& record, const Json& json, KeptList& kept);
  std::string recordText(const Json& json, std::size_t indent) const;
  // Passes the text of the last write, piece by piece, to `out`.
  template <typename Out>
  void join(Out&& out) const;

  Layout layout_;
  std::mutex mutex_;
  bool written_ = false;
  std::string versionText_;
  // The nine lists in file order, then the savings ceilings and the situation
  // (each a list of at most one).
  std::array<KeptList, 11> kept_;
};

}  // namespace calepa
