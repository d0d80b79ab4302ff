#pragma once

// A large document becomes millions of small records: with 4 KiB pages,
// faulting their memory in costs more than reading the whole file. Before
// such a document is read, the heap it will take is grown at once and that
// range advised onto transparent huge pages (what the C library's
// glibc.malloc.hugetlb=1 tunable does at each growth, but that tunable is
// read only at the program's start). The range is only reserved: memory is
// taken as the records fill it.
//
// Many huge pages are asked for only when the system has them free:
// otherwise each fault of an advised range waits for the kernel to compact
// memory into one, which costs several times what the small pages cost (a
// document of a million operations took 1.5 to 2 s to read instead of 0.5 s
// with free huge pages and 0.95 s with small pages). A few dozen are always
// asked for: the kernel finds or compacts that many quickly.

#include <cstddef>
#include <string_view>

namespace calepa {

// How the C library's heap is left after a reservation.
enum class HeapAfterReading {
  // As reserved: the heap is never trimmed (a program that ends after one
  // document: the command-line verbs).
  Kept,
  // Only when huge pages are free, and the padding and trimming back to the
  // C library's defaults once the reservation is ended (HeapReservation), so
  // that the unused part of the reserve is given back (a program that runs
  // on). Blocks of up to 32 MB stay in the heap after it.
  Restored,
};

// Reserves the heap for a document file of `fileSize` bytes; does nothing
// below a few megabytes. Gives whether the heap was advised onto huge pages.
bool reserveHeapForDocument(std::size_t fileSize, HeapAfterReading after);

// The number of free 2 MiB blocks of the zones a program's memory is taken
// from (Normal, Movable) that the text of /proc/buddyinfo counts.
std::size_t freeHugePages(std::string_view buddyInfo);

// Reserves the heap while it lives, for a program that runs on.
class HeapReservation {
 public:
  explicit HeapReservation(std::size_t fileSize);
  HeapReservation(const HeapReservation&) = delete;
  HeapReservation& operator=(const HeapReservation&) = delete;
  ~HeapReservation();

 private:
  bool reserved_ = false;
};

}  // namespace calepa
