// The refresh of the savings ceilings against a local HTTPS server that
// stands in for the official page: the real libcurl, the product's address,
// the certificate checked against a test authority.

#include "host/ceilings_fetch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "features/document/document.h"
#include "features/savings/savings.h"
#include "route_test_support.h"
#include "storage/app_store.h"

namespace calepa {
namespace {

const std::filesystem::path kData = std::filesystem::path(CALEPA_TEST_DATA) / "ceilings";

// serve.py in a process of its own, for one test.
class PageServer {
 public:
  PageServer(const std::string& mode, const std::string& certificate = "server") {
    // The process id and the counter together give each server its own file, also when one test
    // starts several in a loop.
    portFile_ =
        std::filesystem::temp_directory_path() / ("calepa-ceilings-" + std::to_string(::getpid()) +
                                                  "-" + std::to_string(counter_++) + ".port");
    // A file left from earlier would be read as the port before the new server has written its
    // own.
    std::filesystem::remove(portFile_);
    // These strings are built before the fork, so the child has nothing left to do but replace
    // itself with the server.
    const std::string script = (kData / "serve.py").string();
    const std::string cert = (kData / (certificate + ".pem")).string();
    const std::string key = (kData / (certificate + ".key")).string();
    const std::string portFile = portFile_.string();
    pid_ = ::fork();
    // If python3 cannot be started the child leaves through _exit, which skips the exit handlers
    // and buffers it shares with the test program; otherwise it would go on running the tests.
    if (pid_ == 0) {
      ::execlp("python3", "python3", script.c_str(), "--cert", cert.c_str(), "--key", key.c_str(),
               "--mode", mode.c_str(), "--port-file", portFile.c_str(), nullptr);
      ::_exit(127);
    }
    // The server tells its port by writing the file, which is looked at every 20 ms for up to 10
    // s. A missing or empty file leaves port_ at 0, the value the tests check for.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(portFile_);
      if (in >> port_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // The object owns a child process; a copy would stop and wait for the same one a second time.
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;
  ~PageServer() {
    // The check matters when fork failed: kill with -1 addresses every process that the user may
    // signal.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove(portFile_);
  }

  // Gives the fetch the local address to connect to and the authority that signs the accepted
  // certificate.
  CeilingsTestServer route() const {
    return {"127.0.0.1:" + std::to_string(port_), (kData / "ca.pem").string()};
  }
  int port() const { return port_; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path portFile_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// Short limits keep the failing cases quick; the product's are 10 s and 30 s.
const CeilingsFetchLimits kLimits{2, 3, 64 * 1024, 3};

// Builds the mode that makes the server answer with a file of the test data.
std::string page(const std::string& name) { return "page:" + (kData / name).string(); }

TEST(FetchCeilingsPage, ReadsThePageOverHttps) {
  PageServer server(page("official.html"));
  ASSERT_NE(server.port(), 0);
  const CeilingsFetchResult result = fetchCeilingsPage(kLimits, server.route());
  ASSERT_TRUE(result.body) << result.error;
  EXPECT_NE(result.body->find("Livret jeune"), std::string::npos);
}

TEST(FetchCeilingsPage, FailsWithoutAPage) {
  const std::string elsewhere = "https://www.example.org/particuliers/vosdroits/F34393";
  // Each case breaks one thing. The last serves the good page, so only its certificate can be the
  // cause. The large body has 1048576 bytes against a cap of 65536, and the slow one takes 10 s,
  // beyond the limits of 2 and 3 s.
  const struct {
    const char* name;
    std::string mode;
    std::string certificate;
  } cases[] = {
      {"not found", "status:404", "server"},
      {"server error", "status:500", "server"},
      {"redirect to another host", "redirect:" + elsewhere, "server"},
      {"redirect to another path", "redirect:https://www.service-public.gouv.fr/F1", "server"},
      {"slower than the time limit", "slow:10", "server"},
      {"larger than the cap", "large:1048576", "server"},
      {"certificate of no trusted authority", page("official.html"), "untrusted"},
  };
  for (const auto& each : cases) {
    PageServer server(each.mode, each.certificate);
    ASSERT_NE(server.port(), 0) << each.name;
    const auto started = std::chrono::steady_clock::now();
    const CeilingsFetchResult result = fetchCeilingsPage(kLimits, server.route());
    EXPECT_FALSE(result.body) << each.name;
    EXPECT_FALSE(result.error.empty()) << each.name;
    // The bound of 8 s lies below the 10 s of the slow server, so it shows that the fetch gave up
    // by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8)) << each.name;
  }
}

TEST(FetchCeilingsPage, FollowsARedirectToTheAllowedAddressItself) {
  // The redirect leads to the very address that is allowed, unlike the two redirects refused
  // above.
  PageServer server("redirect:" + std::string(kCeilingsPageAddress) + "|" +
                    (kData / "official.html").string());
  const CeilingsFetchResult result = fetchCeilingsPage(kLimits, server.route());
  ASSERT_TRUE(result.body) << result.error;
}

// The command through the router: a page that lists the five ceilings is
// stored as one change dated today; every failure stores nothing.
class RefreshCeilingsRoute : public testing::RouteTest {
 protected:
  // The router keeps a plain pointer to the refresh, so the refresh is created first and a new
  // router is built with it at once. The stores stay the same, so what was saved through the
  // earlier router remains.
  void useServer(const PageServer& server) {
    refresh = std::make_unique<CeilingsRefresh>(kLimits, server.route());
    router = std::make_unique<Router>(
        hostRoutes(),
        RouteContext{storage->appStore(), storage->localStore(), clock, refresh.get()}, nullptr,
        std::span<const EmbeddedAsset>{}, RouterOptions{});
  }
  Json ceilings() { return storage->appStore().data()->savingsCeilings->json; }

  std::unique_ptr<CeilingsRefresh> refresh;
};

TEST_F(RefreshCeilingsRoute, StoresTheFiveCeilingsDatedToday) {
  // Sets a ceiling that the official page does not list; the refresh must leave it as it is. The
  // text 3000 is stored as 300000, in hundredths.
  ASSERT_TRUE(command("setCeiling", parseJson(R"({"product": "autre", "text": "3000"})"))
                  .body.find("ok")
                  ->asBool());
  PageServer server(page("official.html"));
  useServer(server);
  const std::uint64_t before = revision();
  const Answer answer = command("refreshCeilings", Json(JsonObject{}));
  EXPECT_TRUE(answer.body.find("ok")->asBool()) << writeJson(answer.body);
  // One step for five new amounts and a date: they are saved together, which is also why a single
  // undo takes them all back.
  EXPECT_EQ(revision(), before + 1);
  EXPECT_EQ(ceilings(), parseJson(R"({"livretA": 2300000, "ldds": 1250000, "lep": 1050000,
                                      "livretJeune": 170000, "pel": 6150000,
                                      "compteSurLivret": null, "planEpargneEntreprise": null,
                                      "autre": 300000, "refreshedAt": "2026-01-01"})"));
  // The date comes from the test's clock, not from the real day.
  EXPECT_EQ(view("savingsCeilings").find("dateLine")->asString(), "Actualisé le 01/01/2026.");
  // Undone as one change.
  command("undo", Json(JsonObject{}));
  // The amount from before the refresh, 22 950.00, against the 23 000.00 just stored.
  EXPECT_EQ(ceilings().find("livretA")->asNumber(), 2295000);
}

TEST_F(RefreshCeilingsRoute, AnyFailureStoresNothing) {
  // The first two pages arrive intact and are refused for their content; the third fails while
  // being fetched. The user sees the same message for all three.
  const std::string pages[] = {page("missing-product.html"), page("decimal-amount.html"),
                               "status:404"};
  for (const std::string& mode : pages) {
    PageServer server(mode);
    useServer(server);
    const Json stored = ceilings();
    const std::uint64_t before = revision();
    const Answer answer = command("refreshCeilings", Json(JsonObject{}));
    // A failed refresh is still an answered command: the HTTP status is 200 and the failure is
    // told by the code in the body.
    EXPECT_EQ(answer.status, 200) << mode;
    EXPECT_EQ(answer.body.find("code")->asString(), "refreshFailed") << mode;
    EXPECT_EQ(answer.body.find("error")->asString(),
              "L\u2019actualisation n\u2019a pas abouti. Les montants restent inchangés.");
    // The revision shows that nothing was saved at all, not even a change to equal values; the
    // next line compares the content.
    EXPECT_EQ(revision(), before) << mode;
    EXPECT_EQ(ceilings(), stored) << mode;
  }
}

// While one refresh waits for the page, a second is refused at once and the
// other requests are answered.
TEST_F(RefreshCeilingsRoute, ASecondRefreshWhileOneRunsIsRefused) {
  PageServer server("slow:2");
  useServer(server);
  std::thread first([&] { command("refreshCeilings", Json(JsonObject{})); });
  // begin() returns true while no refresh is running and then holds the place, so it is given back
  // by end() and tried again after 5 ms. The loop ends when begin() returns false, which means the
  // thread's refresh has started and is waiting for the page.
  while (refresh->begin()) {
    refresh->end();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const Answer second = command("refreshCeilings", Json(JsonObject{}));
  EXPECT_EQ(second.body.find("code")->asString(), "refreshRunning");
  // Another request is answered during the wait, with the eight products that the stored ceilings
  // also list.
  EXPECT_EQ(view("savingsCeilings").find("products")->asArray().size(), 8u);
  // The thread uses the fixture and the server, so it must end before they are destroyed.
  first.join();
}

}  // namespace
}  // namespace calepa
