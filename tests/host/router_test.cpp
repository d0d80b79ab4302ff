/*
 * Drives the router by calling handle() directly with hand-built requests, over a real store in a
 * temporary folder, and checks status, body and the state left in the store. The fixture shares
 * one PageDialogs between the storage, whose file commands wait in it, and the router, whose
 * /api/dialogs routes show and answer the pending dialog. A command that opens a dialog blocks its
 * thread, so those tests run it with std::async, poll until the dialog appears, answer it from the
 * test thread and only then collect the result. Refusals are followed by a look at the store to
 * show that nothing moved.
 */
#include "host/router.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "features/document/document.h"
#include "host/page_dialogs.h"
#include "storage/storage.h"

namespace calepa {
namespace {

namespace fs = std::filesystem;

constexpr const char* kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr const char* kHost = "127.0.0.1:4242";

std::string compress(const std::string& text) {
  // Room for the worst case, so the encoder does not run out of output space.
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
  std::string out(size, '\0');
  // size goes in as the capacity of the buffer and comes out as the number of bytes written, which
  // is why the string is cut to it afterwards.
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                        reinterpret_cast<std::uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

// A router in browser mode over a real store in a fresh folder, with the
// page-drawn dialogs.
class RouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests that run at the same time in separate folders; the
    // removal below clears what an earlier run with the same id may have left.
    folder = fs::temp_directory_path() /
             ("calepa-router-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto opened = Storage::open(folder / "data", dialogs, clock);
    // A fatal failure in SetUp skips the test body but not TearDown, which copes with a router and
    // storage that were never created.
    ASSERT_TRUE(opened) << opened.error();
    storage = std::move(opened.value());
    router = std::make_unique<Router>(
        hostRoutes(), RouteContext{storage->appStore(), storage->localStore(), clock, nullptr},
        &dialogs, assets, RouterOptions{Transport::Browser, kToken, kHost});
  }
  void TearDown() override {
    // The order matters: dialogs are closed first, then the router goes before the storage whose
    // stores it was given, and the folder is deleted once nothing uses it.
    dialogs.close();
    router.reset();
    storage.reset();
    fs::remove_all(folder);
  }

  // Builds a request that passes the host and token checks, so a test of a refusal has to replace
  // the headers. The path is stored as given; no query is split off.
  HttpRequest request(std::string method, std::string path, std::string body = {}) {
    HttpRequest r;
    r.method = std::move(method);
    r.path = std::move(path);
    r.body = std::move(body);
    r.headers = {{"host", kHost}, {"x-calepa-token", kToken}};
    return r;
  }
  HttpResponse send(const HttpRequest& r) { return router->handle(r); }
  Json jsonOf(const HttpResponse& response) { return parseJson(response.body); }

  // The two markers are filled in when the page is served: the theme mode in the first script, the
  // boot answer or null in the second.
  const std::string page =
      "<script>mode=\"__CALEPA_THEME_MODE__\"</script><script>__CALEPA_BOOT__</script>";
  const std::string icon = "PNGDATA";
  // Members are initialised in the order they are declared, so the plain texts must stay above
  // their compressed blocks and the blocks above the asset table.
  const std::string pageBlock = compress(page);
  const std::string iconBlock = compress(icon);
  // Each entry has its path, its Brotli block and the size before compression. Both icons point to
  // the same block, which the compression test relies on.
  const std::vector<EmbeddedAsset> assets = {
      {"/index.html", pageBlock, page.size()},
      {"/favicon.png", iconBlock, icon.size()},
      {"/icons/icon-192.png", iconBlock, icon.size()},
  };

  fs::path folder;
  // The seconds count from the Unix epoch: 1767225600 is 2026-01-01 00:00:00 UTC.
  FixedClock clock{std::chrono::system_clock::time_point(std::chrono::seconds(1767225600))};
  // Ids count up from "dialog-1" within a test. The 20 second limit is far longer than the polling
  // loops below, so a dialog does not expire while a test looks for it.
  PageDialogs dialogs{[n = 0]() mutable { return "dialog-" + std::to_string(++n); },
                      std::chrono::seconds(20)};
  std::unique_ptr<Storage> storage;
  std::unique_ptr<Router> router;
};

TEST_F(RouterTest, RefusesWrongHostOrTokenAndChangesNothing) {
  const struct {
    const char* label;
    const char* path;
    // A list rather than a map, because some rows repeat a header. A repeated host or token gives
    // 400 even when both values are equal, while a missing or wrong one gives 403.
    std::vector<std::pair<std::string, std::string>> headers;
    int status;
  } cases[] = {
      {"api with token and host", "/api/boot", {{"host", kHost}, {"x-calepa-token", kToken}}, 200},
      {"asset with host, no token", "/", {{"host", kHost}}, 200},
      {"api without token", "/api/boot", {{"host", kHost}}, 403},
      {"api with a wrong token", "/api/boot", {{"host", kHost}, {"x-calepa-token", "x"}}, 403},
      {"api with a token of one more character",
       "/api/boot",
       {{"host", kHost}, {"x-calepa-token", std::string(kToken) + "0"}},
       403},
      {"api without host", "/api/boot", {{"x-calepa-token", kToken}}, 403},
      {"api with another host",
       "/api/boot",
       {{"host", "evil.example:4242"}, {"x-calepa-token", kToken}},
       403},
      {"api with localhost",
       "/api/boot",
       {{"host", "localhost:4242"}, {"x-calepa-token", kToken}},
       403},
      {"api with another port",
       "/api/boot",
       {{"host", "127.0.0.1:4243"}, {"x-calepa-token", kToken}},
       403},
      {"asset with another host", "/", {{"host", "evil.example"}}, 403},
      {"api with two hosts",
       "/api/boot",
       {{"host", kHost}, {"x-calepa-token", kToken}, {"host", "evil.example"}},
       400},
      {"asset with the same host twice", "/", {{"host", kHost}, {"host", kHost}}, 400},
      {"api with two tokens",
       "/api/boot",
       {{"host", kHost}, {"x-calepa-token", kToken}, {"x-calepa-token", kToken}},
       400},
  };
  for (const auto& c : cases) {
    HttpRequest r;
    r.method = "GET";
    r.path = c.path;
    // Set by hand instead of through request(), which would add the valid host and token.
    r.headers = c.headers;
    EXPECT_EQ(send(r).status, c.status) << c.label;
  }
  // A refused command changes nothing.
  HttpRequest theme = request("POST", "/api/commands/setTheme", R"({"mode":"dark"})");
  // Only the token is left out; the host is right and the body is valid, so the 403 comes from the
  // token alone.
  theme.headers = {{"host", kHost}};
  EXPECT_EQ(send(theme).status, 403);
  EXPECT_EQ(storedThemeMode(storage->localStore()), "system");
}

TEST_F(RouterTest, BadRequestsGet4xxAndChangeNothing) {
  // Read before the first request, to be compared once all the rows have run.
  const std::uint64_t revision = storage->appStore().revision();
  const struct {
    const char* label;
    const char* method;
    const char* path;
    const char* body;
    int status;
  } cases[] = {
      {"malformed JSON", "POST", "/api/commands/setTheme", "{\"mode\":", 400},
      {"body not an object", "POST", "/api/commands/setTheme", "[\"dark\"]", 400},
      {"body a bare text", "POST", "/api/commands/setTheme", "\"dark\"", 400},
      {"mode of the wrong type", "POST", "/api/commands/setTheme", "{\"mode\":1}", 400},
      {"mode not a theme", "POST", "/api/commands/setTheme", "{\"mode\":\"blue\"}", 400},
      {"mode missing", "POST", "/api/commands/setTheme", "{}", 400},
      {"file name of the wrong type", "POST", "/api/commands/saveFile", "{\"fileName\":3}", 400},
      {"unknown command", "POST", "/api/commands/dropEverything", "{}", 404},
      {"command by GET", "GET", "/api/commands/setTheme", "", 405},
      {"unknown view", "GET", "/api/views/nothing", "", 404},
      {"view by POST", "POST", "/api/views/settings", "", 405},
      {"unknown API path", "GET", "/api/elsewhere", "", 404},
      {"nested command path", "POST", "/api/commands/setTheme/x", "{}", 404},
      {"asset by POST", "POST", "/index.html", "", 405},
      {"missing asset", "GET", "/missing.js", "", 404},
  };
  for (const auto& c : cases) {
    HttpResponse response = send(request(c.method, c.path, c.body));
    EXPECT_EQ(response.status, c.status) << c.label;
    // Every refusal must carry a JSON body with ok false and an error text, except a 404 outside
    // /api/, as for "/missing.js". The 405 for a POST to "/index.html" is still checked.
    if (response.status != 404 || std::string_view(c.path).starts_with("/api/")) {
      Json body = jsonOf(response);
      EXPECT_FALSE(body.find("ok")->asBool()) << c.label;
      EXPECT_FALSE(body.find("error")->asString().empty()) << c.label;
    }
  }
  // The theme is read from the local store and the revision from the app store, so both are needed
  // to show that nothing changed. The dialog check covers the saveFile row: its wrong type must be
  // refused before a dialog opens.
  EXPECT_EQ(storedThemeMode(storage->localStore()), "system");
  EXPECT_EQ(storage->appStore().revision(), revision);
  EXPECT_FALSE(dialogs.pending());
}

TEST_F(RouterTest, BootAndSettingsFollowTheTheme) {
  Json boot = jsonOf(send(request("GET", "/api/boot")));
  EXPECT_EQ(boot.find("themeMode")->asString(), "system");
  EXPECT_EQ(boot.find("platform")->asString(), "browser");
  EXPECT_TRUE(boot.find("texts")->isObject());
  EXPECT_TRUE(boot.find("revision")->isNumber());

  HttpResponse set = send(request("POST", "/api/commands/setTheme", R"({"mode":"dark"})"));
  ASSERT_EQ(set.status, 200);
  EXPECT_TRUE(jsonOf(set).find("ok")->asBool());
  // Read straight from the store by its key, so the test does not depend on the settings view
  // alone.
  EXPECT_EQ(storage->localStore().get(kThemeKey), "dark");

  Json settings = jsonOf(send(request("GET", "/api/views/settings")));
  EXPECT_EQ(settings.find("themeMode")->asString(), "dark");
  // With no file linked the name is null, yet a stem is still there to propose when saving.
  EXPECT_EQ(settings.find("fileNameStem")->asString(), "Calepa");
  EXPECT_TRUE(settings.find("fileName")->isNull());
  EXPECT_FALSE(settings.find("linkedToFile")->asBool());
  EXPECT_FALSE(settings.find("documentHasContent")->asBool());

  HttpResponse root = send(request("GET", "/"));
  // The chosen theme reaches the page itself, while the boot slot holds null in browser mode.
  EXPECT_EQ(root.body, "<script>mode=\"dark\"</script><script>null</script>");
}

// The page's stream of the revision: the revision at once, then each move,
// made by no request (here a change of the store itself); the stream ends
// when the client is gone. It takes the token like every other request.
TEST_F(RouterTest, EventsCarryTheRevisionAsItMoves) {
  HttpRequest anonymous = request("GET", "/api/events");
  anonymous.headers = {{"host", kHost}};
  EXPECT_EQ(send(anonymous).status, 403);

  HttpResponse events = send(request("GET", "/api/events"));
  ASSERT_EQ(events.status, 200);
  EXPECT_EQ(events.contentType, "text/event-stream; charset=utf-8");
  // handle() returns with the stream not yet run; the pieces are produced when the caller invokes
  // this function.
  ASSERT_TRUE(events.stream);
  // Taken before the reader starts and with no change in between, so it must equal the number in
  // the first piece.
  const std::uint64_t first = storage->appStore().revision();
  std::vector<std::string> pieces;
  std::promise<void> started;
  // The stream call blocks until it ends, so it needs its own thread while this one changes the
  // store. Only the reader touches pieces until join(), which is why there is no lock.
  std::thread reader([&] {
    events.stream(
        [&](std::string_view piece) {
          pieces.emplace_back(piece);
          // Just for the first piece: setting a promise a second time throws.
          if (pieces.size() == 1) started.set_value();
          return pieces.size() < 2;  // the client goes after the second piece
        },
        [] { return false; });
  });
  // Without this wait the update could come before the stream has read its first revision. The
  // first piece would then carry the new number and the second would never come.
  started.get_future().wait();
  const std::uint64_t moved = storage->appStore().update([](const AppData& document) {
    AppData next = document;
    next.accounts.clear();
    return next;
  });
  reader.join();
  ASSERT_EQ(pieces.size(), 2u);
  // In the event stream format "retry" is the reconnection delay in milliseconds and an empty line
  // ends an event. Only the first piece sets the delay.
  EXPECT_EQ(pieces[0], "retry: 1000\ndata: " + std::to_string(first) + "\n\n");
  EXPECT_EQ(pieces[1], "data: " + std::to_string(moved) + "\n\n");
}

TEST_F(RouterTest, AssetsAreCompressedOnlyForClientsThatAcceptIt) {
  HttpRequest plain = request("GET", "/favicon.png");
  HttpResponse identity = send(plain);
  // Without an Accept-Encoding header the block is decompressed before it is sent.
  EXPECT_EQ(identity.body, icon);
  EXPECT_EQ(identity.contentType, "image/png");

  HttpRequest br = plain;
  br.headers.emplace_back("accept-encoding", "gzip, br");
  HttpResponse compressed = send(br);
  // Equal to the stored block byte for byte, so the client gets it with no decompression on the
  // way.
  EXPECT_EQ(compressed.body, iconBlock);
  bool marked = false;
  for (const auto& [name, value] : compressed.headers) {
    marked = marked || (name == "Content-Encoding" && value == "br");
  }
  // Without this header a browser would take the compressed bytes for the image itself.
  EXPECT_TRUE(marked);

  HttpRequest shared = br;
  shared.path = "/icons/icon-192.png";
  EXPECT_EQ(send(shared).body, compressed.body);
}

// Every page and asset is served with the policy that allows no inline script
// and no other origin.
TEST_F(RouterTest, PagesCarryTheContentSecurityPolicy) {
  for (const char* path : {"/", "/favicon.png"}) {
    const HttpResponse response = send(request("GET", path));
    std::string policy;
    for (const auto& [name, value] : response.headers) {
      if (name == "Content-Security-Policy") policy = value;
    }
    // The semicolon is part of the search: it shows that 'self' is the only source in the
    // directive. If the header were missing, policy would be empty and this check would fail,
    // whereas the next one would pass.
    EXPECT_NE(policy.find("script-src 'self';"), std::string::npos) << path;
    EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos) << path;
  }
}

// The window's page carries its boot answer; the browser mode's page, served
// without a token, does not.
TEST_F(RouterTest, OnlyTheWindowsPageCarriesTheBootAnswer) {
  const HttpRequest root = request("GET", "/");
  EXPECT_NE(send(root).body.find("<script>null</script>"), std::string::npos);

  // A second router over the same stores, in desktop mode and without page dialogs, so the two
  // answers to the same request differ by mode and not by data.
  Router desktop(hostRoutes(),
                 RouteContext{storage->appStore(), storage->localStore(), clock, nullptr}, nullptr,
                 assets, RouterOptions{Transport::Desktop, "", ""});
  const std::string body = desktop.handle(root).body;
  // Finds the second script: the search starts at the first closing tag, and 8 is the length of
  // "<script>". The text from there to the last closing tag is the boot JSON, so the test page
  // must keep its two scripts in this order.
  const std::size_t start = body.find("<script>", body.find("</script>")) + 8;
  const Json boot = parseJson(body.substr(start, body.rfind("</script>") - start));
  EXPECT_EQ(boot.find("platform")->asString(), "desktop");
  EXPECT_EQ(boot.find("themeMode")->asString(), "system");
  EXPECT_TRUE(boot.find("texts")->isObject());
}

TEST_F(RouterTest, DialogAnswersAreTakenOnlyForThePendingDialog) {
  // No dialog open: any answer is refused.
  HttpResponse early = send(request("POST", "/api/dialogs/dialog-1", R"({"path":"/etc/passwd"})"));
  // "dialog-1" is the id the first dialog will get later in this test, so knowing an id ahead of
  // time is of no use.
  EXPECT_EQ(early.status, 409);
  EXPECT_TRUE(jsonOf(send(request("GET", "/api/dialogs"))).find("dialog")->isNull());

  // A document the user will choose.
  const fs::path chosen = folder / "Foyer.calepa";
  // The temporary stream is closed at the end of this statement, so the whole document is on disk
  // before the command reads it.
  std::ofstream(chosen) << serialiseDocument(defaultDocument("2026-01-01T00:00:00.000Z"));

  // If an assertion below ends the test early, the future's destructor still waits for the
  // command, which returns at the latest when the dialog times out.
  auto command = std::async(std::launch::async,
                            [&] { return send(request("POST", "/api/commands/openFile", "{}")); });
  Json dialog;
  // Waits at most about 2 seconds, 200 rounds of 10 ms, for the other thread to open its dialog.
  for (int i = 0; i < 200 && dialog.isNull(); ++i) {
    dialog = *jsonOf(send(request("GET", "/api/dialogs"))).find("dialog");
    if (dialog.isNull()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(dialog.isObject());
  EXPECT_EQ(dialog.find("kind")->asString(), "open");
  EXPECT_EQ(dialog.find("title")->asString(), "Ouvrir un fichier");
  EXPECT_EQ(dialog.find("filterName")->asString(), "Calepa");
  const std::string id(dialog.find("id")->asString());

  const struct {
    const char* label;
    std::string id;
    std::string body;
    int status;
  } refused[] = {
      {"another id", "dialog-9", R"({"path":"/etc/passwd"})", 409},
      {"a relative path", id, R"({"path":"Foyer.calepa"})", 400},
      {"a path of the wrong type", id, R"({"path":7})", 400},
      {"no path, not cancelled", id, R"({})", 400},
      {"malformed JSON", id, R"({"path")", 400},
  };
  // These must run while the dialog is open. An unknown id gives 409; with the right id, a body
  // that cannot be used gives 400.
  for (const auto& c : refused) {
    EXPECT_EQ(send(request("POST", "/api/dialogs/" + c.id, c.body)).status, c.status) << c.label;
  }
  EXPECT_TRUE(dialogs.pending()) << "a refused answer leaves the dialog open";

  Json answer = Json(JsonObject{{"path", chosen.string()}});
  EXPECT_EQ(send(request("POST", "/api/dialogs/" + id, writeJson(answer))).status, 200);
  // Blocks until the command has finished, so the file is open by the time the result is read.
  HttpResponse opened = command.get();
  ASSERT_EQ(opened.status, 200);
  Json result = jsonOf(opened);
  EXPECT_EQ(result.find("outcome")->asString(), "done");
  EXPECT_EQ(result.find("fileName")->asString(), "Foyer.calepa");
  EXPECT_TRUE(result.find("linkedToFile")->asBool());

  // The dialog is answered: a second answer is refused.
  EXPECT_EQ(send(request("POST", "/api/dialogs/" + id, writeJson(answer))).status, 409);
}

TEST_F(RouterTest, CancelledDialogChangesNothing) {
  const std::uint64_t revision = storage->appStore().revision();
  auto command = std::async(std::launch::async, [&] {
    return send(request("POST", "/api/commands/saveFileAs", R"({"fileName":"Comptes 2026"})"));
  });
  std::optional<PendingDialog> pending;
  for (int i = 0; i < 200 && !pending; ++i) {
    pending = dialogs.pending();
    if (!pending) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->kind, "save");
  EXPECT_EQ(pending->title, "Enregistrer sous");
  // The extension is added to the name the page sent: "Comptes 2026" becomes "Comptes
  // 2026.calepa".
  EXPECT_EQ(pending->proposedName, "Comptes 2026.calepa");
  EXPECT_EQ(send(request("POST", "/api/dialogs/" + pending->id, R"({"cancelled":true})")).status,
            200);
  Json result = jsonOf(command.get());
  // Cancelling is an outcome of its own and not an error, and it leaves the store unlinked and at
  // the same revision.
  EXPECT_EQ(result.find("outcome")->asString(), "cancelled");
  EXPECT_TRUE(result.find("cancelled")->asBool());
  EXPECT_EQ(storage->appStore().revision(), revision);
  EXPECT_FALSE(storage->appStore().linkedToFile());
}

// "Enregistrer sous" onto a file that exists replaces it only once the user
// confirmed: a plain answer is refused and the dialog stays for the question.
TEST_F(RouterTest, SavingOverAnExistingFileNeedsTheUsersWord) {
  const fs::path notes = folder / "notes.txt";
  std::ofstream(notes) << "mes notes";
  auto command = std::async(std::launch::async, [&] {
    return send(request("POST", "/api/commands/saveFileAs", R"({"fileName":"Comptes"})"));
  });
  std::optional<PendingDialog> pending;
  for (int i = 0; i < 200 && !pending; ++i) {
    pending = dialogs.pending();
    if (!pending) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(pending);
  // Kept for both answers: the refused one and the confirmed one go to the same dialog id.
  const std::string target = "/api/dialogs/" + pending->id;
  const Json plain = Json(JsonObject{{"path", notes.string()}});
  const HttpResponse refused = send(request("POST", target, writeJson(plain)));
  EXPECT_EQ(refused.status, 409);
  // A 409 is also the answer when no such dialog is pending; this text tells the page that it
  // should ask about replacing the file.
  EXPECT_NE(refused.body.find("file-exists"), std::string::npos);
  EXPECT_TRUE(dialogs.pending());
  // Read back before the confirmation, to show that the refused answer has not touched the file.
  std::ifstream kept(notes);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "mes notes");

  const Json confirmed = Json(JsonObject{{"path", notes.string()}, {"replace", true}});
  EXPECT_EQ(send(request("POST", target, writeJson(confirmed))).status, 200);
  // The file may be read only after get() returns, since the command writes it on the other
  // thread.
  EXPECT_EQ(jsonOf(command.get()).find("outcome")->asString(), "done");
  EXPECT_TRUE(storage->appStore().linkedToFile());
  std::ifstream replaced(notes);
  // The old text is gone and a document stands in its place. This literal has to follow the
  // version number the store writes.
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(replaced), {}).find("\"version\": 7"),
            std::string::npos);
}

TEST(PageDialogs, TimesOutAsACancellationAndClosesForGood) {
  // Nobody answers here, so the 20 ms limit ends the first dialog. The caller gets the same empty
  // result as for a cancellation.
  PageDialogs dialogs([] { return std::string("d"); }, std::chrono::milliseconds(20));
  EXPECT_EQ(dialogs.open("t", "Calepa", {"calepa"}), std::nullopt);
  EXPECT_FALSE(dialogs.pending());
  dialogs.close();
  EXPECT_EQ(dialogs.save("t", "x.calepa", "Calepa", {"calepa"}), std::nullopt);
  // The generator only ever gives "d", so the id itself would match; the answer is refused because
  // no dialog is pending.
  EXPECT_EQ(dialogs.answer("d", std::string("/x")), DialogAnswer::NotPending);
}

}  // namespace
}  // namespace calepa
