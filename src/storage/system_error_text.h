#pragma once

// The system's reasons for a failed file or network operation, in French:
// the C library's own texts are English whatever the user's language.

#include <string>
#include <system_error>

namespace calepa {

// "fichier ou dossier introuvable" for ENOENT, and so on; an error without a
// French text of its own is named with its number.
std::string systemErrorText(int errorNumber);
std::string systemErrorText(const std::error_code& error);

}  // namespace calepa
