// The small pictures on the dialogs' picture buttons, drawn by the program itself so that no
// image file has to travel with it. Each picture is known by the number the dialogs use for it.
#pragma once

#include <QIcon>

class QAbstractButton;

namespace rumo {

enum ButtonPicture : int {
    PICTURE_EXPAND_ALL = 400,       // "alle": every item of a tree opened
    PICTURE_GROUP_CURRENT = 2404,   // groups shown and chosen
    PICTURE_GROUP_CLICK = 2405,     // group membership by mouse
    PICTURE_GROUP_PLANES = 2406,    // group membership between section planes
    PICTURE_GROUP_PROPERTY = 2407,  // group membership by properties
    PICTURE_GROUP_NAME = 2408,      // group membership by member name
    PICTURE_SELECT_ALL = 1567,      // everything into the group
    PICTURE_SELECT_NONE = 1568,     // nothing in the group
    PICTURE_SELECT_INVERT = 2154,   // the group's choice turned round
};

// The picture of that number, 20 x 20 pixels; an empty icon for a number without a picture.
QIcon tool_picture(int picture);

// Puts the picture on the button at its own size.
void tool_set_picture(QAbstractButton* button, int picture);

}  // namespace rumo
