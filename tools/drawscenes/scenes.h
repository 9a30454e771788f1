// The fifteen scene pictures and the program icon.
#pragma once

#include <QImage>

#include <vector>

namespace ds {

struct Scene {
    const char* name; // base name of the picture, as the game looks it up
    QImage (*draw)();
};

const std::vector<Scene>& scenes();
// The program's icon, size x size pixels; up to 32 in indexed colours.
QImage drawIcon(int size);
// The sizes of the desktop theme's icons; 32 is also the window's own.
inline constexpr int IconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

} // namespace ds
