#pragma once

// The document's file text, written again after each change without writing
// again what the change left alone: records are immutable and shared between
// versions of the document, so the text of a record written for one save is
// still its text at the next save, and a save joins the texts it kept.

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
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

 private:
  struct Kept {
    const void* record = nullptr;
    // Tells a record still alive from a later one built at the same address.
    std::weak_ptr<const void> alive;
    std::string text;
  };
  // The texts of one list, in the order of the last write.
  using KeptList = std::vector<Kept>;

  template <typename T>
  void writeList(std::string& out, const RecordList<T>& records, KeptList& kept);
  void writeRecord(std::string& out, const std::shared_ptr<const void>& record, const Json& json,
                   std::size_t indent, KeptList& kept);
  std::string takeText(Kept* found, const Json& json, std::size_t indent);

  Layout layout_;
  std::mutex mutex_;
  // The nine lists in file order, then the savings ceilings and the situation.
  std::array<KeptList, 11> kept_;
};

}  // namespace calepa
