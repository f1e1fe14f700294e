// The response-spectrum pictures of the result document, painted with the labels the dialogs show.
#pragma once

#include <vector>

namespace rumo {

// The spectrum of direction `direction` (1 h, 2 o, 4 v) of the earthquake settings in record 1
// of the store, painted by spectrum_draw on 400 x 150 pixels, as PNG bytes; empty when the
// picture could not be encoded. Safe on the calculation worker while a QGuiApplication exists.
// Hand it to rtf_register_protocol_chapters.
std::vector<unsigned char> spectrum_picture_png(int direction);

}  // namespace rumo
