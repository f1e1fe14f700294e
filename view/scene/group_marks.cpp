// Marks and clip planes of the group tools; see group_marks.h.
#include "view/scene/group_marks.h"

#include <GL/gl.h>

#include "view/scene/colours.h"

namespace rumo {

void gl_group_mark(ListBlock block, int nr) {
    const int id = list_id(block, nr);
    if (id == 0) return;
    glDeleteLists(static_cast<GLuint>(id), 1);
    glNewList(static_cast<GLuint>(id), GL_COMPILE);
    glCallList(COLOUR_LIST_BASE + 29);
    glEndList();
}

void gl_group_unmark(ListBlock block) {
    glDeleteLists(static_cast<GLuint>(list_id(block, 1)),
                  static_cast<GLsizei>(g_gl_blocks[block].size));
}

void gl_group_clip_planes(const double n[3], double c0, double d) {
    const GLdouble lower[4] = {-n[0], -n[1], -n[2], c0 + d};
    const GLdouble upper[4] = {n[0], n[1], n[2], d - c0};
    glDeleteLists(LIST_CLIP_PLANES, 1);
    glNewList(LIST_CLIP_PLANES, GL_COMPILE);
    glClipPlane(GL_CLIP_PLANE0, lower);
    glClipPlane(GL_CLIP_PLANE1, upper);
    glEndList();
}

}  // namespace rumo
