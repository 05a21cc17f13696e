#pragma once
// The pictures of the main window's buttons: an open folder, cogwheels and a
// door, each with an enabled and a disabled look.

#include <QIcon>

namespace app {

QIcon OpenFolderGlyph();
QIcon CogwheelsGlyph();
QIcon DoorGlyph();

}  // namespace app
