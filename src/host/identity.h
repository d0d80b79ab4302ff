#pragma once

// Who the program is, as the window, --version, --help and the desktop entry
// show it.

namespace calepa {

inline constexpr const char* kProductName = "Calepa";
inline constexpr const char* kProductVersion = "0.2.0";
inline constexpr const char* kIdentifier = "app.calepa.comptes";
inline constexpr const char* kDescription = "Gestion personnelle des comptes bancaires";

inline constexpr int kWindowWidth = 1200;
inline constexpr int kWindowHeight = 800;
inline constexpr int kWindowMinWidth = 800;
inline constexpr int kWindowMinHeight = 600;

}  // namespace calepa
