#pragma once

// The desktop mode: one GTK window holding a WebKitGTK view that loads the
// page from the calepa:// scheme, answered by the router. No network
// listener is opened.

#include <chrono>

namespace calepa {

class GtkFileDialogs;
class Router;

// Runs the window until it is closed. GTK must already be initialised.
// `started` is the instant the program started, for the "page loaded" line.
// With `automation`, a WebDriver session may take control of the window's view.
// Gives the exit code.
int runDesktop(Router& router, GtkFileDialogs& dialogs,
               std::chrono::steady_clock::time_point started, bool automation = false);

}  // namespace calepa
