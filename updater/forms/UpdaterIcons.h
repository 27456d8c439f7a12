// The updater's pictures: the image list of the module rows and summary
// lines, the product picture and the update button's glyph.
#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

namespace vu::icons {

// The row and summary images by their index; 5 and 6 are empty.
inline constexpr int kUnknown = 0;    // version not known
inline constexpr int kUpToDate = 1;   // up to date, nothing to update
inline constexpr int kToUpdate = 2;   // to be updated
inline constexpr int kDownloading = 3;
inline constexpr int kStarted = 4;    // downloaded and started
inline constexpr int kInformation = 7;
inline constexpr int kImageCount = 8;

QList<QIcon> ImageList();
// The 64 x 64 picture at the top left of the main window.
QPixmap ProductPicture();
// The 16 x 16 glyph of the update button.
QIcon DownloadGlyph();

} // namespace vu::icons
