/*
 * Turns a message number into German text with its argument filled in, and can show the result in
 * an error box. DrawString takes the raw text from a switch, copies it and replaces each
 * placeholder; DrawError passes that text on to show_box. The functions here keep no state, so the
 * order of calls does not matter.
 */
#include "drawing/draw_messages.h"

#include "platform/host/sinks.h"

namespace rumo {

namespace {

// Returns string literals, so the pointer stays valid for the whole run; null marks an unknown id.
// Because id is a plain int, the compiler does not report a DrawMessageId enumerator that has no
// case here: a new id needs its own case, or it comes out as empty text.
const char* raw_string(int id) {
    switch (id) {
        case MSG_NO_MEMORY_VIEW:
            return "Nicht genügend Speicherplatz um neue Ansicht anzulegen!";
        case MSG_NO_MEMORY_MEMBER:
            return "Nicht genügend Speicherplatz um neuen Stab anzulegen!";
        case MSG_NO_MEMORY_CHAIN:
            return "Nicht genügend Speicherplatz um Maßkette zu berechnen!";
        case MSG_MODEL_OPEN:
            return "Fehler beim Öffnen der RUMO-Datenbank!";
        case MSG_MODEL_READ:
            return "Fehler beim Lesen der RUMO-Datenbank!";
        case MSG_DWO_OPEN:
            return "Fehler beim Öffnen der RUMO/ZE-Datei\n\" %1\".";
        case MSG_DWO_TYPE:
            return "Falscher Dateityp von \"%1\"!\nDie Datei enthält keine RUMO/ZE-Daten.";
        case MSG_DWO_VERSION:
            return "Die Datei kann nicht mit dieser Programmversion bearbeitet werden!";
        // The argument is the file's own name, used bare and with ".bak" appended: "a.dwo" also
        // yields "a.dwo.bak".
        case MSG_DWO_INCOMPLETE:
            return "Die Datei \"%1\" ist unvollständig: sie wurde gelesen, soweit sie reicht.\n"
                   "Vor dem nächsten Speichern wird gefragt; die alte Datei bleibt dann als "
                   "\"%1.bak\" erhalten.";
        case MSG_DWO_REPLACE_UNREAD:
            return "Die Datei \"%1\" konnte nicht vollständig gelesen werden.\n"
                   "Soll sie überschrieben werden?\n"
                   "(Die alte Datei bleibt als \"%1.bak\" erhalten.)";
        // Nothing is appended here, so the argument must already be the name of the backup copy.
        case MSG_DWO_BACKUP:
            return "Die Sicherungskopie \"%1\" kann nicht angelegt werden.\n"
                   "Die Zeichnungsdatei wurde nicht überschrieben.";
        case MSG_DWO_UNREAD_DRAWING:
            return "Die Zeichnung beginnt mit der Grundansicht.";
        case MSG_DWO_UNREAD_KEPT:
            return "Die Zeichnung beginnt mit der Grundansicht. Vor dem nächsten Speichern wird "
                   "gefragt; die alte Datei bleibt dann als \"%1.bak\" erhalten.";
        case MSG_DWO_NOT_PLAIN_DRAWING:
            return "Die Zeichnung beginnt mit der Grundansicht; an diese Stelle wird sie nicht "
                   "gespeichert.";
        case MSG_DWO_UNREAD_SETTINGS:
            return "Die Einstellungen bleiben, wie sie sind.";
        case MSG_DIM_STYLES_UNREAD:
            return "Die Bemaßungstypen \"%1\" können nicht gelesen werden:";
        case MSG_HATCHES_UNREAD:
            return "Die Schraffurmuster \"%1\" können nicht gelesen werden:";
        case MSG_WINDOW_SETTINGS_UNREAD:
            return "Die Fenstereinstellungen \"%1\" können nicht gelesen werden:";
        // Here the argument stands unquoted between two line breaks, so it can be a report of
        // several lines.
        case MSG_OUTPUT_INCOMPLETE:
            return "Die Ausgabe wurde nicht abgeschlossen:\n%1\nDas Programm bleibt geöffnet.";
        case MSG_OUTPUT_DWO:
            return "Die Zeichnungsdatei \"%1\" wurde nicht gespeichert.";
        case MSG_OUTPUT_BEGIN:
            return "Die Ausgabe in das CAD konnte nicht beginnen.";
        case MSG_OUTPUT_EXPORT:
            return "Die Ansichten wurden nicht vollständig in das CAD geschrieben.";
        case MSG_OUTPUT_FLUSH:
            return "Das CAD hat die Zeichenbefehle nicht ausgeführt.";
        case MSG_OUTPUT_SAVE:
            return "Die CAD-Zeichnung \"%1\" wurde nicht gespeichert.";
        case MSG_OUTPUT_CAD_DONE:
            return "Die Übersichtszeichnung wurde in \"%1\" ausgegeben.";
        case MSG_OUTPUT_DWO_KEPT:
            return "Die Zeichnungsdatei \"%1\" wurde wie gewünscht nicht überschrieben; die "
                   "Anordnung der Ansichten ist darin nicht gespeichert.";
        case MSG_OUTPUT_SAVE_WHY:
            return "Die CAD-Zeichnung \"%1\" wurde nicht gespeichert:";
        case MSG_SAVE_CHANGES:
            return "Änderungen in \"%1\" speichern?";
        case STR_UNDO_CHANGE:
            return "Ansicht/Ändern";
        case STR_UNDO_DELETE:
            return "Ansicht/Löschen";
        case STR_UNDO_NEW:
            return "Ansicht/Neu";
        default:
            return nullptr;
    }
}

}  // namespace

std::string DrawString(int id, std::string_view arg) {
    const char* raw = raw_string(id);
    // Building a std::string from a null pointer is undefined, so an unknown id leaves before
    // that.
    if (raw == nullptr) return {};
    std::string text = raw;
    // The search goes on behind the inserted text, so an argument that itself holds "%1" is kept
    // as it is and cannot make the loop endless. In MSG_DWO_INCOMPLETE the first placeholder is at
    // 11; with "a%1" put in, the next search starts at 14. An empty argument just removes the
    // placeholder.
    for (size_t at = text.find("%1"); at != std::string::npos;
         at = text.find("%1", at + arg.size()))
        text.replace(at, 2, arg);
    return text;
}

// An unknown id still opens the box, with an empty text.
void DrawError(int id, std::string_view arg) {
    show_box(BoxKind::error, "KV-RUMO/ZE", DrawString(id, arg));
}

}  // namespace rumo
