// German texts of the system's error numbers.
#include "platform/host/system_reason.h"

#include <cerrno>
#include <cstring>

namespace rumo {

namespace {

struct Reason {
    int error;
    const char* text;
};

// The errors that file operations report; the others are rare enough to keep the system's text.
constexpr Reason kReasons[] = {
    {EPERM, "Vorgang nicht zulässig"},
    {ENOENT, "Datei oder Verzeichnis nicht gefunden"},
    {EIO, "Ein-/Ausgabefehler"},
    {ENXIO, "Gerät oder Adresse nicht gefunden"},
    {EBADF, "Ungültiger Dateideskriptor"},
    {EAGAIN, "Die Ressource ist zur Zeit nicht verfügbar"},
    {ENOMEM, "Nicht genügend Hauptspeicher verfügbar"},
    {EACCES, "Zugriff verweigert"},
    {EBUSY, "Gerät oder Ressource belegt"},
    {EEXIST, "Die Datei existiert bereits"},
    {EXDEV, "Verknüpfung über Gerätegrenzen hinweg nicht möglich"},
    {ENODEV, "Gerät nicht gefunden"},
    {ENOTDIR, "Ist kein Verzeichnis"},
    {EISDIR, "Ist ein Verzeichnis"},
    {EINVAL, "Ungültiges Argument"},
    {ENFILE, "Zu viele offene Dateien im System"},
    {EMFILE, "Zu viele offene Dateien"},
    {ETXTBSY, "Programmdatei ist in Benutzung"},
    {EFBIG, "Datei zu groß"},
    {ENOSPC, "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
    {ESPIPE, "Ungültige Positionierung"},
    {EROFS, "Das Dateisystem ist nur lesbar"},
    {EMLINK, "Zu viele Verknüpfungen"},
    {ENAMETOOLONG, "Der Dateiname ist zu lang"},
    {ENOTEMPTY, "Das Verzeichnis ist nicht leer"},
    {ELOOP, "Zu viele Ebenen aus symbolischen Verknüpfungen"},
    {EDQUOT, "Der zugewiesene Plattenplatz (Quota) ist überschritten"},
    {ESTALE, "Veraltete Dateizugriffsnummer (file handle)"},
    {ETIMEDOUT, "Die Wartezeit ist abgelaufen"},
    {ECONNREFUSED, "Verbindungsaufbau abgelehnt"},
};

}  // namespace

std::string system_reason(int error) {
    for (const Reason& r : kReasons)
        if (r.error == error) return r.text;
    return "Systemfehler " + std::to_string(error) + " (" + std::strerror(error) + ")";
}

std::string system_reason(const std::error_code& error) {
    if (!error) return {};
    if (error.category() == std::generic_category() || error.category() == std::system_category())
        return system_reason(error.value());
    return error.message();
}

}  // namespace rumo
