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

namespace calepa {
namespace {

int fail(const std::string& message) {
  std::cerr << "calepa : " << message << "\n";
  return 1;
}

std::filesystem::path dataDirectory(const Options& options) {
  return options.dataDirectory ? std::filesystem::path(*options.dataDirectory)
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
    std::cerr << "calepa : " << path
              << " n’a pas été ouvert : il remplacerait le document gardé par Calepa ; ouvrez-le "
                 "depuis l’écran des réglages (« Ouvrir »).\n";
    // The window says so too, where the user looks: the accounts screen and
    // the settings' file card.
    store.noteGivenFileNotOpened(path);
    return;
  }
  if (store.openFile(path) == FileCommandOutcome::Failed) {
    std::cerr << "calepa : " << path << " n’a pas pu être ouvert.\n";
  }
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
    error = "CALEPA_TEST_CEILINGS_SERVER and CALEPA_TEST_CEILINGS_CA are for test harnesses only";
    return std::nullopt;
  }
  if (server == nullptr || authority == nullptr) {
    error = "CALEPA_TEST_CEILINGS_SERVER and CALEPA_TEST_CEILINGS_CA go together";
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
    std::cerr << "calepa : la fenêtre ne peut pas s’ouvrir : " << error << "\n";
    noWindow = true;
    return 0;
  }
  SystemClock clock;
  std::unique_ptr<Storage> storage;
  std::optional<Router> router;
  WindowStart start{&argc, &argv, started, options.automation, {}, {}};
  start.openRouter = [&](FileDialogs& dialogs) -> Router* {
    auto opened = Storage::open(dataDirectory(options), dialogs, clock);
    if (!opened) {
      fail("le stockage local ne peut pas être ouvert : " + opened.error());
      return nullptr;
    }
    storage = std::move(opened.value());
    sayWhenReadOnly(options, *storage);
    openGivenFile(options, storage->appStore());
    router.emplace(hostRoutes(),
                   RouteContext{storage->appStore(), storage->localStore(), clock, &ceilings},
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
    std::cerr << "calepa : l’écran ne peut pas être ouvert.\n";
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
  if (!storage) return fail("le stockage local ne peut pas être ouvert : " + storage.error());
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
  } catch (const std::exception& error) {
    return fail(error.what());
  }
  const std::string token = randomHex(32);
  const std::string host = "127.0.0.1:" + std::to_string(server->port());
  Router router(
      hostRoutes(),
      RouteContext{storage.value()->appStore(), storage.value()->localStore(), clock, &ceilings},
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
    error = "ni fichier ni commande de ce nom : " + *options->file;
    options.reset();
  }
  if (options && options->automation && !testHarness()) {
    error = "--automation est réservé aux tests";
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
    case Options::Action::Normalise: {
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
      std::cerr << "calepa : démarrage en mode navigateur.\n";
    } else {
      std::cerr << "calepa : aucun écran disponible ; démarrage en mode navigateur.\n";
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
    std::cerr << "calepa : le démarrage a échoué : " << error.what() << "\n";
  } catch (...) {
    std::cerr << "calepa : le démarrage a échoué\n";
  }
  return 1;
}
