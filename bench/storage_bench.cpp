// One change of a large document plus its save, as the program does it: the
// change through the app store, then the whole document written atomically to
// the linked file (or to the local store's copy when no file is linked).
//
// CALEPA_BENCH_DOCUMENT may name a document file to use; otherwise a document
// of CALEPA_BENCH_OPERATIONS operations (100 000 unless given) is built.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/clock.h"
#include "core/ids.h"
#include "core/json.h"
#include "features/accounts/account.h"
#include "features/commands/command.h"
#include "features/document/document.h"
#include "features/operations/operation.h"
#include "storage/files.h"
#include "storage/storage.h"

namespace calepa {
namespace {

constexpr std::string_view kNow = "2026-03-05T10:00:00.000Z";

Operation operation(std::size_t i) {
  return Operation::fromJson(Json(JsonObject{
      {"id", Json("3f2b6c1e-0000-4000-8000-" + std::to_string(100000000000 + i))},
      {"accountId", Json("account-" + std::to_string(i % 8))},
      {"date",
       Json("2025-" + std::string(i % 12 < 9 ? "0" : "") + std::to_string(i % 12 + 1) + "-15")},
      {"label", Json("Opération numéro " + std::to_string(i))},
      {"categoryId", Json("alimentation")},
      {"type", Json("expense")},
      {"amount", Json(static_cast<int>(1000 + i % 50000))},
      {"checked", Json(i % 3 == 0)},
      {"createdAt", Json(kNow)},
      {"updatedAt", Json(kNow)},
  }));
}

AppData largeDocument() {
  if (const char* path = std::getenv("CALEPA_BENCH_DOCUMENT")) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseDocumentFile(text, kNow);
  }
  AppData document = defaultDocument(kNow);
  const char* count = std::getenv("CALEPA_BENCH_OPERATIONS");
  const std::size_t operations = count != nullptr ? std::stoul(count) : 100000;
  for (std::size_t i = 0; i < operations; ++i) {
    document.operations.push_back(std::make_shared<const Operation>(operation(i)));
  }
  return document;
}

// The whole process's CPU time, the writer thread's included.
double processCpuMs() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

class OneFile final : public FileDialogs {
 public:
  explicit OneFile(std::string path) : path_(std::move(path)) {}
  std::optional<std::string> open(const std::string&, const std::string&,
                                  const std::vector<std::string>&) override {
    return path_;
  }
  std::optional<std::string> save(const std::string&, const std::string&, const std::string&,
                                  const std::vector<std::string>&) override {
    return path_;
  }

 private:
  std::string path_;
};

void changeAndSave(benchmark::State& state, bool linked) {
  char pattern[] = "/tmp/calepa-bench-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(pattern);
  OneFile dialogs((dir / "Comptes.calepa").string());
  SystemClock clock;
  auto storage = std::move(Storage::open(dir / "data", dialogs, clock).value());
  AppStore& app = storage->appStore();
  const AppData large = largeDocument();
  // Each update is given a copy of the large document.
  // NOLINTNEXTLINE(performance-no-automatic-move)
  app.update([&](const AppData&) { return large; });
  if (linked) app.saveFileAs("Comptes.calepa");
  app.flush();

  const double cpuBefore = processCpuMs();
  std::size_t i = 0;
  for (auto _ : state) {
    // A typical edit: one operation replaced where it stands.
    app.update([&](const AppData& document) {
      AppData next = document;
      const std::size_t at = i++ % next.operations.size();
      next.operations[at] = std::make_shared<const Operation>(operation(at + 7));
      return next;
    });
    app.flush();
  }
  state.counters["operations"] = static_cast<double>(large.operations.size());
  state.counters["process_cpu_ms"] =
      (processCpuMs() - cpuBefore) / static_cast<double>(state.iterations());
  storage.reset();
  std::filesystem::remove_all(dir);
}

// The store on the large document with one account that takes operations.
struct StoreOnLargeDocument {
  StoreOnLargeDocument() : dir(::mkdtemp(pattern)), dialogs((dir / "Comptes.calepa").string()) {
    storage = std::move(Storage::open(dir / "data", dialogs, clock).value());
    AppData large = largeDocument();
    large.accounts.push_back(std::make_shared<const Account>(
        Account::fromJson(Json(JsonObject{{"id", Json("account-0")},
                                          {"name", Json("Courant")},
                                          {"bankId", Json("lcl")},
                                          {"accountType", Json("checking")},
                                          {"initialBalance", Json(0)}}))));
    app().update([&](const AppData&) { return large; });
    app().flush();
  }
  ~StoreOnLargeDocument() {
    storage.reset();
    std::filesystem::remove_all(dir);
  }
  AppStore& app() { return storage->appStore(); }

  char pattern[25] = "/tmp/calepa-bench-XXXXXX";
  std::filesystem::path dir;
  OneFile dialogs;
  SystemClock clock;
  std::unique_ptr<Storage> storage;
};

// One typed operation, the whole command as a route runs it through the store:
// applied, settled (budget lines), made current with its undo step, queued.
// The writer thread saves the newest version meanwhile, on the other core;
// CPU time is the command's thread's.
void BM_AddOperationThroughStore(benchmark::State& state) {
  StoreOnLargeDocument store;
  SequentialIdSource ids;
  const ChangeContext context{std::string(kNow), ids};
  for (auto _ : state) {
    const CommandResult result = store.app().execute(
        AddOperationCommand{{.accountId = "account-0", .date = "2025-03-10", .label = "Marché"},
                            "12,50"},
        context);
    benchmark::DoNotOptimize(result);
  }
  store.app().flush();
}

// One undo then its redo, each made current and queued as a change.
void BM_UndoAndRedoThroughStore(benchmark::State& state) {
  StoreOnLargeDocument store;
  SequentialIdSource ids;
  const ChangeContext context{std::string(kNow), ids};
  store.app().execute(
      AddOperationCommand{{.accountId = "account-0", .date = "2025-03-10", .label = "Marché"},
                          "12,50"},
      context);
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.app().undo());
    benchmark::DoNotOptimize(store.app().redo());
  }
  store.app().flush();
}

// The resident memory of the process, in kilobytes.
double residentKb() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1024.0;
}

// A whole history: as many typed operations as the history keeps, one after
// the other through the store, each saved by the writer thread. Gives the
// growth of the resident memory per change and over the history, and the
// CPU of the whole process per change. CALEPA_BENCH_CHANGES may make the run
// shorter than a whole history.
void BM_HistoryOfTypedOperations(benchmark::State& state) {
  const char* given = std::getenv("CALEPA_BENCH_CHANGES");
  const std::size_t changes = given != nullptr ? std::stoul(given) : AppStore::kHistoryLimit;
  for (auto _ : state) {
    state.PauseTiming();
    StoreOnLargeDocument store;
    SequentialIdSource ids;
    const ChangeContext context{std::string(kNow), ids};
    // One change first, so that the indexes a change builds once are there.
    store.app().execute(
        AddOperationCommand{{.accountId = "account-0", .date = "2025-03-10", .label = "Marché"},
                            "12,50"},
        context);
    store.app().flush();
    const double before = residentKb();
    const double cpuBefore = processCpuMs();
    state.ResumeTiming();
    for (std::size_t i = 0; i < changes; ++i) {
      benchmark::DoNotOptimize(store.app().execute(
          AddOperationCommand{{.accountId = "account-0", .date = "2025-03-10", .label = "Marché"},
                              "12,50"},
          context));
    }
    store.app().flush();
    state.PauseTiming();
    const double grown = residentKb() - before;
    state.counters["history_growth_mb"] = grown / 1024.0;
    state.counters["growth_per_change_kb"] = grown / static_cast<double>(changes);
    state.counters["process_cpu_ms_per_change"] =
        (processCpuMs() - cpuBefore) / static_cast<double>(changes);
    state.ResumeTiming();
  }
}

void BM_ChangeAndSaveToLinkedFile(benchmark::State& state) { changeAndSave(state, true); }
void BM_ChangeAndSaveToLocalStore(benchmark::State& state) { changeAndSave(state, false); }

// The parts of a save, to see where its time goes.
void BM_SerialiseDocument(benchmark::State& state) {
  const AppData large = largeDocument();
  for (auto _ : state) benchmark::DoNotOptimize(serialiseDocument(large));
}

void BM_WriteFileAtomically(benchmark::State& state) {
  const std::string text = serialiseDocument(largeDocument());
  char pattern[] = "/tmp/calepa-bench-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(pattern);
  for (auto _ : state) writeFileAtomically(dir / "Comptes.calepa", text);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  std::filesystem::remove_all(dir);
}

void BM_CompactJsonText(benchmark::State& state) {
  const std::string text = serialiseDocument(largeDocument());
  for (auto _ : state) benchmark::DoNotOptimize(compactJsonText(text));
}

BENCHMARK(BM_SerialiseDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompactJsonText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFileAtomically)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AddOperationThroughStore)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_UndoAndRedoThroughStore)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_HistoryOfTypedOperations)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ChangeAndSaveToLinkedFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChangeAndSaveToLocalStore)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace calepa
