// The pictures of the main window: the image list, the monitoring pictures
// and the program's icon.
#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

namespace mainicons {
// The images of the tool bar, menus and tray by their index (0 to 23).
QList<QIcon> ImageList();
// The 128 x 128 pictures for monitoring on and off.
QPixmap MonitoringOn();
QPixmap MonitoringOff();
// The program's own icon.
QIcon AppIcon();
// The 16 x 16 close mark of the search bar.
QPixmap CloseSearch();
} // namespace mainicons
