#pragma once

// The desktop mode: one GTK window holding a WebKitGTK view that loads the
// page from the calepa:// scheme, answered by the router. No network
// listener is opened.
//
// The window and what only it uses (desktop.cpp, gtk_dialogs.cpp, GTK and
// WebKitGTK) are built as a module of their own, calepa-desktop.so, that the
// executable loads only when it opens the window (desktop_module.h): the
// command-line verbs and the browser mode never load the desktop libraries.
// The module takes the rest of the program (router, storage) from the
// executable, which exports its symbols.

#include <chrono>
#include <functional>
#include <string>

namespace calepa {

class FileDialogs;
class Router;

struct WindowStart {
  int* argc;
  char*** argv;
  // The instant the program started, for the "page loaded" line.
  std::chrono::steady_clock::time_point started;
  // Lets a WebDriver session take control of the window's view.
  bool automation = false;
  // Where the web view keeps its own data and cache (under the data folder
  // given with --data-dir); empty for the user's usual data and cache homes.
  std::string webDataDirectory;
  // Opens the store with the window's dialogs and gives the router that
  // answers the page; nullptr when the store cannot be opened (the reason is
  // already reported). Called once the window and its web process are
  // starting, so that both go on together.
  std::function<Router*(FileDialogs& dialogs)> openRouter;
  // Called once the window is closed and no request is running any more:
  // the last save, then the store is closed before the dialogs go.
  std::function<void()> closeRouter;
};

// Given by runDesktop when GTK cannot open the display.
inline constexpr int kNoDisplay = -1;

// Runs the window until it is closed. Gives the exit code, or kNoDisplay
// (before anything was opened) when there is no display to draw on.
int runDesktop(WindowStart& start);

}  // namespace calepa

// The module's one entry point, looked up by name by the executable.
extern "C" int calepaRunDesktop(calepa::WindowStart& start);
