// Labels from glyph textures; see label_atlas.h.
#include "view/scene/label_atlas.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include "view/scene/label_font.h"

namespace rumo {

namespace {

constexpr int kCodes = 255;  // the font lists hold codes 0..254
constexpr int kColumns = 16;

struct Glyph {
    int w = 0, h = 0;  // 0: nothing drawn
    int left = 0, descent = 0;
    float advance = 0;   // the raster position's move, also for glyphs without pixels
    int tx = 0, ty = 0;  // lower-left texel in the atlas
};

struct Atlas {
    int height = 0;
    int tex_w = 0, tex_h = 0;
    std::vector<unsigned char> alpha;  // tex_w × tex_h, rows bottom-up
    std::array<Glyph, kCodes> glyphs{};
    GLuint texture = 0;  // in the context that drew with it last

    // Binds the texture, made from `alpha` where the current context has none.
    void bind() {
        if (texture == 0 || !glIsTexture(texture)) {
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, tex_w, tex_h, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                         alpha.data());
            return;
        }
        glBindTexture(GL_TEXTURE_2D, texture);
    }
};

}  // namespace

struct LabelAtlases {
    std::map<int, Atlas> by_base;
};

namespace {

std::shared_ptr<LabelAtlases> g_atlases = std::make_shared<LabelAtlases>();

// The glyph as its font list draws it: glBitmap with the bitmap when it has one, a move of the
// raster position when it has an advance only, else nothing.
bool drawable(const GlyphBitmap& g) {
    const size_t needed = static_cast<size_t>((g.width + 7) / 8) * static_cast<size_t>(g.height);
    return g.width > 0 && g.height > 0 && g.bits.size() >= needed;
}

}  // namespace

void label_atlas_build(int base, int height) {
    std::array<GlyphBitmap, kCodes> bitmaps;
    int cell_w = 1, cell_h = 1;
    for (int code = 0; code < kCodes; ++code) {
        bitmaps[static_cast<size_t>(code)] = label_glyph(static_cast<unsigned char>(code), height);
        const GlyphBitmap& g = bitmaps[static_cast<size_t>(code)];
        if (!drawable(g)) continue;
        cell_w = std::max(cell_w, g.width + 1);
        cell_h = std::max(cell_h, g.height + 1);
    }
    Atlas a;
    a.height = height;
    a.tex_w = kColumns * cell_w;
    a.tex_h = ((kCodes + kColumns - 1) / kColumns) * cell_h;
    auto old = g_atlases->by_base.find(base);
    if (old != g_atlases->by_base.end()) {
        if (old->second.texture != 0 && glIsTexture(old->second.texture))
            glDeleteTextures(1, &old->second.texture);
        g_atlases->by_base.erase(old);
    }
    GLint most = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    if (a.tex_w > most || a.tex_h > most) return;  // the font's lists draw its labels instead
    a.alpha.assign(static_cast<size_t>(a.tex_w) * static_cast<size_t>(a.tex_h), 0);
    for (int code = 0; code < kCodes; ++code) {
        const GlyphBitmap& g = bitmaps[static_cast<size_t>(code)];
        Glyph& out = a.glyphs[static_cast<size_t>(code)];
        out.advance = static_cast<float>(g.advance);
        if (!drawable(g)) {
            if (g.advance <= 0) out.advance = 0;
            continue;
        }
        out.w = g.width;
        out.h = g.height;
        out.left = g.left;
        out.descent = g.descent;
        out.tx = (code % kColumns) * cell_w;
        out.ty = (code / kColumns) * cell_h;
        for (int row = 0; row < g.height; ++row)
            for (int x = 0; x < g.width; ++x)
                if (g.pixel(x, row))
                    a.alpha[static_cast<size_t>(out.ty + row) * static_cast<size_t>(a.tex_w) +
                            static_cast<size_t>(out.tx + x)] = 255;
    }
    g_atlases->by_base[base] = std::move(a);
}

bool label_atlas_exists(int base) {
    return g_atlases->by_base.count(base) != 0;
}

LabelAtlasSet label_atlases_swap(LabelAtlasSet next) {
    LabelAtlasSet previous{g_atlases};
    g_atlases = next.atlases ? std::move(next.atlases) : std::make_shared<LabelAtlases>();
    return previous;
}

void label_atlases_release_textures() {
    for (auto& [base, atlas] : g_atlases->by_base) {
        if (atlas.texture != 0 && glIsTexture(atlas.texture)) glDeleteTextures(1, &atlas.texture);
        atlas.texture = 0;
    }
}

void LabelBatch::add(int base, int colour_list, const double p[3], std::string_view text) {
    if (text.empty() || !label_atlas_exists(base)) return;
    if (groups_.empty() || groups_.back().base != base ||
        groups_.back().colour_list != colour_list) {
        auto same = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) {
            return g.base == base && g.colour_list == colour_list;
        });
        if (same == groups_.end()) {
            groups_.push_back({base, colour_list, {}});
        } else {
            // The found group goes last, so that the next label of this kind finds it at once.
            std::rotate(same, same + 1, groups_.end());
        }
    }
    Label l;
    std::copy(p, p + 3, l.p);
    l.offset = static_cast<unsigned>(text_.size());
    l.size = static_cast<unsigned>(text.size());
    text_.insert(text_.end(), text.begin(), text.end());
    groups_.back().labels.push_back(l);
}

void LabelBatch::draw() {
    if (groups_.empty()) return;
    double mv[16], pr[16], m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += pr[k * 4 + row] * mv[col * 4 + k];
            m[col * 4 + row] = sum;
        }
    GLint vp[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, vp);
    const double vw = std::max(vp[2], 1), vh = std::max(vp[3], 1);

    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_POLYGON_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT | GL_CLIENT_PIXEL_STORE_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);

    // x, y, z in normalised device coordinates and s, t per corner; drawn in parts so that the
    // array stays small however many labels there are.
    constexpr size_t kPart = 4 * 5 * 16384;
    std::vector<float> quads;
    quads.reserve(kPart);
    const auto flush = [&] {
        if (quads.empty()) return;
        glVertexPointer(3, GL_FLOAT, 5 * sizeof(float), quads.data());
        glTexCoordPointer(2, GL_FLOAT, 5 * sizeof(float), quads.data() + 3);
        glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quads.size() / 5));
        quads.clear();
    };

    for (const Group& group : groups_) {
        Atlas& atlas = g_atlases->by_base[group.base];
        atlas.bind();
        glCallList(static_cast<GLuint>(group.colour_list));
        const double sx = 1.0 / atlas.tex_w, sy = 1.0 / atlas.tex_h;
        for (const Label& l : group.labels) {
            const double* p = l.p;
            double c[4];
            for (int row = 0; row < 4; ++row)
                c[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
            // A raster position outside the view volume is invalid: the label draws nothing.
            if (!(c[3] > 0) || std::abs(c[0]) > c[3] || std::abs(c[1]) > c[3] ||
                std::abs(c[2]) > c[3])
                continue;
            // The raster position in window coordinates, kept in single precision as GL keeps it.
            float rx = static_cast<float>(vp[0] + (c[0] / c[3] + 1) * vw / 2);
            const float ry = static_cast<float>(vp[1] + (c[1] / c[3] + 1) * vh / 2);
            const float z = static_cast<float>(c[2] / c[3]);
            for (unsigned k = 0; k < l.size; ++k) {
                const auto code = static_cast<unsigned char>(text_[l.offset + k]);
                if (code >= kCodes) continue;  // no list: nothing drawn, no move
                const Glyph& g = atlas.glyphs[code];
                if (g.w > 0) {
                    const double x0 = std::floor(rx - static_cast<float>(g.left));
                    const double y0 = std::floor(ry - static_cast<float>(g.descent));
                    const double x1 = x0 + g.w, y1 = y0 + g.h;
                    const float nx0 = static_cast<float>(2 * (x0 - vp[0]) / vw - 1);
                    const float nx1 = static_cast<float>(2 * (x1 - vp[0]) / vw - 1);
                    const float ny0 = static_cast<float>(2 * (y0 - vp[1]) / vh - 1);
                    const float ny1 = static_cast<float>(2 * (y1 - vp[1]) / vh - 1);
                    const float s0 = static_cast<float>(g.tx * sx);
                    const float s1 = static_cast<float>((g.tx + g.w) * sx);
                    const float t0 = static_cast<float>(g.ty * sy);
                    const float t1 = static_cast<float>((g.ty + g.h) * sy);
                    quads.insert(quads.end(), {nx0, ny0, z, s0, t0, nx1, ny0, z, s1, t0,  //
                                               nx1, ny1, z, s1, t1, nx0, ny1, z, s0, t1});
                    if (quads.size() >= kPart) flush();
                }
                rx += g.advance;
            }
        }
        flush();
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    groups_.clear();
    text_.clear();
}

}  // namespace rumo
