#include "drawing/dwo_doc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "drawing/draw_messages.h"
#include "drawing/draw_paths.h"
#include "drawing/drawing_access.h"
#include "drawing/drawing_file.h"
#include "platform/host/host.h"
#include "platform/host/sinks.h"
#include "platform/sections_db/section_db.h"
#include "store/chapters.h"
#include "store/model_file.h"
#include "store/model_load.h"
#include "store/record_store.h"
#include "store/records.h"
#include "store/section_link.h"

namespace rumo {

namespace {

// This program's section outlines are drawn with the first option 1 and the scale at byte 32
// 1.0. The database beside the position takes them when it exists; no file is made for it, and a
// file that could not be read stays as it is: the database in memory only stands in for it.
void set_grafic_options(int db, const std::string& modelPath) {
    GraficOptions options{};
    if (TEQ_DB_GetGraficOptions(db, options) < 0) return;
    GraficOptions wanted = options;
    store_i32(wanted.data(), 1);
    store_f64(wanted.data() + 32, 1.0);
    if (wanted == options) return;
    TEQ_DB_SetGraficOptions(db, wanted);
    std::error_code ec;
    const std::string teq = section_db_path(modelPath);
    // A position held by another program is only read.
    if (!modelPath.empty() && std::filesystem::exists(teq, ec) &&
        !model_section_db_unread(modelPath) && DrawingWriteRefusal().empty() &&
        TEQ_DB_Save(db) != 0)
        show_box(BoxKind::warning, "KV-RUMO/ZE", TEQ_DB_LastError());
}

void close_model(int db) {
    section_objects_release();
    dbm_free_chapters();
    TEQ_DB_Close(db);
    if (g_section_db.project == db) g_section_db.project = -1;
}

// Message `id` with the model's path and what went wrong, as rumo names a position it cannot
// open.
void model_error(int id, const std::string& modelPath, const std::string& why) {
    std::string text = DrawString(id);
    if (!modelPath.empty()) text += "\n\"" + modelPath + "\"";
    if (!why.empty()) text += "\n" + why;
    show_box(BoxKind::error, "KV-RUMO/ZE", text);
}

// Why the model file could not be opened.
std::string open_failure(const std::string& modelPath) {
    if (modelPath.empty()) return "Es ist keine Position angegeben.";
    std::error_code ec;
    if (std::filesystem::is_directory(modelPath, ec))
        return "Der Name bezeichnet einen Ordner, keine Datei.";
    const std::string why = model_open_error();
    if (!why.empty()) return why;
    if (std::filesystem::exists(modelPath, ec) && std::filesystem::file_size(modelPath, ec) == 0)
        return "Die Datei ist leer.";
    return "Die Datei enthält keine lesbaren RUMO-Daten.";
}

bool read_failed(int db, const std::string& modelPath, const std::string& why) {
    model_error(MSG_MODEL_READ, modelPath, why);
    close_model(db);
    return false;
}

// Why a position of `members` members giving `parts` project members cannot be drawn.
std::string too_large(int members, int parts) {
    char text[300];
    if (parts == members)
        std::snprintf(text, sizeof text,
                      "Die Position hat %d Stäbe; die Übersichtszeichnung kann höchstens %d Stäbe "
                      "darstellen.",
                      members, DRAW_MAX_PROJECT_MEMBERS);
    else
        std::snprintf(text, sizeof text,
                      "Die Position hat %d Stäbe mit %d Stababschnitten; die Übersichtszeichnung "
                      "kann höchstens %d Stababschnitte darstellen.",
                      members, parts, DRAW_MAX_PROJECT_MEMBERS);
    return text;
}

CPoint3D node_point(const KnotRecord& k) {
    return CPoint3D(k.x, -k.y, -k.z);
}

}  // namespace

CDwoDoc::CDwoDoc() {
    g_drawingChecksum = 0;
    askSaveChanges = [](const std::string& text) {
        return show_box(BoxKind::question, "KV-RUMO/ZE", text) == 1 ? SAVE_YES : SAVE_NO;
    };
}

bool CDwoDoc::OnNewDocument() {
    // 1. Changes of the drawing that was loaded before.
    if (firstPaneDrawing != nullptr && g_drawingChecksum != 0 &&
        firstPaneDrawing->Checksum() != g_drawingChecksum) {
        const int answer = askSaveChanges(DrawString(MSG_SAVE_CHANGES, g_dwoPath.string()));
        if (answer == SAVE_CANCEL) return false;
        if (answer == SAVE_YES) SaveDrawingFile(g_dwoPath, firstPaneDrawing);
    }

    // 3. The model of the current position.
    const std::string modelPath = host_current_position().string();
    int db = -1;
    if (!modelPath.empty()) {
        // A file refused for what it is (a pipe, a device, not a model file) is named in the one
        // message below, with the reader's reason.
        const DbfRefusalAsReason oneMessage;
        db = model_load(nullptr, 0);
    }
    if (db < 0) {
        model_error(MSG_MODEL_OPEN, modelPath, open_failure(modelPath));
        return false;
    }

    // 4, 5.
    if (dbm_nrec(CHAP_STAB) <= 0)
        return read_failed(db, modelPath, "Die Position enthält keine Stäbe.");
    if (dbm_nrec(CHAP_KNOT) <= 0)
        return read_failed(db, modelPath, "Die Position enthält keine Knoten.");
    if (dbm_nrec(CHAP_QUER) <= 0)
        return read_failed(db, modelPath, "Die Position enthält keine Querschnitte.");
    project.Reset();
    project.sectionDb = db;

    // 6, 7. One project member per segment, in the order of the member numbers. Past the
    // project's limit the segments are only counted, so that the refusal can say how many there
    // are.
    dbm_sort(CHAP_STAB, "pack");
    const int n = dbm_nrec(CHAP_STAB);
    int parts = 0;
    for (int i = 1; i <= n; ++i) {
        StabRecord s;
        KnotRecord a, b;
        if (!dbm_sget(CHAP_STAB, i, &s)) return read_failed(db, modelPath, {});
        if (!dbm_get(CHAP_KNOT, s.node_a, &a) || !dbm_get(CHAP_KNOT, s.node_b, &b))
            return read_failed(
                db, modelPath,
                "Stab " + std::to_string(s.nr) + " verweist auf einen Knoten, den es nicht gibt.");
        const CLine3D member(node_point(a), node_point(b));
        // A member has at most eight segment slots, whatever its count says.
        const int segments = std::min(s.nseg, MAX_SEGMENTS);
        if (member.IsDegenerate() || segments <= 0) continue;
        const double length = member.Length(1.0);
        double t = 0;
        CPoint3D p0 = member.PointAt(0);
        for (int k = 0; k < segments; ++k) {
            QuerRecord q;
            if (!dbm_get(CHAP_QUER, s.seg_quer[k], &q))
                return read_failed(db, modelPath,
                                   "Stab " + std::to_string(s.nr) +
                                       " verweist auf einen Querschnitt, den es nicht gibt.");
            t += static_cast<double>(s.seg_len[k]) / length;
            const CPoint3D p1 = member.PointAt(t);
            CModelMember m;
            m.axis.SetPoints(p0, p1);
            std::memcpy(m.sectionName, q.name, sizeof m.sectionName);
            m.sectionType = q.IQT / 100 - 1;
            m.hy = q.hy;
            m.hz = q.hz;
            m.rotation = s.phi_x + q.dphi;
            m.haunched = q.npro > 1 ? 1 : 0;
            for (int f = 0; f < 8; ++f) {
                const double v = f < 4 && q.fv[f] == 0 ? 1.0 : q.fv[f];
                m.fv[f] = RoundDecimals(v, 6);
            }
            m.mirr = q.mirr;
            m.groups = s.grp;
            m.segmentCount = k == 0 ? segments : 0;
            if (++parts <= DRAW_MAX_PROJECT_MEMBERS && !project.AddMember(m))
                return read_failed(db, modelPath, {});
            p0 = p1;
        }
    }
    if (parts > DRAW_MAX_PROJECT_MEMBERS) return read_failed(db, modelPath, too_large(n, parts));
    // Only a position that is drawn takes this program's section options.
    set_grafic_options(db, modelPath);

    // 8. The selection groups.
    project.usedGroups = 0;
    project.groups.assign(DRAW_GROUP_COUNT, CSelGroup());
    for (int g = 1; g <= DRAW_GROUP_COUNT; ++g) {
        AgrpRecord r;
        if (!dbm_get(CHAP_AGRP, g, &r)) continue;
        CSelGroup& group = project.groups[g - 1];
        std::memcpy(group.name, r.name, sizeof group.name);
        group.used = r.state == GROUP_SOME_IN ? 1 : 0;
        project.usedGroups += group.used;
    }

    // 9-11.
    close_model(db);
    pathName = g_dwoPath.string();
    title = g_dwoPath.filename().string();
    ReadDwoFile((g_cfDir / "RUMOZE.CFG").string(), nullptr);
    return true;
}

}  // namespace rumo
