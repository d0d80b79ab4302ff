/*
 * Checks the French wording given for five errno values, compared as exact strings, and the
 * numbered fallback for one more.
 */
#include "storage/system_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace calepa {
namespace {

TEST(SystemErrorText, SaysTheReasonInFrench) {
  const struct {
    int error;
    const char* text;
  } cases[] = {
      {ENOENT, "fichier ou dossier introuvable"},
      {EACCES, "permission refus\u00e9e"},
      {ENOSPC, "plus de place sur le disque"},
      {EROFS, "syst\u00e8me de fichiers en lecture seule"},
      {EISDIR, "c\u2019est un dossier, pas un fichier"},
  };
  // The errno is streamed because all rows fail at this same line.
  for (const auto& c : cases) EXPECT_EQ(systemErrorText(c.error), c.text) << c.error;
  // Built from the macro, so no errno number is hard-coded.
  EXPECT_EQ(systemErrorText(EHWPOISON), "erreur syst\u00e8me " + std::to_string(EHWPOISON))
      << "others are named with their number";
}

}  // namespace
}  // namespace calepa
