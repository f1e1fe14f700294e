// The document of the overview drawing: loading the current position's model turns every
// segment of every member into a project member (y and z negated) and takes over the 300
// selection groups; the store is emptied again and the section database closed, then the
// defaults file is read. The model file is never written here.
#pragma once

#include <functional>
#include <string>

#include "drawing/drawing_model.h"

namespace rumo {

// Answers of the question whether changes are saved first (message 2051).
enum SaveAnswer : int { SAVE_CANCEL = -1, SAVE_NO = 0, SAVE_YES = 1 };

class CDwoDoc {
  public:
    CDwoDoc();
    CDwoDoc(const CDwoDoc&) = delete;
    CDwoDoc& operator=(const CDwoDoc&) = delete;
    virtual ~CDwoDoc() = default;

    // Loads the project from the current position's model. Returns false after message 2004
    // (the model cannot be read), 2005 (members, nodes or sections missing, or the project
    // full: then with the number of members and the limit), each followed by the model's path
    // and the reason, or when the user cancels the question 2051; the store is empty afterwards.
    // Only a position that loads takes this program's section options: a refused one is not
    // written.
    bool OnNewDocument();

    CProject project;
    // The drawing of the first view pane, once there is one: its unsaved changes are asked for.
    CDrawing* firstPaneDrawing = nullptr;
    std::string pathName;
    std::string title;
    // Asks message 2051 with the drawing path; the program plugs in a box with Yes, No and
    // Cancel. The default asks Yes or No through the host's message sink.
    std::function<int(const std::string& text)> askSaveChanges;
};

}  // namespace rumo
