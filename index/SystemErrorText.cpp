/*
 * Translates an error code into German through a fixed switch on errno numbers, and falls back to
 * the code's own message for whatever the switch does not list. The error's category is tested
 * first, since a number has its errno meaning only within certain categories.
 */
#include "index/SystemErrorText.h"

#include <cerrno>

namespace {

// Null means there is no German wording. The texts are string literals, so the returned pointer
// stays valid for the whole run.
const char* germanText(int error) {
    switch (error) {
        case EACCES:
            return "Keine Berechtigung";
        case EPERM:
            return "Die Operation ist nicht erlaubt";
        case ENOENT:
            return "Datei oder Verzeichnis nicht gefunden";
        case EISDIR:
            return "Ist ein Verzeichnis";
        case ENOTDIR:
            return "Ist kein Verzeichnis";
        case EROFS:
            return "Das Dateisystem ist nur lesbar";
        case ENOSPC:
            return "Auf dem Gerät ist kein Speicherplatz mehr verfügbar";
        case EDQUOT:
            return "Der zugewiesene Plattenplatz (Quota) ist überschritten";
        case EFBIG:
            return "Die Datei ist zu groß";
        case EIO:
            return "Eingabe-/Ausgabefehler";
        case ENAMETOOLONG:
            return "Der Dateiname ist zu lang";
        case ELOOP:
            return "Zu viele Ebenen aus symbolischen Links";
        case EMFILE:
            return "Zu viele offene Dateien";
        case ENFILE:
            return "Zu viele offene Dateien im System";
        case ENOMEM:
            return "Nicht genügend Hauptspeicher verfügbar";
        case ENXIO:
            return "Kein passendes Gerät bzw. keine passende Adresse gefunden";
        case ENODEV:
            return "Kein passendes Gerät gefunden";
        case EBUSY:
            return "Das Gerät oder die Ressource ist belegt";
        case ETXTBSY:
            return "Das Programm kann nicht ausgeführt oder verändert werden";
        // On Linux EWOULDBLOCK is the same number, so it is covered here, and a case of its own
        // would not compile there.
        case EAGAIN:
            return "Die Ressource ist zur Zeit nicht verfügbar";
        case ESTALE:
            return "Veraltete Dateizugriffsnummer";
        case EINVAL:
            return "Das Argument ist ungültig";
        default:
            return nullptr;
    }
}

}  // namespace

std::string systemErrorText(const std::error_code& error) {
    // Another category may use the same numbers for other things: without this test its value 1
    // would read as EPERM on Linux.
    const bool isErrno =
        error.category() == std::generic_category() || error.category() == std::system_category();
    // A foreign category and an unlisted number both leave text null and so reach message().
    if (const char* text = isErrno ? germanText(error.value()) : nullptr) {
        return text;
    }
    return error.message();
}
