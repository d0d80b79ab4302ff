// Raw bytes as one browser-mode connection: requests (head and body) are
// framed and read as the server reads them, one after another while the
// connection stays open, and each goes through the router to a real store
// holding a small document, in a data folder of its own. No request may crash
// the program; a request without the right Host and token never changes the
// document nor the stored theme.

#include <brotli/encode.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/json.h"
#include "features/document/document.h"
#include "host/assets.h"
#include "host/http_server.h"
#include "host/page_dialogs.h"
#include "host/router.h"
#include "storage/storage.h"

namespace {

using namespace calepa;

constexpr std::string_view kToken = "5f0c7e2a9b4d6e8f1a3c5e7b9d2f4a6c";
constexpr std::string_view kHost = "127.0.0.1:8123";
constexpr std::string_view kNow = "2026-01-15T10:00:00.000Z";
// More requests in one input only repeat what shorter inputs reach.
constexpr int kRequestsPerInput = 8;

constexpr std::string_view kDocument = R"({"version": 7,
  "accounts": [
    {"id": "acc-1", "name": "Compte joint", "bankId": "lcl", "accountType": "checking",
     "initialBalance": 125000, "includeInTotal": true,
     "createdAt": "2026-01-05T09:00:00.000Z", "updatedAt": "2026-01-05T09:00:00.000Z"},
    {"id": "acc-2", "name": "Livret A", "bankId": "lcl", "accountType": "savings",
     "initialBalance": 500000, "includeInTotal": true,
     "createdAt": "2026-01-05T09:00:00.000Z", "updatedAt": "2026-01-05T09:00:00.000Z"}],
  "operations": [
    {"id": "op-1", "accountId": "acc-1", "date": "2026-01-03", "label": "Boulangerie",
     "amount": -450, "categoryId": "hyper-supermarches", "type": "expense", "checked": true,
     "createdAt": "2026-01-05T09:00:00.000Z", "updatedAt": "2026-01-05T09:00:00.000Z"},
    {"id": "op-2", "accountId": "acc-1", "date": "2026-01-08", "label": "Salaire",
     "amount": 250000, "categoryId": null, "type": "income", "checked": false,
     "createdAt": "2026-01-05T09:00:00.000Z", "updatedAt": "2026-01-05T09:00:00.000Z"}]}
)";

std::string brotli(std::string_view text) {
  std::string out(BrotliEncoderMaxCompressedSize(text.size()), '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MIN_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             text.size(), reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    std::abort();
  }
  out.resize(size);
  return out;
}

// Everything is set up once: a fresh store per input would cost far more than
// the request. The document is put back after an input that changed it.
struct Harness {
  Harness() {
    // A memory file system where there is one: the saves' flushes cost nothing.
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    folder = base / ("calepa-router-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    auto opened = Storage::open(folder / "data", dialogs, clock);
    if (!opened) std::abort();
    storage = std::move(opened.value());
    document = std::make_shared<AppData>(parseDocumentFile(kDocument, kNow));
    for (const auto& [path, text] : pages) {
      compressed.push_back(brotli(text));
      assets.push_back(EmbeddedAsset{path, compressed.back(), text.size()});
    }
    router = std::make_unique<Router>(
        hostRoutes(), RouteContext{storage->appStore(), storage->localStore(), clock, nullptr},
        &dialogs, assets,
        RouterOptions{Transport::Browser, std::string(kToken), std::string(kHost)});
    reset();
  }
  ~Harness() {
    router.reset();
    storage.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  void reset() {
    storage->appStore().update([this](const AppData&) { return *document; });
    revision = storage->appStore().revision();
  }

  std::filesystem::path folder;
  FixedClock clock{std::chrono::system_clock::time_point(std::chrono::seconds(1768471200))};
  // A file dialog would wait for the page: here it is cancelled at once.
  PageDialogs dialogs{[] { return std::string("dialog-1"); }, std::chrono::milliseconds(0)};
  std::unique_ptr<Storage> storage;
  std::shared_ptr<const AppData> document;
  const std::vector<std::pair<std::string_view, std::string_view>> pages{
      {"/index.html", "<!doctype html><html data-theme=\"__CALEPA_THEME_MODE__\"></html>"},
      {"/assets/index-3f2a.js", "console.log('calepa');"}};
  std::vector<std::string> compressed;
  std::vector<EmbeddedAsset> assets;
  std::unique_ptr<Router> router;
  std::uint64_t revision = 0;
};

// Whether the request carries exactly one header of that name, of that value.
bool carries(const HttpRequest& request, std::string_view name, std::string_view value) {
  int count = 0;
  bool right = true;
  for (const auto& [key, text] : request.headers) {
    if (key != name) continue;
    ++count;
    right = right && text == value;
  }
  return right && count == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness harness;
  static const HttpServer::Limits limits{};
  AppStore& store = harness.storage->appStore();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  for (int i = 0; i < kRequestsPerInput; ++i) {
    const std::size_t headEnd = bytes.find("\r\n\r\n");
    if (headEnd == std::string_view::npos) break;
    HttpRequest request;
    const RequestHead head = readRequestHead(bytes.substr(0, headEnd), limits, request);
    if (head.status != 0) {
      if (head.status < 400 || head.status > 505 || head.error.empty()) std::abort();
      break;
    }
    bytes.remove_prefix(headEnd + 4);
    // The server would wait for the rest of the body.
    if (bytes.size() < head.bodyLength) break;
    request.body = std::string(bytes.substr(0, head.bodyLength));
    bytes.remove_prefix(head.bodyLength);

    const std::shared_ptr<const AppData> before = store.data();
    const std::uint64_t revision = store.revision();
    const std::string theme = storedThemeMode(harness.storage->localStore());
    const HttpResponse response = harness.router->handle(request);
    if (response.status < 200 || response.status > 599) std::abort();
    const bool rightHost = carries(request, "host", kHost);
    const bool rightToken = carries(request, "x-calepa-token", kToken);
    // Assets need the right Host only; the API needs the token too.
    const bool admitted = rightHost && (rightToken || !request.path.starts_with("/api/"));
    if (!admitted && response.status != 400 && response.status != 403) std::abort();
    if (!(rightHost && rightToken)) {
      if (store.data() != before || store.revision() != revision) std::abort();
      if (storedThemeMode(harness.storage->localStore()) != theme) std::abort();
    }
    if (!head.keepAlive) break;
  }
  if (store.revision() != harness.revision) harness.reset();
  return 0;
}
