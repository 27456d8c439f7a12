/*
 * Each icon getter returns an empty icon, pixmap or list, so no images.
 */
#include "MainIcons.h"

namespace mainicons {
QList<QIcon> ImageList() { return {}; }
QPixmap MonitoringOn() { return {}; }
QPixmap MonitoringOff() { return {}; }
QIcon AppIcon() { return {}; }
} // namespace mainicons
