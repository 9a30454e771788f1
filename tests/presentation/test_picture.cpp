// The scene picture: stretched over the whole scene area, kept until the next scene.
#include "support/GameFolder.h"

#include <QtTest>

class PictureTest : public QObject {
    Q_OBJECT

private slots:
    // A 320 × 240 picture with a mark in each corner lands corner to corner on the scene area:
    // on 600 × 600 every mark is in its corner, stretched 1.875 across and 2.5 down. When the
    // area is resized after the picture was painted (the window learns its frame only once it is
    // shown), the picture is painted again over the new size.
    void stretchedCornerToCorner_data()
    {
        QTest::addColumn<QSize>("resizedTo");
        QTest::newRow("painted at its size") << QSize();
        QTest::newRow("shrunk when framed") << QSize(509, 486);
        QTest::newRow("grown") << QSize(700, 650);
    }

    void stretchedCornerToCorner()
    {
        QFETCH(QSize, resizedTo);
        GameFolder folder;
        folder.complete();
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(QColor(40, 40, 40));
        const QColor marks[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        const QRect corners[] = {{0, 0, 32, 24}, {288, 0, 32, 24}, {0, 216, 32, 24}, {288, 216, 32, 24}};
        for (int i = 0; i < 4; ++i)
            for (int y = corners[i].top(); y <= corners[i].bottom(); ++y)
                for (int x = corners[i].left(); x <= corners[i].right(); ++x)
                    picture.setPixelColor(x, y, marks[i]);
        QVERIFY(picture.save(folder.path() + "/img/p.jpg", "JPEG", 100));
        Game game(folder.path());
        game.startUp();
        Fom& fom = *game.fom;
        fom.Pic->resize(600, 600);
        fom.ShowPicture(QStringLiteral("p"));
        if (resizedTo.isValid())
            fom.Pic->resize(resizedTo);
        const QSize size = resizedTo.isValid() ? resizedTo : QSize(600, 600);
        const QImage& surface = fom.Pic->surface();
        QCOMPARE(surface.size(), size);
        const int right = size.width() - 6, bottom = size.height() - 6;
        const QPoint inside[] = {{5, 5}, {right, 5}, {5, bottom}, {right, bottom}};
        for (int i = 0; i < 4; ++i) {
            const QColor seen = surface.pixelColor(inside[i]);
            QVERIFY2(std::abs(seen.red() - marks[i].red()) < 48 && std::abs(seen.green() - marks[i].green()) < 48
                         && std::abs(seen.blue() - marks[i].blue()) < 48,
                     qPrintable(QStringLiteral("corner %1 is %2").arg(i).arg(seen.name())));
        }
        // The marks are a tenth of the picture each way.
        const QPoint mark(size.width() / 10, size.height() / 10);
        QVERIFY(surface.pixelColor(mark * 0.8).red() > 180 && surface.pixelColor(mark * 1.2).red() < 100);
        QCOMPARE(fom.E->scaleWidth(), 320.0);
        QCOMPARE(fom.E->scaleHeight(), 240.0);
        QVERIFY(fom.Pic->isPixelScale());
    }

    // After a load the scene area is in pixels, the rows stand where the layout put them; a
    // later layout sets the user scale again and leaves the picture alone.
    void scaleAfterLoad()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        game.startUp();
        Fom& fom = *game.fom;
        QCOMPARE(fom.Pic->scaleWidth(), double(fom.Pic->width()));
        QCOMPARE(fom.Pic->scaleHeight(), double(fom.Pic->height()));
        const QRect row = fom.Lbl[4]->geometry();
        const QImage before = fom.Pic->surface();
        fom.Form_Resize();
        QCOMPARE(fom.Pic->scaleWidth(), 10.0);
        QCOMPARE(fom.Pic->scaleHeight(), 11.0);
        QCOMPARE(fom.Lbl[4]->geometry(), row);
        QCOMPARE(fom.Pic->surface(), before);
        fom.LoadScene(QStringLiteral("0_"), ModeWait);
        QVERIFY(fom.Pic->isPixelScale());
    }

    // A missing picture leaves a black scene area, and E keeps the picture it held.
    void missingPictureLeavesBlack()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        game.startUp();
        Fom& fom = *game.fom;
        const QSize held = fom.E->size();
        QVERIFY_THROWS_EXCEPTION(Failure, fom.ShowPicture(QStringLiteral("none")));
        QCOMPARE(fom.Pic->surface().pixelColor(10, 10), QColor(Qt::black));
        QCOMPARE(fom.E->size(), held);
        QVERIFY(!fom.E->picture().isNull());
    }

    // With an empty name nothing is read: the held picture is painted again.
    void emptyNamePaintsHeldPicture()
    {
        GameFolder folder;
        folder.complete();
        folder.picture(QStringLiteral("red"), QSize(40, 30), Qt::red);
        Game game(folder.path());
        game.startUp();
        game.fom->ShowPicture(QStringLiteral("red"));
        game.fom->ShowPicture(QString());
        QVERIFY(game.fom->Pic->surface().pixelColor(100, 100).red() > 200);
    }

    // A picture the game cannot read is a failure that names it and what is wrong.
    void notAPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("hello");
        QTest::newRow("PNG") << QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    }
    void notAPicture()
    {
        QFETCH(QByteArray, bytes);
        GameFolder folder;
        folder.complete();
        QFile file(folder.path() + "/img/bad.jpg");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        Game game(folder.path());
        game.startUp();
        try {
            game.fom->ShowPicture(QStringLiteral("bad"));
            QFAIL("loaded");
        } catch (const Failure& failure) {
            QVERIFY2(failure.message().startsWith(QStringLiteral("img/bad.jpg: ")), qPrintable(failure.message()));
        }
    }
};

QTEST_MAIN(PictureTest)
#include "test_picture.moc"
