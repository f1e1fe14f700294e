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
    // A drawing file that ended early, and the question before such a file is replaced.
    MSG_DWO_INCOMPLETE = 2011,
    MSG_DWO_REPLACE_UNREAD = 2012,
    MSG_DWO_BACKUP = 2013,
    // What follows a drawing or defaults file that could not be read, after the reason.
    MSG_DWO_UNREAD_DRAWING = 2014,
    MSG_DWO_UNREAD_KEPT = 2015,
    MSG_DWO_NOT_PLAIN_DRAWING = 2016,
    MSG_DWO_UNREAD_SETTINGS = 2017,
    // Files of the configuration folder and the window settings that could not be read.
    MSG_DIM_STYLES_UNREAD = 2018,
    MSG_HATCHES_UNREAD = 2019,
    MSG_WINDOW_SETTINGS_UNREAD = 2020,
    // The output command's report: what did not happen, and that the program stays open.
    MSG_OUTPUT_INCOMPLETE = 2040,
    MSG_OUTPUT_DWO = 2041,
    MSG_OUTPUT_BEGIN = 2042,
    MSG_OUTPUT_EXPORT = 2043,
    MSG_OUTPUT_FLUSH = 2044,
    MSG_OUTPUT_SAVE = 2045,
    // The CAD drawing was written, but the drawing file was not; and why the CAD drawing was not.
    MSG_OUTPUT_CAD_DONE = 2046,
    MSG_OUTPUT_DWO_KEPT = 2047,
    MSG_OUTPUT_SAVE_WHY = 2048,
    MSG_SAVE_CHANGES = 2051,
    STR_UNDO_CHANGE = 3300,
    STR_UNDO_DELETE = 3301,
    STR_UNDO_NEW = 3302,
};

// The text of string `id` with every "%1" replaced by `arg`; empty for an unknown id.
std::string DrawString(int id, std::string_view arg = {});
// Shows string `id` in an error box captioned with the program's name.
void DrawError(int id, std::string_view arg = {});

}  // namespace rumo
