// A window moved to a screen of another scale factor: the scene's picture is decoded again for
// the new screen's pixels at once, not at the next scene, and the rows draw their lines again
// for them; the text goes on where it was. Two offscreen screens side by side, at 1 and 2.
#include "support/GameFolder.h"
#include "support/pictures.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>
#include <cmath>

using namespace olvenna;

namespace {

QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    qFatal("no screen named %s", qPrintable(name));
}

// A picture with detail at every pixel, as large as a photograph.
void detailedPicture(const QString& path, int side = 1600)
{
    if (!detailedImage(QSize(side, side)).save(path, "JPEG", 90))
        qFatal("cannot write %s", qPrintable(path));
}

// The game started in a window shown on the screen of ratio 1.
bool startedOnScreenOne(Window& window)
{
    window.fom->move(screenNamed(QStringLiteral("one"))->geometry().topLeft() + QPoint(40, 40));
    window.fom->show();
    if (!QTest::qWaitForWindowExposed(window.fom.get()))
        return false;
    window.startUp();
    return true;
}

// The window onto `target`: moved over it, as a drag across the screens ends, or handed to it.
void moveTo(Fom& fom, const QString& how, QScreen* target)
{
    if (how == QLatin1String("moved"))
        fom.move(target->geometry().topLeft() + QPoint(40, 40));
    else
        fom.windowHandle()->setScreen(target);
    QCoreApplication::processEvents();
}

} // namespace

class ScreenChangeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(screenNamed(QStringLiteral("one"))->devicePixelRatio(), 1.0);
        QCOMPARE(screenNamed(QStringLiteral("two"))->devicePixelRatio(), 2.0);
    }

    void pictureAndRowsFollowTheScale_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("moved over the other screen") << "moved";
        QTest::newRow("handed to the other screen") << "handed";
    }

    void pictureAndRowsFollowTheScale()
    {
        QFETCH(QString, how);
        GameFolder folder;
        folder.complete(12);
        detailedPicture(folder.path() + QStringLiteral("/img/opn.jpg"));
        Window window(folder.path());
        QVERIFY(startedOnScreenOne(window));
        QCOMPARE(window.fom->screen()->name(), QStringLiteral("one"));
        for (int i = 0; i < 3; ++i)
            window.run().dispatch([&window] { window.run().LblTim_Timer(); });
        const QStringList rows = window.rows();
        const int loads = window.run().picture().decodedAtLoad() + window.run().picture().takenReady();
        int decodes = window.run().picture().decodedAgain();

        auto* pic = window.control<PictureBox>(QStringLiteral("Pic"));
        auto* bottom = window.control<TextRow>(QStringLiteral("Lbl10"));
        for (const auto& [name, ratio] : {std::pair{QStringLiteral("two"), 2.0}, {QStringLiteral("one"), 1.0}}) {
            moveTo(*window.fom, how, screenNamed(name));
            QCOMPARE(window.fom->screen()->name(), name);
            QCOMPARE(window.fom->devicePixelRatioF(), ratio);
            const QSize device(int(std::ceil(pic->width() * ratio)), int(std::ceil(pic->height() * ratio)));
            QCOMPARE(pic->deviceSize(), device);

            // Decoded again from its file for the new pixels, not stretched from the old ones,
            // and held at their size; the surface has them all.
            QCOMPARE(window.run().picture().decodedAgain(), ++decodes);
            QCOMPARE(window.run().picture().E().size(), device);
            QCOMPARE(pic->surface().size(), device);
            QCOMPARE(pic->surface().devicePixelRatio(), ratio);

            // The next scenes' pictures are decoded ahead for the new pixels.
            window.ahead.runAll();
            const auto prepared = window.run().picture().prepared();
            QVERIFY(!prepared.isEmpty());
            for (const auto& [scene, area] : prepared)
                QCOMPARE(area, device);

            // The rows draw their lines for the new pixels; the text is where it was, and no
            // scene loaded again.
            const LineImages::Line* line = bottom->line();
            QVERIFY(line && !line->image.isNull());
            QCOMPARE(line->image.devicePixelRatio(), ratio);
            QCOMPARE(window.rows(), rows);
            QCOMPARE(window.run().picture().decodedAtLoad() + window.run().picture().takenReady(), loads);
            QVERIFY(window.fatal.reports.isEmpty());
        }
    }

    // The new screen's layout asks for another size, which a window manager gives a moment
    // after the move (X11): the picture is decoded again for that size too, not stretched to it.
    void sizeGivenAfterTheMove()
    {
        GameFolder folder;
        folder.complete();
        // Decoded at half its size for the first scene area at 2 (1200 for 1026 pixels across),
        // which the larger one (1369) outgrows.
        detailedPicture(folder.path() + QStringLiteral("/img/opn.jpg"), 2400);
        Window window(folder.path());
        QVERIFY(startedOnScreenOne(window));
        auto* pic = window.control<PictureBox>(QStringLiteral("Pic"));
        const QSize before = pic->size();

        moveTo(*window.fom, QStringLiteral("handed"), screenNamed(QStringLiteral("two")));
        const int decodes = window.run().picture().decodedAgain();
        window.screen = Screen{1366, QRect(0, 0, 1366, 1024)};
        window.fom->Form_Resize();
        QVERIFY(pic->width() > before.width());
        const QSize device = pic->deviceSize();
        QCOMPARE(window.run().picture().decodedAgain(), decodes + 1);
        QCOMPARE(window.run().picture().E().size(), device);
        QCOMPARE(pic->surface().size(), device);
    }

    // A picture file broken since its scene loaded leaves the picture shown, stretched to the
    // new pixels, and the game goes on: the next load of that scene reports it.
    void brokenFileKeepsThePicture()
    {
        GameFolder folder;
        folder.complete();
        detailedPicture(folder.path() + QStringLiteral("/img/opn.jpg"));
        Window window(folder.path());
        QVERIFY(startedOnScreenOne(window));
        const QImage before = window.run().picture().E();
        QFile file(folder.path() + QStringLiteral("/img/opn.jpg"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a picture");
        file.close();

        moveTo(*window.fom, QStringLiteral("handed"), screenNamed(QStringLiteral("two")));
        auto* pic = window.control<PictureBox>(QStringLiteral("Pic"));
        QCOMPARE(window.fom->devicePixelRatioF(), 2.0);
        QCOMPARE(window.run().picture().decodedAgain(), 0);
        QImage stretched = before.scaled(pic->deviceSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        stretched.setDevicePixelRatio(2);
        QCOMPARE(window.run().picture().E(), stretched);
        QVERIFY(window.run().picture().PicPainted());
        QCOMPARE(pic->surface().size(), pic->deviceSize());
        QVERIFY(window.fatal.reports.isEmpty());
        QVERIFY(!window.run().isHalted());
    }
};

int main(int argc, char** argv)
{
    // The offscreen platform's screens from a file of their own: its path must hold no ':',
    // which ends the platform's argument. Their scale factors are set by name, as a player
    // sets them for X11: Qt 6.8's offscreen windows keep 1 whatever the file's "dpr" says.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/olvenna-screens-XXXXXX"));
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!dir.isValid() || config.contains(u':') || !file.open(QIODevice::WriteOnly))
        qFatal("cannot write the screens' configuration");
    file.write(R"({"windowFrameMargins": false, "screens": [
        {"name": "one", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96},
        {"name": "two", "x": 1024, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    qputenv("QT_SCREEN_SCALE_FACTORS", "one=1;two=2");
    QApplication app(argc, argv);
    ScreenChangeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_screen_change.moc"
