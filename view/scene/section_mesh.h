// The unit body of a cross-section as plain arrays: lit triangles with their normals and the edge
// lines, for a length of 1 along x and the section's own units (centimetres) across. The
// section's body list is compiled from it and the member-body batches draw it, so both show the
// same geometry. Caps are tessellated here once, into triangles only.
#pragma once

#include <vector>

#include "store/records.h"

namespace rumo {

struct SectionMesh {
    bool outline = false;      // false: no outline, the body is a thick line along x
    std::vector<float> lit;    // triangles: x, y, z, nx, ny, nz per vertex
    std::vector<float> edges;  // line segments: x, y, z per vertex (none for IQT % 100 = 8)
    int vertex_count() const { return static_cast<int>(lit.size() / 6); }
    int edge_vertex_count() const { return static_cast<int>(edges.size() / 3); }
};

// The mesh of a section record (its outline from the section library; none when the section
// type has no outline or the library gives no points). Needs GLU, not a GL context.
SectionMesh section_mesh(const QuerRecord& q);

// Draws the mesh in the current frame as the body list does: lit triangles, then the edges in
// line width 1 (list 1035), or for no outline a line of width 2.5 (1038) and the width back.
void section_mesh_draw(const SectionMesh& m);

}  // namespace rumo
