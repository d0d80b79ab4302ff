#pragma once

// The document copy kept in the local store while no file is linked.

#include <memory>
#include <string>
#include <string_view>

namespace calepa {

struct AppData;
class Clock;
class LocalStore;

// The compact form of a JSON text written with two-space indentation: the same
// value with every space and line break outside strings removed, which is
// what JSON.stringify gives without indentation.
std::string compactJsonText(std::string_view indented);

class BrowserStore {
 public:
  // The references must outlive the store.
  BrowserStore(LocalStore& local, const Clock& clock);

  // The stored copy, normalised; the default document when there is no copy,
  // an empty one, or one that is not JSON.
  std::shared_ptr<const AppData> load() const;
  // Stores the document as compact JSON. Throws StorageError.
  void save(const AppData& document);
  // Stores the document and marks it as newer than the remembered linked file,
  // in one transaction.
  void saveNewerThanLinkedFile(const AppData& document);
  // Whether the stored copy is marked newer than the remembered linked file.
  bool holdsNewerCopy() const;
  // Removes the copy and its mark.
  void clear();
  // Removes the mark only: the copy no longer concerns a linked file.
  void forgetNewerMark();

 private:
  LocalStore& local_;
  const Clock& clock_;
};

}  // namespace calepa
