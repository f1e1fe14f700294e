// Menu 104.
#include "apps/rumo/menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "frame/frame_texts.h"

namespace rumo {

namespace {

// A popup starts with kind 'P' and ends with 'E'; 'S' is a separator, 'I' an item.
struct Entry {
    char kind;
    // 0 for everything but an item; as action data, 0 means no command.
    int id;
    // The German text is what frame_translate is given; an & marks the access key. It is null for
    // 'E' and 'S', whose branches never read it.
    const char* text;
};

// The order here is the order on screen. Each 'P' needs its 'E', and items and separators must lie
// inside a popup, because the builder uses open.back() without a check. The ids must be unique,
// since find_command looks items up by them. An id without an entry in the command table shows up
// greyed.
constexpr Entry kMenu[] = {
    {'P', 0, "&Position"},
    {'I', 40053, "Öffnen... / Neu..."},
    {'I', 40054, "Speichern"},
    {'I', 40055, "Speichern unter..."},
    {'I', 40056, "Speichern als Vorbelegung"},
    {'I', 40020, "Beenden"},
    {'E', 0, nullptr},
    {'P', 0, "&Eingabe"},
    {'I', 40038, "Einstellungen..."},
    {'I', 40031, "Objektdialog..."},
    {'I', 40030, "Toolbox..."},
    {'I', 40048, "Tabellendialog..."},
    {'P', 0, "Generieren"},
    {'I', 40041, "ER Einfeldrahmen ..."},
    {'I', 40042, "3D Einschiffige Halle ..."},
    {'I', 40043, "3D Wendeltreppe ..."},
    {'I', 40335, "3D Treppenlauf ..."},
    {'I', 40336, "3D Lärmschutzwände..."},
    {'I', 40044, "3D QBN Jochträger..."},
    {'E', 0, nullptr},
    {'P', 0, "Importieren"},
    {'I', 40049, "aus KV-DRAF (DWG)"},
    {'I', 40330, "aus KV-RUMO, KV-RUMO-Classic"},
    {'I', 40045, "aus KV-VELM"},
    {'I', 40046, "aus KV-OSTR"},
    {'I', 40047, "aus KV-MERU"},
    {'I', 40337, "aus MS-Excel (CSV)"},
    {'E', 0, nullptr},
    {'S', 0, nullptr},
    {'I', 40040, "Ergebnisse löschen"},
    {'I', 40035, "Plausibilitätskontrolle"},
    {'E', 0, nullptr},
    {'P', 0, "&Ausgabe"},
    {'I', 40032, "Berechnung und Ausgabe ..."},
    {'I', 40334, "CAD-Schnittstelle..."},
    {'I', 40034, "Übersichts&zeichnung ..."},
    {'I', 40036, "Stahlbauverbindungen ..."},
    {'I', 40039, "Holzbauverbindungen ..."},
    {'I', 40332, "Biegedrillknicken ..."},
    {'E', 0, nullptr},
    {'P', 0, "&Anzeige"},
    {'I', 40333, "Dialogfenster zurücksetzen"},
    {'I', 40021, "Anzeigeparameter einstellen..."},
    {'S', 0, nullptr},
    {'I', 40062, "Speichern als Bitmap (Strg+B)"},
    {'I', 40063, "Drucken, Hochformat (Strg+P)"},
    {'I', 40064, "Drucken, Querformat (Alt+P)"},
    {'I', 40066, "Einbinden, normal (Strg+L)"},
    {'I', 40065, "Einbinden, gedreht (Alt+L)"},
    {'E', 0, nullptr},
    {'P', 0, "&?"},
    {'I', 40060, "Hilfethemen..."},
    {'I', 40025, "Versionsbeschreibung..."},
    {'S', 0, nullptr},
    {'I', 40026, "Alle Hinweise an"},
    {'E', 0, nullptr},
};

// Translated once, while the menu is built, so a change of language shows only after a rebuild.
QString text_of(const char* german) {
    return QString::fromStdString(frame_translate(german));
}

}  // namespace

// Walks the table with a stack of the popups still open; the innermost one receives the next
// entry. "Generieren" comes while "&Eingabe" is open and so becomes its submenu, while "&Ausgabe"
// meets an empty stack and goes on the bar. The callbacks are copied into the connections, so the
// caller may pass temporaries.
void build_main_menu(QMenuBar* bar, const std::function<void(int)>& on_command,
                     const std::function<void(int)>& on_hover) {
    std::vector<QMenu*> open;
    for (const Entry& e : kMenu) {
        switch (e.kind) {
            case 'P': {
                QMenu* menu = open.empty() ? bar->addMenu(text_of(e.text))
                                           : open.back()->addMenu(text_of(e.text));
                // Reports 0 when the popup closes, so that the help text of the last hovered item
                // does not stay behind.
                QObject::connect(menu, &QMenu::aboutToHide, bar, [on_hover] { on_hover(0); });
                QObject::connect(menu, &QMenu::hovered, bar,
                                 [on_hover](QAction* a) { on_hover(a->data().toInt()); });
                open.push_back(menu);
                break;
            }
            case 'E':
                open.pop_back();
                break;
            case 'S':
                open.back()->addSeparator();
                break;
            default: {
                QAction* action = open.back()->addAction(text_of(e.text));
                // The number is kept twice: as data for hovering and greying, and in the object
                // name for find_command.
                action->setData(e.id);
                action->setObjectName(QString("cmd_%1").arg(e.id));
                QObject::connect(action, &QAction::triggered, bar,
                                 [on_command, id = e.id] { on_command(id); });
                break;
            }
        }
    }
}

// Searches the submenus too, and gives null for a null bar or a command that has no item at
// present.
QAction* find_command(QMenuBar* bar, int command) {
    return bar ? bar->findChild<QAction*>(QString("cmd_%1").arg(command)) : nullptr;
}

// Brings one item to the wanted state and may be called repeatedly: a second call with the same
// `present` changes nothing.
QAction* menu_set_optional(QMenuBar* bar, int command, int before, const char* german, bool present,
                           const std::function<void(int)>& on_command) {
    QAction* item = find_command(bar, command);
    if (!present) {
        delete item;  // leaves every menu it was added to
        return nullptr;
    }
    // An item already there keeps its text and its first callback; the ones passed now are not
    // used.
    if (item) return item;
    // The menu is found through the neighbour's parent, as addAction makes the popup the parent of
    // its items. If the neighbour is absent nothing is inserted, so an item placed before another
    // optional one needs that one to exist first.
    QAction* next = find_command(bar, before);
    auto* menu = next ? qobject_cast<QMenu*>(next->parent()) : nullptr;
    if (!menu) return nullptr;
    item = new QAction(text_of(german), menu);
    item->setData(command);
    item->setObjectName(QString("cmd_%1").arg(command));
    QObject::connect(item, &QAction::triggered, bar,
                     [on_command, command] { on_command(command); });
    // Inserting only places the action directly above its neighbour; ownership comes from the
    // parent given at creation, so the item is deleted along with its menu.
    menu->insertAction(next, item);
    return item;
}

}  // namespace rumo
