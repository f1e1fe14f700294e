// Our own pictures of the steel-connection dialog: the seven 16×16 tab icons (image i stands for
// icon resource 240 + i) and the illustrations of the candidate pages (283 column base, 284 hinged
// beam connection, 285 splice, 286 frame corner) and of the settings page (287 to 289, the
// tolerance angle of each rule).
#pragma once

#include <QIcon>
#include <QPixmap>

namespace rumo {

QIcon steel_conn_tab_icon(int image);
QPixmap steel_conn_picture(int id);

}  // namespace rumo
