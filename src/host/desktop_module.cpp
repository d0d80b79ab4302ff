/*
 * Finds a shared module on disk, loads it at run time and hands back the address of its entry
 * function. loadDesktopModule reads the executable's real path, tries the candidates in order and
 * settles on the first one that exists.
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
  // For /opt/app/bin/prog the folder is /opt/app/bin, and with the default directory the second
  // candidate normalises to /opt/app/lib/calepa/calepa-desktop.so.
  const std::filesystem::path folder = executable.parent_path();
  return {folder / kModuleName,
          (folder / CALEPA_MODULE_RELATIVE_DIR / kModuleName).lexically_normal()};
}

DesktopEntry loadDesktopModule(std::string& error) {
  std::error_code failure;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) {
    error = "the program's own path cannot be read: " + failure.message();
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
    // A candidate that exists but fails to load ends the search; the next one is not tried.
    if (module == nullptr) {
      const char* reason = ::dlerror();
      error = reason != nullptr ? reason : candidate.string() + " cannot be loaded";
      return nullptr;
    }
    void* entry = ::dlsym(module, kEntryName);
    if (entry == nullptr) {
      error = candidate.string() + " has no " + kEntryName;
      return nullptr;
    }
    // The cast is unchecked, so the exported function must match DesktopEntry exactly.
    return reinterpret_cast<DesktopEntry>(entry);
  }
  error = std::string(kModuleName) + " was not found (looked for " + searched + ")";
  return nullptr;
}

}  // namespace calepa
