// The view drawn again for a picture (print, document, bitmap, preview) in a context of its own,
// and the background picture behind the model (list 1064). Plain GL; the window layer makes the
// context and the framebuffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "view/picture_output.h"

namespace rumo {

// Draws the scene into the current context's framebuffer (at least w × h pixels) in DRAW_PRINT
// or DRAW_PREVIEW and returns its pixels: rows bottom-up without padding, blue-green-red (the
// BMP layout when w is a multiple of 4). First every list is rebuilt for an off-screen picture (no
// names, clip planes or state lists): colours, symbols with the label fonts scaled by w / the
// view's width, the background, the objects, the marked objects when `marked`, and the loads or
// results the view shows. The model is drawn from the same batches as the window (the lists of
// single objects are compiled only where the batches cannot draw them). aspect > 0 replaces the
// view's aspect meanwhile. The camera and the sizes are restored afterwards; the lists stay until
// scene_picture_release.
std::vector<uint8_t> scene_picture(int w, int h, int mode, double aspect, bool marked);

// Deletes the object lists of the picture's context.
void scene_picture_release();

// The background picture: -1 loads the stored file ("getp/Bitmaps") hidden, 1 lets the user
// choose a file (through the chooser) and shows it, 0 only compiles list 1064 again (for a new
// context). Returns 1 when the list was compiled, 0 otherwise. A file that cannot be read, or
// has fewer than 24 bits per pixel, leaves the picture that was loaded as it was.
int gl_background(int op);

// The open dialog of gl_background(1): initial folder and proposed file name in; the chosen path
// out, empty when cancelled. Set by the window layer.
using BackgroundChooser = std::string (*)(const std::string& folder, const std::string& proposal);
void gl_background_set_chooser(BackgroundChooser chooser);

// The loaded picture (width and height 0 when none) and dropping it (tests, a new run).
const BmpPicture& background_picture();
void background_clear();

}  // namespace rumo
