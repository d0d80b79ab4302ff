#pragma once

// Finds and loads the desktop window's module, calepa-desktop.so, only when
// the window is to be opened: the executable itself never links GTK or
// WebKitGTK. The module sits beside the executable in the build tree, and in
// the library folder of the installation (found from the executable's own
// place, so that an installation can be moved as a whole).

#include <filesystem>
#include <string>
#include <vector>

namespace calepa {

struct WindowStart;

using DesktopEntry = int (*)(WindowStart&);

// Where the module is looked for, first to last, for the executable at `executable`.
std::vector<std::filesystem::path> desktopModuleCandidates(const std::filesystem::path& executable);

// Loads the module (once; it is never unloaded) and gives its entry point,
// or nullptr with the reason in `error`.
DesktopEntry loadDesktopModule(std::string& error);

}  // namespace calepa
