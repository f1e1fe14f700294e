// The frame's translated texts as the shared dialogs show them.
#pragma once

#include <QString>
#include <string_view>

#include "frame/frame_texts.h"

namespace rumo {

inline QString frame_text(std::string_view german) {
    return QString::fromStdString(frame_translate(german));
}

}  // namespace rumo
