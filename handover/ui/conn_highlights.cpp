// Member-end highlights of the connection dialogs; see conn_highlights.h.
#include "handover/ui/conn_highlights.h"

#include <GL/gl.h>

#include <algorithm>

#include "store/chapters.h"
#include "store/record_store.h"
#include "view/scene/colours.h"
#include "view/scene/list_layout.h"
#include "view/view_window.h"

namespace rumo {

namespace {

// Marks member ends by compiling one small display list per member end that sets nothing but a
// colour. The two marking functions make the view current, drop the old lists, compile a list for
// each requested end and repaint; clearing does the same without compiling.
constexpr int COLOUR_MARK_1 = 28;  // "Markierung 1"
constexpr int COLOUR_MARK_2 = 29;  // "Markierung 2"

void delete_all() {
    const int highest = dbm_mrec(CHAP_STAB);
    if (highest < 1) return;
    // The count is capped at the block's size, so the deletion cannot run into lists outside the
    // block.
    for (const ListBlock b : {BLOCK_MEMBER_STATES_A, BLOCK_MEMBER_STATES_B})
        glDeleteLists(static_cast<GLuint>(list_id(b, 1)),
                      static_cast<GLsizei>(std::min(highest, g_gl_blocks[b].size)));
}

// Starts the state list of a signed member end; false when the end names no list.
bool begin_end(int signed_end) {
    // The sign picks the block and the size the entry: -7 is entry 7 of block A, 7 is entry 7 of
    // block B.
    const int nr = signed_end < 0 ? -signed_end : signed_end;
    const int id = list_id(signed_end < 0 ? BLOCK_MEMBER_STATES_A : BLOCK_MEMBER_STATES_B, nr);
    if (id == 0) return false;
    glDeleteLists(static_cast<GLuint>(id), 1);
    // The list stays open on success, so the caller must close it with glEndList.
    glNewList(static_cast<GLuint>(id), GL_COMPILE);
    return true;
}

}  // namespace

void conn_highlight_ends(const std::vector<SteelConnHighlight>& ends) {
    if (!view_make_current()) return;
    delete_all();
    for (const SteelConnHighlight& h : ends) {
        if (!begin_end(h.member)) continue;
        glColor3f(h.rgb[0], h.rgb[1], h.rgb[2]);
        glEndList();
    }
    view_repaint();
}

void conn_highlight_marks(const std::vector<int>& first, const std::vector<int>& other) {
    if (!view_make_current()) return;
    delete_all();
    // An end named in both vectors keeps the second colour, since its list is compiled again.
    for (const auto& [ends, colour] : {std::pair{&first, COLOUR_MARK_1}, {&other, COLOUR_MARK_2}})
        for (const int end : *ends) {
            if (!begin_end(end)) continue;
            // Stores the call, not the colour behind it.
            glCallList(static_cast<GLuint>(COLOUR_LIST_BASE + colour));
            glEndList();
        }
    view_repaint();
}

void conn_highlight_clear() {
    if (!view_make_current()) return;
    delete_all();
    view_repaint();
}

}  // namespace rumo
