// Makes the result document available: registers every chapter writer with the document builder
// and installs the builder as the calculation run's document job. Called once at the program's
// start, before a document can be created.
#pragma once

#include "output/protocol_chapters.h"

namespace rumo {

// `spectrum_pictures` draws the response spectra (empty: the engine's plain plot).
void document_install(SpectrumPictureMaker spectrum_pictures = {});

}  // namespace rumo
