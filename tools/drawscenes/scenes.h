// The fifteen scene pictures and the window icon.
#pragma once

#include <QImage>

#include <vector>

namespace ds {

struct Scene {
    const char *name; // base name of the picture, as the game looks it up
    QImage (*draw)();
};

const std::vector<Scene> &scenes();
QImage drawIcon(); // 32 x 32, indexed colours

} // namespace ds
