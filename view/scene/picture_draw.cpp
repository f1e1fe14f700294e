// Off-screen pictures of the scene and the background picture; see picture_draw.h.
#include "view/scene/picture_draw.h"

#include <GL/gl.h>

#include <algorithm>
#include <filesystem>

#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/messages.h"
#include "view/camera.h"
#include "view/scene/colours.h"
#include "view/scene/label_atlas.h"
#include "view/scene/list_layout.h"
#include "view/scene/load_lists.h"
#include "view/scene/model_lists.h"
#include "view/scene/result_lists.h"
#include "view/scene/scene_draw.h"
#include "view/scene/scene_settings.h"
#include "view/scene/symbols.h"
#include "view/view_input.h"

namespace rumo {
namespace {

BmpPicture g_picture;
BackgroundChooser g_chooser = nullptr;

int compile_background() {
    if (g_picture.width <= 0 || g_picture.height <= 0) return 0;
    glDeleteLists(LIST_BACKGROUND, 1);
    glNewList(LIST_BACKGROUND, GL_COMPILE);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glDrawPixels(g_picture.width, g_picture.height, GL_BGR, GL_UNSIGNED_BYTE, g_picture.bgr.data());
    glPopClientAttrib();
    glEndList();
    return 1;
}

// Replaces the picture only when the file reads: a failed choice keeps what is shown. A stored
// picture that is no plain file is named, as it would otherwise go missing without a word.
bool load_background(const std::string& path, bool stored = false) {
    BmpPicture next;
    std::string why;
    if (path.empty()) return false;
    if (!bmp_read(path, next, &why)) {
        if (stored && is_special_file(path))
            msg_out('W', format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_file",
                                                      "Das Hintergrundbild \"%s\" wird nicht "
                                                      "geladen:\n%s")
                                      .c_str(),
                                  path.c_str(), kNotPlainFile)
                             .c_str());
        return false;
    }
    g_picture = std::move(next);
    return true;
}

}  // namespace

std::vector<uint8_t> scene_picture(int w, int h, int mode, double aspect, bool marked) {
    if (w <= 0 || h <= 0) return {};
    gl_set_window_target(false);
    // The picture's fonts get atlases of their own; the view's stay as they are.
    const LabelAtlasSet view_atlases = label_atlases_swap({});
    const CameraBlock saved = g_camera;
    int32_t* sizes = scene_size_settings();
    int32_t fonts[SCENE_SIZE_COUNT - SIZE_FONT0];
    std::copy(sizes + SIZE_FONT0, sizes + SCENE_SIZE_COUNT, fonts);
    const double grow = saved.width > 0 ? double(w) / saved.width : 1.0;
    for (int i = SIZE_FONT0; i < SCENE_SIZE_COUNT; ++i)
        sizes[i] = std::max(1, static_cast<int>(sizes[i] * grow + 0.5));
    g_camera.width = w;
    g_camera.height = h;
    if (aspect > 0) g_camera.aspect = aspect;

    gl_colours(COL_COMPILE);
    gl_symbols(SYM_ALL);
    gl_background(0);
    gl_build_objects();
    if (marked) gl_build_marked();
    if (g_view_content == 1) gl_build_loads(-1, 0, 0, 0, 0, nullptr, 1.0);
    if (g_view_content == 2)
        gl_results(RES_REBUILD, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);

    glViewport(0, 0, w, h);
    gl_draw_scene(mode, 0, 0);

    g_camera = saved;
    std::copy(fonts, fonts + (SCENE_SIZE_COUNT - SIZE_FONT0), sizes + SIZE_FONT0);
    glFlush();
    glFinish();

    // Rows without padding: a print's width need not be a multiple of 4.
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_BGR, GL_UNSIGNED_BYTE, pixels.data());
    label_atlases_release_textures();
    label_atlases_swap(view_atlases);
    gl_set_window_target(true);
    return pixels;
}

void scene_picture_release() {
    glDeleteLists(LIST_OBJECT_BASE, LIST_OBJECT_RANGE + 1);
    glFinish();
}

int gl_background(int op) {
    if (op == -1) {
        g_picture = {};
        g_background_width = g_background_height = 0;
        if (!load_background(host_get("getp/Bitmaps").value_or(""), true)) return 0;
        g_background_width = -g_picture.width;  // loaded hidden
        g_background_height = g_picture.height;
    } else if (op == 0) {
        if (g_picture.width <= 0) return 0;
    } else if (op == 1) {
        const std::string stored = host_get("getp/Bitmaps").value_or("");
        std::string folder, proposal;
        if (stored.empty()) {
            folder = host_get("prog/dp").value_or("") + "tolvik/";
        } else {
            const std::filesystem::path p(stored);
            folder = p.parent_path().string();
            proposal = p.stem().string() + ".bmp";
        }
        const std::string chosen = g_chooser ? g_chooser(folder, proposal) : std::string();
        if (chosen.empty() || !load_background(chosen)) return 0;
        host_set("setp/Bitmaps", chosen);
        g_background_width = g_picture.width;  // shown
        g_background_height = g_picture.height;
    } else {
        return 0;
    }
    return compile_background();
}

void gl_background_set_chooser(BackgroundChooser chooser) {
    g_chooser = chooser;
}

const BmpPicture& background_picture() {
    return g_picture;
}

void background_clear() {
    g_picture = {};
    g_background_width = g_background_height = 0;
}

}  // namespace rumo
