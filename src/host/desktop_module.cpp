/*
 * Finds the window's shared module next to the running program, loads it and hands back the
 * address of its entry point. The candidates are tried in order. The first one that exists settles
 * the result, so a file that is there but cannot be loaded ends the search with its own error. A
 * missing file is merely noted for the final message.
 */
#include "host/desktop_module.h"

#include <dlfcn.h>

#include <system_error>

#ifndef CALEPA_MODULE_RELATIVE_DIR
#define CALEPA_MODULE_RELATIVE_DIR "../lib/calepa"
#endif

namespace calepa {
namespace {

constexpr const char* kModuleName = "calepa-desktop.so";
constexpr const char* kEntryName = "calepaRunDesktop";

}  // namespace

std::vector<std::filesystem::path> desktopModuleCandidates(
    const std::filesystem::path& executable) {
  const std::filesystem::path folder = executable.parent_path();
  // With the default relative folder, "/usr/bin/x" gives "/usr/bin/calepa-desktop.so", then
  // "/usr/lib/calepa/calepa-desktop.so" once the ".." is folded away.
  return {folder / kModuleName,
          (folder / CALEPA_MODULE_RELATIVE_DIR / kModuleName).lexically_normal()};
}

DesktopEntry loadDesktopModule(std::string& error) {
  std::error_code failure;
  // The kernel's link names the real executable, whatever the working directory or the name it was
  // started by.
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) {
    error = "le chemin du programme ne peut pas \u00eatre lu\u00a0: " + failure.message();
    return nullptr;
  }
  std::string searched;
  for (const std::filesystem::path& candidate : desktopModuleCandidates(executable)) {
    if (!std::filesystem::exists(candidate, failure)) {
      searched += (searched.empty() ? "" : ", ") + candidate.string();
      continue;
    }
    // Every symbol bound now: a module that does not match the executable
    // fails here, with the reason, rather than in the middle of the window.
    void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* reason = ::dlerror();
      error = candidate.string() + " ne peut pas \u00eatre charg\u00e9";
      if (reason != nullptr) error += std::string("\u00a0: ") + reason;
      return nullptr;
    }
    void* entry = ::dlsym(module, kEntryName);
    if (entry == nullptr) {
      error = candidate.string() + " n\u2019a pas de point d\u2019entr\u00e9e " + kEntryName;
      return nullptr;
    }
    return reinterpret_cast<DesktopEntry>(entry);
  }
  error = std::string(kModuleName) + " est introuvable (cherch\u00e9 ici\u00a0: " + searched + ")";
  return nullptr;
}

}  // namespace calepa
