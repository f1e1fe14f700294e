// The overview drawing's string table (German, not translated) and its error boxes.
#pragma once

#include <string>
#include <string_view>

namespace rumo {

enum DrawMessageId : int {
    MSG_NO_MEMORY_VIEW = 2000,
    MSG_NO_MEMORY_MEMBER = 2002,
    MSG_MODEL_OPEN = 2004,
    MSG_MODEL_READ = 2005,
    MSG_NO_MEMORY_CHAIN = 2007,
    MSG_DWO_OPEN = 2008,
    MSG_DWO_TYPE = 2009,
    MSG_DWO_VERSION = 2010,
    MSG_SAVE_CHANGES = 2051,
    STR_UNDO_CHANGE = 3300,
    STR_UNDO_DELETE = 3301,
    STR_UNDO_NEW = 3302,
};

// The text of string `id` with "%1" replaced by `arg`; empty for an unknown id.
std::string DrawString(int id, std::string_view arg = {});
// Shows string `id` in an error box captioned with the program's name.
void DrawError(int id, std::string_view arg = {});

}  // namespace rumo
