/*
 * Turns error numbers into short French phrases through one switch, which the error_code overload
 * reuses when the code's category numbers its errors as errno does. The phrases start in lower
 * case and have no final full stop, so they can follow a path or a colon in a longer message.
 */
#include "storage/system_error_text.h"

#include <cerrno>

namespace calepa {

std::string systemErrorText(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
      return "fichier ou dossier introuvable";
    case EACCES:
    case EPERM:
      return "permission refus\u00e9e";
    case EISDIR:
      return "c\u2019est un dossier, pas un fichier";
    case ENOTDIR:
      return "un \u00e9l\u00e9ment du chemin n\u2019est pas un dossier";
    case ENOSPC:
      return "plus de place sur le disque";
    case EDQUOT:
      return "quota de disque d\u00e9pass\u00e9";
    case EFBIG:
      return "fichier trop grand";
    case EROFS:
      return "syst\u00e8me de fichiers en lecture seule";
    case EEXIST:
      return "le fichier existe d\u00e9j\u00e0";
    case EMFILE:
    case ENFILE:
      return "trop de fichiers ouverts";
    case EIO:
      return "erreur d\u2019entr\u00e9e-sortie";
    case ENAMETOOLONG:
      return "nom de fichier trop long";
    case ELOOP:
      return "trop de liens symboliques";
    case ENOMEM:
      return "m\u00e9moire insuffisante";
    case EBUSY:
      return "ressource occup\u00e9e";
    case EADDRINUSE:
      return "adresse d\u00e9j\u00e0 utilis\u00e9e";
    case EADDRNOTAVAIL:
      return "adresse indisponible";
    case EINVAL:
      return "argument invalide";
    default:
      // A number without a phrase stays identifiable: 9999 gives "erreur système 9999".
      return "erreur syst\u00e8me " + std::to_string(errorNumber);
  }
}

std::string systemErrorText(const std::error_code& error) {
  // Values are comparable with errno only in these two categories. The iostream category also has
  // an error 1, which the switch would take for EPERM, so other categories keep their own message.
  if (error.category() == std::generic_category() || error.category() == std::system_category()) {
    return systemErrorText(error.value());
  }
  return error.message();
}

}  // namespace calepa
