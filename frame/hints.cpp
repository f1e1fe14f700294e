// Hint texts and their mask bits.
#include "frame/hints.h"

#include <iterator>
#include <vector>

namespace rumo {

namespace {

// Hint texts 40400 + n: text @ box flag @ first button [@ second button]. They are also the
// translation keys, so they stay exactly as written.
constexpr const char* kHints[] = {
    "Die aufgerufene Position wurde mit einer älteren Version von KV-RUMO erstellt. Die "
    "vorhandenen Eingabedaten werden automatisch aktualisiert.\nÜberprüfen Sie bitte "
    "anschließend die Eingaben auf Vollständigkeit.@1@&weiter",
    "Die Umwandlung eines räumlichen in ein ebenes System führt zu Datenverlust.\nBei Umwandlung "
    "eines ebenen in ein räumliches System, empfiehlt sich die Überprüfung der Lagerung bezüglich "
    "der zusätzlichen Freiheitsgrade.@1@&weiter@&abbrechen",
    "Wählen Sie einen Querschnitt aus der globalen Datenbank, definieren Sie einen "
    "parametrisierten Querschnitt oder geben Sie die Querschnittswerte direkt ein@1@weiter",
    "Das System wurde bereits berechnet. Um wieder in den Eingabemodus zu gelangen, löschen Sie "
    "bitte zunächst die gespeicherten Ergebnisse.@1@&weiter",
    "Die Daten wurden für eine Berechnung unter 1,35-facher Last aufbereitet.\nOrdnen Sie daher "
    "den Holzquerschnitten ggf. die entsprechenden Güteklassen nach EC 5 zu.@1@weiter",
    "Die aufgerufene Position wurde mit einer neueren Version von KV-RUMO erstellt. Dies könnte "
    "zu Problemen bei der Bearbeitung führent.\nSoll die Position trotzdem geöffnet "
    "werden?@0@&ja@&nein",
    "Soll das aktuelle Dokument unter einem anderen Namen gespeichert werden?@1@&ja@&nein",
    "Diese Eingabemöglichkeit setzt Grundkenntnisse\nin der Bedienung von KV-DRAF "
    "voraus!@1@&weiter@&abbrechen",
    "Das Ändern der Berechnungsgrundlagen erfordert möglicherweise eine andere "
    "Materialauswahl\nÜberprüfen Sie daher bitte die gewählten Materialien.@1@&weiter@&abbrechen",
    "-",
};

}  // namespace

// At most three '@' split the text, so "a@1@&ja@&nein" gives four fields. A text without '@'
// becomes the text field alone, with no box and both captions unset.
HintFields hint_fields(const std::string& resource) {
    std::vector<std::string> f;
    size_t start = 0;
    while (f.size() < 3) {
        const size_t at = resource.find('@', start);
        if (at == std::string::npos) break;
        f.push_back(resource.substr(start, at - start));
        start = at + 1;
    }
    // Whatever follows the last split is added unsplit, so f holds at least one entry and f[0]
    // exists even for an empty resource; a further '@' stays in the second caption.
    f.push_back(resource.substr(start));
    HintFields h;
    h.text = f[0];
    h.offer_box = f.size() > 1 && !f[1].empty() && f[1][0] == '1';
    if (f.size() > 2) h.first = f[2];
    if (f.size() > 3) h.second = f[3];
    return h;
}

std::string hint_resource(int n) {
    if (n < 0 || n >= static_cast<int>(std::size(kHints))) return {};
    return kHints[n];
}

// Only bits 0 to 30 carry hints, which keeps the shift in range and leaves the sign bit alone.
// Mask 5 suppresses hints 0 and 2.
bool hint_suppressed(int32_t mask, int n) {
    return n >= 0 && n < 31 && (mask >> n & 1) != 0;
}

// A second click restores the old mask: with n = 2, 0 becomes 4 and then 0 again. An n outside
// 0..30 returns the mask unchanged.
int32_t hint_mask_toggled(int32_t mask, int n) {
    if (n >= 0 && n < 31) mask ^= int32_t{1} << n;
    return mask;
}

int32_t hint_mask_after(int32_t before, int32_t now, int n, bool question, int result) {
    if (!question || result == 1 || n < 0 || n >= 31) return now;
    const int32_t bit = int32_t{1} << n;
    // Only bit n goes back to its earlier state; the other bits keep their value in `now`. With
    // before 0, now 4, n 2 and result 2, a question leaves 0, while result 1 would leave 4.
    return (now & ~bit) | (before & bit);
}

}  // namespace rumo
