// The calepa executable: the desktop window, the browser mode, and the
// command-line verbs. The window's libraries (GTK, WebKitGTK) are loaded only
// when the window opens, from the module calepa-desktop.so (desktop.h).

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "core/clock.h"
#include "features/settings/settings.h"
#include "host/assets.h"
#include "host/ceilings_fetch.h"
#include "host/desktop.h"
#include "host/desktop_module.h"
#include "host/http_server.h"
#include "host/identity.h"
#include "host/options.h"
#include "host/page_dialogs.h"
#include "host/random.h"
#include "host/router.h"
#include "storage/storage.h"
#include "storage/system_error_text.h"

namespace calepa {
namespace {

int fail(const std::string& message) {
  std::cerr << "calepa : " << message << "\n";
  return 1;
}

// A relative --data-dir is the caller's: it is taken from the folder the
// program was started in.
std::filesystem::path dataDirectory(const Options& options) {
  return options.dataDirectory
             ? std::filesystem::absolute(*options.dataDirectory).lexically_normal()
             : defaultDataDirectory();
}

// Opens the file named on the command line as the settings screen's "Ouvrir"
// does, without its dialog: the user chose the file in the file manager. A
// file that is not a document or cannot be read changes nothing and leaves
// the settings screen's notice, as after the dialog.
// A document kept by the program alone (no file linked) that holds records is
// not replaced without the confirmation the settings screen asks for: the
// file is then left for "Ouvrir", and nothing is lost.
void openGivenFile(const Options& options, AppStore& store) {
  if (!options.file) return;
  const std::string path = std::filesystem::absolute(*options.file).lexically_normal().string();
  if (store.readOnly()) {
    std::cerr << "calepa : " << path
              << " n’a pas été ouvert : un autre Calepa écrit ce dossier de données.\n";
    return;
  }
  if (!store.linkedToFile() && documentHasContent(*store.data())) {
    std::cerr << "calepa: " << path
              << " n\u2019a pas \u00e9t\u00e9 ouvert\u00a0: il remplacerait le document que "
                 "Calepa conserve\u00a0; ouvrez-le depuis l\u2019\u00e9cran Param\u00e8tres "
                 "(Ouvrir).\n";
    // The window says so too, where the user looks: the accounts screen and
    // the settings' file card.
    store.noteGivenFileNotOpened(path);
    return;
  }
  if (store.openFile(path) == FileCommandOutcome::Failed) {
    std::cerr << "calepa: " << path << " n\u2019a pas pu \u00eatre ouvert.\n";
  }
}

std::string localStoreFailure(const Options& options, const std::string& reason) {
  return "les donn\u00e9es locales ne peuvent pas \u00eatre ouvertes dans " +
         dataDirectory(options).string() + "\u00a0: " + reason;
}

bool testHarness() {
  const char* allowed = std::getenv("CALEPA_TEST_AUTOMATION");
  return allowed != nullptr && std::string_view(allowed) == "1";
}

// A test harness may point the ceilings' refresh at a local server with a
// certificate authority of its own (CALEPA_TEST_CEILINGS_SERVER=127.0.0.1:PORT
// and CALEPA_TEST_CEILINGS_CA=FILE); the address and every check stay. An
// ordinary start refuses these variables rather than trust another authority.
std::optional<CeilingsTestServer> ceilingsTestServer(std::string& error) {
  const char* server = std::getenv("CALEPA_TEST_CEILINGS_SERVER");
  const char* authority = std::getenv("CALEPA_TEST_CEILINGS_CA");
  if (server == nullptr && authority == nullptr) return std::nullopt;
  if (!testHarness()) {
    error =
        "CALEPA_TEST_CEILINGS_SERVER et CALEPA_TEST_CEILINGS_CA sont r\u00e9serv\u00e9es aux tests";
    return std::nullopt;
  }
  if (server == nullptr || authority == nullptr) {
    error = "CALEPA_TEST_CEILINGS_SERVER et CALEPA_TEST_CEILINGS_CA vont ensemble";
    return std::nullopt;
  }
  return CeilingsTestServer{server, authority};
}

bool displayNamed() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// A second program on a data folder says at once why it changes nothing.
void sayWhenReadOnly(const Options& options, const Storage& storage) {
  if (!storage.readOnly()) return;
  std::cerr << "calepa : un autre Calepa écrit déjà le dossier de données "
            << dataDirectory(options).string()
            << " ; celui-ci l’affiche en lecture seule et n’accepte aucune modification.\n";
}

// Opens the window when the desktop module loads and GTK reaches the display;
// otherwise sets `noWindow` (the reason is reported) and opens nothing.
int runWindow(const Options& options, std::chrono::steady_clock::time_point started,
              CeilingsRefresh& ceilings, int& argc, char**& argv, bool& noWindow) {
  std::string error;
  DesktopEntry runDesktopModule = loadDesktopModule(error);
  if (runDesktopModule == nullptr) {
    std::cerr << "calepa: la fen\u00eatre ne peut pas \u00eatre ouverte\u00a0: " << error << "\n";
    noWindow = true;
    return 0;
  }
  SystemClock clock;
  std::unique_ptr<Storage> storage;
  std::optional<Router> router;
  WindowStart start{&argc, &argv, started, options.automation, {}, {}, {}};
  // The web view's own data stays with the rest when the data folder is given.
  if (options.dataDirectory) start.webDataDirectory = (dataDirectory(options) / "webkit").string();
  start.openRouter = [&](FileDialogs& dialogs) -> Router* {
    auto opened = Storage::open(dataDirectory(options), dialogs, clock);
    if (!opened) {
      fail(localStoreFailure(options, opened.error()));
      return nullptr;
    }
    storage = std::move(opened.value());
    sayWhenReadOnly(options, *storage);
    openGivenFile(options, storage->appStore());
    router.emplace(
        hostRoutes(),
        RouteContext{storage->appStore(), storage->localStore(), clock, &ceilings, &dialogs},
        nullptr, embeddedAssets(), RouterOptions{Transport::Desktop, "", ""});
    return &*router;
  };
  start.closeRouter = [&] {
    storage->appStore().flush();
    router.reset();
    storage.reset();
  };
  const int code = runDesktopModule(start);
  if (code == kNoDisplay) {
    std::cerr << "calepa: l\u2019\u00e9cran graphique ne peut pas \u00eatre ouvert.\n";
    noWindow = true;
    return 0;
  }
  return code;
}

int runBrowser(const Options& options, CeilingsRefresh& ceilings) {
  // The signals that end the browser mode are taken by sigwait below; every
  // thread started from here on inherits the block.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  PageDialogs dialogs([] { return randomHex(16); });
  SystemClock clock;
  auto storage = Storage::open(dataDirectory(options), dialogs, clock);
  if (!storage) return fail(localStoreFailure(options, storage.error()));
  sayWhenReadOnly(options, *storage.value());
  openGivenFile(options, storage.value()->appStore());

  std::atomic<Router*> ready{nullptr};
  std::unique_ptr<HttpServer> server;
  try {
    server = std::make_unique<HttpServer>(options.port, [&ready](const HttpRequest& request) {
      Router* router = ready.load();
      if (router == nullptr) return errorResponse(503, "starting", "starting");
      return router->handle(request);
    });
  } catch (const std::system_error& error) {
    return fail("le mode navigateur ne peut pas \u00e9couter sur 127.0.0.1:" +
                std::to_string(options.port) + "\u00a0: " + systemErrorText(error.code()));
  }
  const std::string token = randomHex(32);
  const std::string host = "127.0.0.1:" + std::to_string(server->port());
  Router router(hostRoutes(),
                RouteContext{storage.value()->appStore(), storage.value()->localStore(), clock,
                             &ceilings, &dialogs},
                &dialogs, embeddedAssets(), RouterOptions{Transport::Browser, token, host});
  ready = &router;

  std::printf("http://%s/#token=%s\n", host.c_str(), token.c_str());
  std::fflush(stdout);

  int signal = 0;
  sigwait(&signals, &signal);
  dialogs.close();
  server->stop();
  storage.value()->appStore().flush();
  return 0;
}

int run(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  std::string error;
  std::optional<Options> options =
      parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (options && options->file && !std::filesystem::exists(*options->file)) {
    // A word that names no file is more likely a mistyped verb than a document.
    error = "ni fichier ni commande de ce nom\u00a0: " + *options->file;
    options.reset();
  }
  if (options && options->automation && !testHarness()) {
    error = "--automation est r\u00e9serv\u00e9e aux tests";
    options.reset();
  }
  std::optional<CeilingsTestServer> ceilingsServer;
  if (options) {
    ceilingsServer = ceilingsTestServer(error);
    if (!error.empty()) options.reset();
  }
  if (!options) {
    std::cerr << "calepa : " << error << "\n\n" << helpText();
    return 2;
  }
  switch (options->action) {
    case Options::Action::Version:
      std::cout << versionText();
      return 0;
    case Options::Action::Help:
      std::cout << helpText();
      return 0;
    case Options::Action::Check:
    case Options::Action::Normalise:
    case Options::Action::Statement: {
      std::vector<std::string_view> words(argv + 1, argv + argc);
      return runCommandLine(words, std::cout, std::cerr);
    }
    case Options::Action::Run:
      break;
  }
  CeilingsRefresh ceilings(CeilingsFetchLimits{}, std::move(ceilingsServer));
  if (!options->serve) {
    if (displayNamed()) {
      bool noWindow = false;
      const int code = runWindow(*options, started, ceilings, argc, argv, noWindow);
      if (!noWindow) return code;
      std::cerr << "calepa: d\u00e9marrage en mode navigateur.\n";
    } else {
      std::cerr << "calepa: pas d\u2019\u00e9cran graphique\u00a0; d\u00e9marrage en mode "
                   "navigateur.\n";
    }
  }
  return runBrowser(*options, ceilings);
}

}  // namespace
}  // namespace calepa

int main(int argc, char** argv) {
  try {
    return calepa::run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "calepa: le d\u00e9marrage a \u00e9chou\u00e9\u00a0: " << error.what() << "\n";
  } catch (...) {
    std::cerr << "calepa: le d\u00e9marrage a \u00e9chou\u00e9\n";
  }
  return 1;
}
