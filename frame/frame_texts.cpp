// Numbered texts of the frame and their translation.
#include "frame/frame_texts.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/translate/translate.h"

namespace rumo {

namespace {

constexpr std::pair<int, const char*> kTexts[] = {
    {40020, "Eingabe beenden und KV-RUMO schließen"},
    {40021, "Ansichten, Details, Beleuchtung und Schnitte einstellen"},
    {40025, "Versionsbeschreibung anzeigen"},
    {40026, "Alle Hinweise und Warnungen wieder aktivieren"},
    {40027, "Diese Aktion kann rückgängig\ngemacht werden"},
    {40030, "Toolbox: Objekte gruppenweise bearbeiten"},
    {40031, "Objektdialog: System und Belastung grafisch interaktiv eingeben"},
    {40032, "Berechnung durchführen und Ergebnisdokument ertellen"},
    {40034, "Übersichtszeichnung erstellen mit KV-RUMO/ZE"},
    {40035, "Eingabedaten überprüfen"},
    {40036, "Nachweis der Stahlbauverbindungen mit KV-PLOX"},
    {40038, "Einstellungen: System und Nachweis-, bzw. Bemessungsvorschrift wählen"},
    {40039, "Nachweis der Holzbauverbindungen mit KV-ZARN"},
    {40040, "Alle Ergebnisse löschen und Eingabe freigeben"},
    {40041, "Ebenen Einfeldrahmen erzeugen"},
    {40042, "Einschiffige Halle in 3D erzeugen"},
    {40043, "Wendeltreppen erzeugen"},
    {40044, "Trag- und Abfangjoche der QBN erzeugen"},
    {40045, "Eingabe und Optimierung von Fachwerkträgern mit KV-VELM"},
    {40046, "Eingabe und Optimierung eingeschossiger Gebäude mit KV-OSTR"},
    {40047, "Eingabe und Optimierung mehrgeschossiger Gebäude mit KV-MERU"},
    {40048, "Tabellendialog: System und Belastung tabellarisch eingeben"},
    {40049, "Systemdaten aus Zeichungsdatei importieren"},
    {40053, "Öffnet eine vorhandene oder erstellt eine neue Position"},
    {40054, "Speichert die aktuelle Position"},
    {40055, "Speichert die aktuelle Position unter einem anderen Namen"},
    {40056, "Speichert die aktuelle Position als Vorbelegung"},
    {40057, "Bearbeitungsstand sichern"},
    {40058, "Gesicherten Bearbeitungsstand\nwiederherstellen"},
    {40060, "Listet Hilfethemen zu Programmablauf und Organisation auf"},
    {40062, "aktuelle Grafik als Bitmap speichern"},
    {40063, "aktuelle Grafik im Hochformat drucken"},
    {40064, "aktuelle Grafik im Querformat drucken"},
    {40065, "aktuelle Grafik um 90° gedreht in Dokument einbinden"},
    {40066, "aktuelle Grafik in Dokument einbinden"},
    {40073, "Isometrische Ansicht setzen"},
    {40074, "Perspektivische Ansicht setzen"},
    {40077, "Gruppen anzeigen/wechseln"},
    {40079, "aktuelle Ansicht sichern"},
    {40081, "alles auswählen"},
    {40082, "nichts auswählen"},
    {40083, "Auswahl umkehren"},
    {40084, "zur Gruppe hinzufügen"},
    {40085, "aus Gruppe entfernen"},
    {40086, "aktuelle Ebene auf yz-Ebene setzen"},
    {40087, "aktuelle Ebene auf zx-Ebene setzen"},
    {40088, "aktuelle Ebene auf xy-Ebene setzen"},
    {40089, "aktuelle Ebene über 3 Knoten setzen"},
    {40090, "Lage der Schnittebenen einstellen"},
    {40091, "Abstand der Schnittebenen einstellen"},
    {40114, "Blickwinkel einstellen (0°=Isometrie, 90°=Froschperspektive)"},
    {40115, "Geschwindigkeit einstellen"},
    {40116, "Einstellungen wiederherstellen"},
    {40117, "Einstellungen sichern"},
    {40118, "Einstellungen zurücksetzen"},
    {40119, "Rotanteil"},
    {40120, "Grünanteil"},
    {40121, "Blauanteil"},
    {40123, "links - rechts"},
    {40124, "oben - unten"},
    {40125, "hinten - vorne"},
    {40137, "Gruppenzuordnung über Stabbezeichnung"},
    {40138, "Blickrichtung in -X"},
    {40139, "Größe einstellen"},
    {40140, "Schriftgröße einstellen"},
    {40141, "Liniendicke einstellen"},
    {40143, "Gruppenzuordnung über Schnittebenen"},
    {40144, "Transparenz einstellen"},
    {40146, "markierte KV-PLOX Positionen löschen"},
    {40147, "KV-PLOX Positionen gemäß Auswahl der\nNachweise erstellen bzw. aktualisieren"},
    {40161, "Blickrichtung in +X"},
    {40162, "Blickrichtung in -Y"},
    {40163, "Blickrichtung in +Y"},
    {40165, "Bewegungen durch Ausblenden von Details beschleunigen"},
    {40194, "Gruppenzuordnung per Maus"},
    {40195, "Gruppenzuordnung nach Eigenschaften"},
    {40199, "Blickrichtung in -Z"},
    {40214, "Blickrichtung in +Z"},
    {40217, "Bild zentrieren"},
    {40223, "Auswahl zu den Nachweisen hinzufügen"},
    {40224, "ausgewählte Nachweise löschen"},
    {40248, "Momente und Verdrehungen vektoriell darstellen"},
    {40259, "Faktor entfernen"},
    {40260, "Faktor zuweisen"},
    {40266, "Mit Nachweis bzw. Bemessung"},
    {40277, "aktuelle Grafik im Hochformat drucken"},
    {40278, "aktuelle Grafik im Querformat drucken"},
    {40279, "aktuelle Grafik in Ergebnisdokument einbinden"},
    {40280, "aktuelle Grafik um 90° gedreht in Ergebnisdokument einbinden"},
    {40281, "aktuelle Grafik als Bitmap-Datei speichern"},
    {40287, "Bezeichnung eingeben oder ändern"},
    {40288, "Ansicht über 3 Knoten definieren"},
    {40330, "Daten aus einer vorhandenen Position übernehmen"},
    {40332, "Nachweis des Biegedrillknickens mit KV-QUIL/S3"},
    {40333, "Setzt die Position der Dialogfenster zurück"},
    {40334, "Modelldaten an CAD übergeben"},
    {40335, "Einen geraden Treppenlauf erzeugen"},
    {40336, "Lärmschutzwände erzeugen"},
    {40337, "Eingabedaten aus Excel-Dateien einlesen"},
};

}  // namespace

std::string frame_translate(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo", text);
}

std::string frame_string(int id) {
    const auto* end = std::end(kTexts);
    const auto* it =
        std::find_if(std::begin(kTexts), end, [id](const auto& e) { return e.first == id; });
    return it == end ? std::string() : std::string(it->second);
}

std::string frame_ready_text() {
    return frame_translate("Drücken Sie F1, um Hilfe zu erhalten");
}

}  // namespace rumo
