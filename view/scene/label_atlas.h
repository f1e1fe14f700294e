// Labels of many objects at once, drawn from a texture of their font's glyphs: one quad per
// character, all characters of one font and colour in one draw call. Each label font (the lists
// at LIST_FONT1, LIST_FONT2, LIST_FONT3) keeps its glyphs, the very bitmaps its lists draw, also
// in an atlas when the font is built, so that a label drawn here has the pixels the font's lists
// would give it: the same glyphs at the same pixels, in the colour of the list called before it,
// depth-tested at its anchor, and nothing at all when its anchor lies outside the view volume.
//
// Every drawing function needs a GL context current; the textures belong to the context they were
// made in (label_atlases_swap lets an off-screen picture keep its own).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace rumo {

// Keeps the glyphs of the font whose lists start at `base` (0..254) in its atlas, `height` pixels
// high; called where the font's lists are compiled.
void label_atlas_build(int base, int height);

// Whether the font at `base` has an atlas.
bool label_atlas_exists(int base);

// The atlases of all fonts. An off-screen picture builds its own fonts: it swaps in an empty set
// and puts the view's back when it is done, so the view keeps its atlases and textures.
struct LabelAtlases;
struct LabelAtlasSet {
    std::shared_ptr<LabelAtlases> atlases;
};
LabelAtlasSet label_atlases_swap(LabelAtlasSet next);

// Deletes the textures of the current atlases in the current context (a picture's, before its
// context goes); the atlases make them again when they are drawn next.
void label_atlases_release_textures();

// Labels collected in model coordinates and drawn together.
class LabelBatch {
  public:
    // A label of font `base` in colour list `colour_list` at model point p (under the modelview
    // matrix current when draw is called); empty texts and fonts without an atlas add nothing.
    void add(int base, int colour_list, const double p[3], std::string_view text);
    bool empty() const { return groups_.empty(); }
    // Draws the labels under the current matrices, viewport and depth range and forgets them.
    void draw();

  private:
    struct Label {
        double p[3];
        unsigned offset;  // into text_
        unsigned size;
    };
    struct Group {
        int base;
        int colour_list;
        std::vector<Label> labels;
    };
    std::vector<Group> groups_;
    std::vector<char> text_;
};

}  // namespace rumo
