// Draws the sample game's pictures and the program's icons.
//   drawscenes OUTDIR [SCENE...]
// writes OUTDIR/img/<scene>.jpg (all fifteen, or only the scenes named),
// OUTDIR/icon/olvenna.png (the window's icon) and the desktop theme's
// OUTDIR/icon/hicolor/<size>x<size>/apps/olvenna.png.

#include "scenes.h"

#include <QDir>
#include <QImageWriter>
#include <QString>

#include <cstdio>
#include <set>
#include <string>

namespace {

bool write(const QImage& img, const QString& path, const char* format, int quality)
{
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    // The game's loader is only promised baseline JPEG.
    writer.setProgressiveScanWrite(false);
    writer.setOptimizedWrite(false);
    if (!writer.write(img)) {
        std::fprintf(stderr, "drawscenes: cannot write %s: %s\n", qPrintable(QDir::toNativeSeparators(path)),
            qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

bool makeDir(const QString& path)
{
    if (QDir().mkpath(path))
        return true;
    std::fprintf(stderr, "drawscenes: cannot create folder %s\n", qPrintable(QDir::toNativeSeparators(path)));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr,
            "usage: drawscenes OUTDIR [SCENE...]\n"
            "  writes OUTDIR/img/<scene>.jpg, OUTDIR/icon/olvenna.png and\n"
            "  OUTDIR/icon/hicolor/<size>x<size>/apps/olvenna.png\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);

    std::set<std::string> wanted;
    for (int i = 2; i < argc; ++i)
        wanted.insert(argv[i]);
    for (const std::string& name : wanted) {
        bool known = false;
        for (const ds::Scene& s : ds::scenes())
            known = known || name == s.name;
        if (!known) {
            std::fprintf(stderr, "drawscenes: no scene named \"%s\"\n", name.c_str());
            return 2;
        }
    }

    const QString imgDir = out + "/img", iconDir = out + "/icon";
    if (!makeDir(imgDir) || !makeDir(iconDir))
        return 1;

    for (const ds::Scene& s : ds::scenes()) {
        if (!wanted.empty() && !wanted.count(s.name))
            continue;
        // 85 looks no different from higher qualities over these soft, grainy pictures, at
        // three quarters of the size.
        if (!write(s.draw(), imgDir + "/" + s.name + ".jpg", "jpeg", 85))
            return 1;
    }
    if (!write(ds::drawIcon(32), iconDir + "/olvenna.png", "png", -1))
        return 1;
    for (const int size : ds::IconSizes) {
        const QString dir = iconDir + QStringLiteral("/hicolor/%1x%1/apps").arg(size);
        if (!makeDir(dir) || !write(ds::drawIcon(size), dir + "/olvenna.png", "png", -1))
            return 1;
    }
    return 0;
}
