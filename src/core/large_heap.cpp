#include "core/large_heap.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace calepa {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kLargeFile = std::size_t{4} << 20;
// The loaded document (with the parsed tree it is built from) takes about
// three times its file's size at its peak; the reserve leaves room above it.
constexpr std::size_t kHeapPerFileByte = 8;
constexpr std::size_t kPeakPerFileByte = 3;
// As many huge pages as the kernel compacts quickly enough when too few are
// free (a document of 100 000 operations, 39 MB, needs about 60: 104 ms for
// `normalise` with them against 134 ms without, on fragmented memory).
constexpr std::size_t kFewHugePages = 128;
// The order of a 2 MiB block among 4 KiB pages.
constexpr int kHugeOrder = 9;
// The C library's defaults for the heap's padding and trimming.
constexpr int kDefaultTopPad = 128 * 1024;
constexpr int kDefaultTrimThreshold = 128 * 1024;

std::size_t freeHugePagesNow() {
  const int fd = ::open("/proc/buddyinfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[4096];
  std::size_t used = 0;
  for (;;) {
    const ssize_t count = ::read(fd, text + used, sizeof text - used);
    if (count <= 0) break;
    used += static_cast<std::size_t>(count);
    if (used == sizeof text) break;
  }
  ::close(fd);
  return freeHugePages(std::string_view(text, used));
}

}  // namespace

std::size_t freeHugePages(std::string_view buddyInfo) {
  // "Node 0, zone   Normal   6464 103163 ... 45 0": free blocks of each
  // order, from single pages up.
  std::size_t pages = 0;
  while (!buddyInfo.empty()) {
    const std::size_t end = std::min(buddyInfo.find('\n'), buddyInfo.size());
    std::string_view line = buddyInfo.substr(0, end);
    buddyInfo.remove_prefix(std::min(end + 1, buddyInfo.size()));
    const std::size_t zone = line.find("zone");
    if (zone == std::string_view::npos) continue;
    line.remove_prefix(zone + 4);
    // The zone's name, then the counts. Only the zones a program's memory is
    // taken from first count: the kernel compacts them rather than take a
    // free block of a lower zone (DMA32) for a huge page.
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    const std::string_view name = line.substr(0, line.find(' '));
    if (name != "Normal" && name != "Movable") continue;
    line.remove_prefix(name.size());
    for (int order = 0; !line.empty(); ++order) {
      line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
      if (line.empty()) break;
      std::size_t count = 0;
      const auto [next, error] = std::from_chars(line.data(), line.data() + line.size(), count);
      if (error != std::errc()) break;
      line.remove_prefix(static_cast<std::size_t>(next - line.data()));
      if (order >= kHugeOrder && order - kHugeOrder < 20) {
        pages += count << (order - kHugeOrder);
      }
    }
  }
  return pages;
}

namespace {

struct Reserved {
  bool changed = false;  // the C library's settings
  bool advised = false;  // huge pages asked for
};

Reserved reserve(std::size_t fileSize, HeapAfterReading after) {
  if (fileSize < kLargeFile) return {};
  // A few dozen huge pages are found or compacted quickly; for more, the
  // system must have twice as many free (other programs take from the same
  // blocks meanwhile).
  const std::size_t needed = fileSize * kPeakPerFileByte / kHugePage;
  const bool advise = needed <= kFewHugePages || freeHugePagesNow() >= 2 * needed;
  // A program that runs on keeps the C library's ways (among them its moving
  // threshold for mapped blocks, which any setting stops) unless huge pages
  // come of it.
  if (!advise && after == HeapAfterReading::Restored) return {};
  const std::size_t bytes = fileSize * kHeapPerFileByte;
  const int reserveArgument =
      static_cast<int>(std::min<std::size_t>(bytes, std::numeric_limits<int>::max()));
  // Large blocks come from the heap too, up to the C library's ceiling of
  // the threshold it moves by itself (the document's larger lists would
  // otherwise be mapped apart, on small pages); the heap grows by the whole
  // reserve at once, and is not trimmed back meanwhile.
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  ::mallopt(M_TRIM_THRESHOLD, reserveArgument);
  ::mallopt(M_TOP_PAD, reserveArgument);
  auto* const before = static_cast<char*>(::sbrk(0));
  // Through a volatile pointer: the compiler may drop a free(malloc(n)).
  void* volatile block = ::malloc(kHugePage);
  ::free(block);
  auto* const grown = static_cast<char*>(::sbrk(0));
  const auto first = (reinterpret_cast<std::uintptr_t>(before) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(grown) & ~(kHugePage - 1);
  if (before == reinterpret_cast<char*>(-1) || end <= first || !advise) return {true, false};
  ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  return {true, true};
}

}  // namespace

bool reserveHeapForDocument(std::size_t fileSize, HeapAfterReading after) {
  return reserve(fileSize, after).advised;
}

HeapReservation::HeapReservation(std::size_t fileSize)
    : reserved_(reserve(fileSize, HeapAfterReading::Restored).changed) {}

HeapReservation::~HeapReservation() {
  if (!reserved_) return;
  ::mallopt(M_TOP_PAD, kDefaultTopPad);
  ::mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold);
}

}  // namespace calepa
