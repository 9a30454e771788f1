// The window and its controls as designed, before and after the start-up.
#include "base/Places.h"
#include "battle/Battle.h"
#include "support/GameFolder.h"

#include <QMenuBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>
#include <map>

using namespace olvenna;

namespace {

// The colour most of a control's pixels show, as drawn.
QColor mostPainted(const QImage& image)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb most = 0;
    int best = -1;
    for (const auto& [pixel, count] : counts)
        if (count > best) {
            most = pixel;
            best = count;
        }
    return QColor(most);
}

// A text row drawn alone onto transparency: the colours of its ink, opaque, and how many
// pixels it inks.
struct Ink {
    int pixels = 0;
    QColor darkest = Qt::white;
};
Ink inkOf(QWidget* row)
{
    QImage image(row->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    row->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 200) {
                ++ink.pixels;
                const QColor c = QColor(image.pixel(x, y));
                if (c.lightness() < ink.darkest.lightness())
                    ink.darkest = c;
            }
    return ink;
}

int rowCount(const Window& window)
{
    return int(window.fom->findChildren<TextRow*>(QRegularExpression(QStringLiteral("^Lbl\\d+$"))).size());
}

} // namespace

class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    // What the window shows of itself before anything is loaded: its title and colours, which
    // controls show, their captions and colours as they are painted, the speed menu that only
    // pops up, and the timers as designed.
    void designTime()
    {
        const QTemporaryDir empty; // never read: the window is not loaded
        Window window(empty.path());
        Fom& fom = *window.fom;
        const Run& run = window.run();
        QCOMPARE(fom.windowTitle(), QStringLiteral("Olvenna"));
        QCOMPARE(fom.palette().color(QPalette::Window), QColor(Qt::black));
        QVERIFY(!fom.windowIcon().isNull());

        // The buttons show on the window with their captions. The scene area is hidden until the
        // layout: nothing of it shows, its rows and gauges included, though none of them is
        // hidden itself.
        const std::map<QString, QString> captions{
            {"BtlStrCom", "押"}, {"SetCom", "設定"}, {"Com0", "微笑み"}, {"Com1", "泣き声"}, {"Com2", "歌い唄"}};
        for (const auto& [name, caption] : captions) {
            auto* button = window.control<QPushButton>(name);
            QCOMPARE(button->text(), caption);
            QVERIFY2(!button->isHidden() && button->isVisibleTo(&fom), qPrintable(name));
        }
        QVERIFY(window.control(QStringLiteral("Pic"))->isHidden());
        for (const char* name : {"Lbl0", "lblBak0", "Strtes0", "Strtes1", "StrtesBak0", "StrtesBak1"}) {
            QVERIFY2(!window.control(QLatin1String(name))->isHidden(), name);
            QVERIFY2(!window.control(QLatin1String(name))->isVisibleTo(&fom), name);
        }
        QVERIFY(!window.control(QStringLiteral("ClickMe"))->isHidden());

        // One row and its shadow, with the run's captions.
        QCOMPARE(run.text().Lbl().size(), size_t(1));
        QCOMPARE(run.text().Lbl()[0].caption, QStringLiteral(" "));
        QCOMPARE(run.text().lblBak()[0].caption, QStringLiteral("Label1"));
        QCOMPARE(rowCount(window), 1);
        auto* row = window.control<TextRow>(QStringLiteral("Lbl0"));
        auto* shadow = window.control<TextRow>(QStringLiteral("lblBak0"));
        QCOMPARE(row->text(), run.text().Lbl()[0].caption);
        QCOMPARE(shadow->text(), run.text().lblBak()[0].caption);
        QCOMPARE(row->color(), QColor(0, 255, 255));
        QCOMPARE(shadow->color(), QColor(0, 0, 0));
        // The gauges' outlines: the player's white, the opponent's pink.
        const std::map<QString, QColor> outlines{{"StrtesBak0", QColor(255, 255, 255)},
            {"Strtes0", QColor(255, 255, 255)}, {"StrtesBak1", QColor(255, 192, 255)},
            {"Strtes1", QColor(255, 192, 255)}};
        for (const auto& [name, outline] : outlines)
            QCOMPARE(window.control<Shape>(name)->outline(), outline);

        // The music timer is on and never polls: the sound device's notice of a stop is its tick.
        QVERIFY(run.music().BgmTim().enabled && run.music().BgmTim().interval == 0);
        for (const TimerState* timer : {&run.text().LblTim(), &run.battle().TaiTime(), &run.battle().BtlTime()})
            QVERIFY(!timer->enabled && timer->interval == 100);
        // The real timers follow: none ticks, and the music has none in the window.
        for (const char* name : {"LblTim", "TaiTime", "BtlTime"})
            QVERIFY2(!window.control<QTimer>(QLatin1String(name))->isActive(), name);
        for (const QTimer* timer : fom.findChildren<QTimer*>())
            QVERIFY2(!timer->isActive(), qPrintable(timer->objectName()));
        QVERIFY(!fom.findChild<QTimer*>(QStringLiteral("BgmTim")));

        // The speed menu pops up only: it is in no menu bar and hidden; its entries, in order,
        // each shown and enabled, none of them checked.
        auto* menu = window.control<QMenu>(QStringLiteral("menu"));
        QVERIFY(menu->isHidden());
        QVERIFY(fom.findChildren<QMenuBar*>().isEmpty());
        QStringList speeds;
        for (const QAction* entry : menu->actions()) {
            speeds << entry->text();
            QVERIFY2(entry->isVisible() && entry->isEnabled() && !entry->isChecked(), qPrintable(entry->text()));
        }
        QCOMPARE(speeds, (QStringList{"オフ", "速", "普", "遅", "超遅"}));
        for (qsizetype i = 0; i < speeds.size(); ++i)
            QCOMPARE(window.control<QAction>(QStringLiteral("speedmenu%1").arg(i))->text(), speeds[i]);

        // As painted, last: painting a control of a window not yet shown delivers the window's
        // pending resize, which lays it out. The buttons pale cyan with black captions;
        for (const auto& [name, caption] : captions) {
            const QImage face = window.control(name)->grab().toImage();
            QCOMPARE(mostPainted(face), QColor(192, 255, 255));
            int black = 0;
            for (int y = 0; y < face.height(); ++y)
                for (int x = 0; x < face.width(); ++x)
                    black += qGray(face.pixel(x, y)) < 40;
            QVERIFY2(black > 10, qPrintable(name + QStringLiteral(": no black caption")));
        }
        // the row's blank caption inks nothing (its cyan shows once the text rises), the
        // shadow's is inked in black;
        QCOMPARE(inkOf(row).pixels, 0);
        const Ink shadowInk = inkOf(shadow);
        QVERIFY(shadowInk.pixels > 10);
        QCOMPARE(shadowInk.darkest, QColor(Qt::black));
        // the gauges' frames outlined in their colours (the bars are drawn only on a gauge);
        for (const char* name : {"StrtesBak0", "StrtesBak1"}) {
            const QImage frame = window.control(QLatin1String(name))->grab().toImage();
            QVERIFY2(!frame.isNull(), name);
            QCOMPARE(frame.pixelColor(0, 0), outlines.at(QLatin1String(name)));
            QCOMPARE(frame.pixelColor(frame.width() - 1, frame.height() - 1), outlines.at(QLatin1String(name)));
        }
        // and the window black wherever no control stands.
        QCOMPARE(mostPainted(fom.grab().toImage()), QColor(Qt::black));
    }

    // Before the layout the scene area is hidden; once loaded, the scene area shows and every
    // button stands in the column right of it, inside the window, none over another.
    void beforeAndAfterTheLayout()
    {
        const QTemporaryDir empty; // never read: no scene is loaded
        Window window(empty.path());
        Fom& fom = *window.fom;
        const QWidget* pic = window.control(QStringLiteral("Pic"));
        QVERIFY(!pic->isVisibleTo(&fom));
        window.run().dispatch([&] { window.run().Form_Load(); });
        QVERIFY(window.fatal.reports.isEmpty());
        QVERIFY(pic->isVisibleTo(&fom));
        const QRect inside = fom.rect();
        const QRect scene = pic->geometry();
        QVERIFY(inside.contains(scene));
        QList<QPushButton*> buttons;
        for (const char* name : {"SetCom", "Com0", "Com1", "Com2", "BtlStrCom"})
            buttons << window.control<QPushButton>(QLatin1String(name));
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            const QRect place = buttons[i]->geometry();
            QVERIFY2(!place.isEmpty() && inside.contains(place), qPrintable(buttons[i]->text()));
            QVERIFY2(place.left() >= scene.right(), qPrintable(buttons[i]->text()));
            for (qsizetype j = 0; j < i; ++j)
                QVERIFY2(!place.intersects(buttons[j]->geometry()),
                    qPrintable(buttons[i]->text() + u'/' + buttons[j]->text()));
        }
    }

    // New rows are copies of element 0 until the reset sets their captions.
    void startUpRows()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        game.run.dispatch([&] { game.run.Form_Load(); });
        QCOMPARE(game.run.text().Lbl().size(), size_t(places::RowCount));
        QCOMPARE(game.run.text().lblBak()[7].caption, QStringLiteral("Label1"));
        QCOMPARE(game.run.text().Lbl()[7].caption, QStringLiteral(" "));
        game.run.dispatch([&] { game.run.Form_Activate(); });
        QCOMPARE(game.run.text().lblBak()[7].caption, QString());
        QVERIFY(game.fatal.reports.isEmpty());
    }

    // The window's new rows take element 0's colour and place; ClickMe is never moved and lets
    // clicks through.
    void startUpWindowRows()
    {
        GameFolder folder;
        folder.complete();
        Window window(folder.path());
        const QWidget* clickMeShape = window.control(QStringLiteral("ClickMe"));
        const QRect clickMe = clickMeShape->geometry();
        window.run().dispatch([&] { window.run().Form_Load(); });
        QCOMPARE(rowCount(window), places::RowCount);
        auto* row7 = window.control<TextRow>(QStringLiteral("Lbl7"));
        auto* shadow7 = window.control<TextRow>(QStringLiteral("lblBak7"));
        QCOMPARE(shadow7->text(), QStringLiteral("Label1"));
        QCOMPARE(row7->text(), QStringLiteral(" "));
        QCOMPARE(row7->color(), window.control<TextRow>(QStringLiteral("Lbl0"))->color());
        QCOMPARE(shadow7->color(), window.control<TextRow>(QStringLiteral("lblBak0"))->color());
        QCOMPARE(clickMeShape->geometry(), clickMe);
        // Its design-time place (8280, 5280, 375 × 375 twips): not one of the layout's places.
        QCOMPARE(clickMe, QRect(552, 352, 25, 25));
        QVERIFY(clickMeShape->testAttribute(Qt::WA_TransparentForMouseEvents));
        window.fom->activate();
        QCOMPARE(shadow7->text(), QString());
        QCOMPARE(clickMeShape->geometry(), clickMe);
    }

    // A shape's outline has all four edges inside it; its inside stays transparent.
    void shapeOutline()
    {
        QWidget parent;
        Shape shape(&parent, Qt::white);
        shape.setGeometry(0, 0, 12, 6);
        QImage image(12, 6, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        shape.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        for (const QPoint corner :
            {QPoint(0, 0), QPoint(11, 0), QPoint(0, 5), QPoint(11, 5), QPoint(6, 5), QPoint(11, 3)})
            QCOMPARE(image.pixelColor(corner), QColor(Qt::white));
        QCOMPARE(qAlpha(image.pixel(6, 3)), 0);
    }

    // On a button a double click is two clicks (on a row it is one: see the scroller).
    void buttonDoubleClick()
    {
        GameFolder folder;
        folder.complete();
        Window window(folder.path());
        window.startUp();
        window.fom->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.fom.get()));
        auto* action = window.control<QPushButton>(QStringLiteral("Com0"));
        QSignalSpy clicks(action, &QPushButton::clicked);
        action->show();
        doubleClick(action);
        QCOMPARE(clicks.size(), 2);
    }
};

QTEST_MAIN(ControlsTest)
#include "test_controls.moc"
