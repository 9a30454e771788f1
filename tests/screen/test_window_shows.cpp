// What the window shows is what the run's state says, control by control, in every state a run
// can be in: each row's caption and visibility, the buttons, the gauges' bars and frames where
// the battle put them, the scene area and its picture, and the timers that tick.
#include "base/Places.h"
#include "playing.h"
#include "screen/layout.h"
#include "support/GameFolder.h"

#include <QtTest>
#include <set>

using namespace olvenna;

namespace {

enum class State { TextRising, TextEnded, WaitBeforeBattle, BattleRound, AfterFatal };

// A place in pixels over `area`, in units of a scale of `units` over it: for the reports.
QString inUnits(const QRect& pixels, QSizeF units, QSize area)
{
    const double x = units.width() / area.width();
    const double y = units.height() / area.height();
    return QStringLiteral("(%1, %2, %3 × %4)")
        .arg(pixels.x() * x, 0, 'f', 2)
        .arg(pixels.y() * y, 0, 'f', 2)
        .arg(pixels.width() * x, 0, 'f', 2)
        .arg(pixels.height() * y, 0, 'f', 2);
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2
        && std::abs(qBlue(a) - qBlue(b)) <= 2;
}

// Compares every control of the window with the run's state; every control the window has is
// compared, or named as one nobody compares.
class Comparison {
public:
    Comparison(const Window& window, QRect clickMe) : window_(window), clickMe_(clickMe) {}

    QStringList differences()
    {
        const Run& run = window_.run();
        const QSize client = window_.fom->size();
        const QWidget* pic = control(QStringLiteral("Pic"));
        const QSize area = pic->size();

        // The scene area over the window, showing the held picture or black.
        shows(QStringLiteral("Pic"), run.picture().PicVisible());
        placed(QStringLiteral("Pic"), places::Pic, places::WindowUnits, client);
        const QImage& surface = window_.control<PictureBox>(QStringLiteral("Pic"))->surface();
        const QImage& held = run.picture().E();
        if (!surface.isNull()) {
            const QRgb shown = surface.pixel(surface.width() / 2, surface.height() / 2);
            const QRgb wanted
                = run.picture().PicPainted() ? held.pixel(held.width() / 2, held.height() / 2) : qRgb(0, 0, 0);
            if (!near(shown, wanted))
                differ(QStringLiteral("Pic shows %1, the run %2").arg(QColor(shown).name(), QColor(wanted).name()));
        } else if (run.picture().PicPainted()) {
            differ(QStringLiteral("Pic shows nothing, the run a picture"));
        }

        // The rows and their shadows: as many as the run's, each its caption, its visibility and
        // its place in the scene area.
        const std::vector<Label>& rows = run.text().Lbl();
        const std::vector<Label>& shadows = run.text().lblBak();
        for (size_t i = 0; i < rows.size(); ++i) {
            const QString row = QStringLiteral("Lbl%1").arg(i);
            const QString shadow = QStringLiteral("lblBak%1").arg(i);
            captioned(row, rows[i].caption);
            captioned(shadow, shadows[i].caption);
            shows(row, rows[i].visible);
            shows(shadow, shadows[i].visible);
            placed(row, places::Lbl(int(i)), places::SceneUnits, area);
            placed(shadow, places::lblBak(int(i)), places::SceneUnits, area);
        }

        // The buttons: the advance button the run's, the settings always there, the actions the
        // battle's.
        shows(QStringLiteral("BtlStrCom"), run.BtlStrCom().visible);
        placed(QStringLiteral("BtlStrCom"), places::BtlStrCom, places::WindowUnits, client);
        shows(QStringLiteral("SetCom"), true);
        placed(QStringLiteral("SetCom"), places::SetCom, places::WindowUnits, client);
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("Com%1").arg(i);
            shows(name, run.battle().Com()[size_t(i)].visible);
            placed(name, places::Com(i), places::WindowUnits, client);
        }

        // The gauges: bars and frames where the battle put them, while they show.
        for (size_t i = 0; i < 2; ++i) {
            for (const auto& [name, bar] : {std::pair{QStringLiteral("Strtes%1").arg(i), run.battle().Strtes()[i]},
                     std::pair{QStringLiteral("StrtesBak%1").arg(i), run.battle().StrtesBak()[i]}}) {
                shows(name, bar.visible);
                if (bar.visible)
                    placed(name, bar.place, places::SceneUnits, area);
            }
        }

        // The timers: a real one ticks exactly while the run's does.
        ticks(QStringLiteral("LblTim"), run.text().LblTim());
        ticks(QStringLiteral("TaiTime"), run.battle().TaiTime());
        ticks(QStringLiteral("BtlTime"), run.battle().BtlTime());

        // The window's own: ClickMe never moves and always shows; the speed menu shows only
        // when the player opens it.
        shows(QStringLiteral("ClickMe"), true);
        if (control(QStringLiteral("ClickMe"))->geometry() != clickMe_)
            differ(QStringLiteral("ClickMe moved"));
        shows(QStringLiteral("menu"), false);
        // The player's comforts: the look back's mark while the rows look back; the note of the
        // volume only after a volume key.
        shows(QStringLiteral("lookBackMark"), run.text().lookingBack());
        shows(QStringLiteral("volumeNote"), false);

        for (const QWidget* widget : window_.fom->findChildren<QWidget*>())
            if (!compared_.count(widget->objectName()))
                differ(QStringLiteral("the control \"%1\" (%2) is compared with nothing")
                           .arg(widget->objectName(), QLatin1String(widget->metaObject()->className())));
        for (const QTimer* timer : window_.fom->findChildren<QTimer*>())
            if (!compared_.count(timer->objectName()))
                differ(QStringLiteral("the timer \"%1\" is compared with nothing").arg(timer->objectName()));
        return differences_;
    }

private:
    QWidget* control(const QString& name)
    {
        compared_.insert(name);
        return window_.control(name);
    }
    void differ(const QString& difference) { differences_ << difference; }

    void shows(const QString& name, bool visible)
    {
        const bool shown = control(name)->isVisible();
        if (shown != visible)
            differ(QStringLiteral("%1 is %2 where the run has it %3")
                       .arg(name, shown ? "shown" : "hidden", visible ? "shown" : "hidden"));
    }
    void captioned(const QString& name, const QString& caption)
    {
        compared_.insert(name);
        const QString shown = window_.control<TextRow>(name)->text();
        if (shown != caption)
            differ(QStringLiteral("%1 reads \"%2\" where the run has \"%3\"").arg(name, shown, caption));
    }
    void placed(const QString& name, const QRectF& place, QSizeF units, QSize area)
    {
        const QRect shown = control(name)->geometry();
        const QRect wanted = unitsToPixels(place, units, area);
        if (shown != wanted)
            differ(QStringLiteral("%1 stands at %2 where the run has %3")
                       .arg(name, inUnits(shown, units, area), inUnits(wanted, units, area)));
    }
    void ticks(const QString& name, const TimerState& state)
    {
        compared_.insert(name);
        const bool active = window_.control<QTimer>(name)->isActive();
        if (active != state.ticking())
            differ(QStringLiteral("%1 %2 where the run's %3")
                       .arg(name, active ? "ticks" : "is stopped", state.ticking() ? "ticks" : "is stopped"));
    }

    const Window& window_;
    QRect clickMe_;
    std::set<QString> compared_;
    QStringList differences_;
};

} // namespace

Q_DECLARE_METATYPE(State)

class WindowShowsTest : public QObject {
    Q_OBJECT

private slots:
    void states_data()
    {
        QTest::addColumn<State>("state");
        QTest::newRow("text rising") << State::TextRising;
        QTest::newRow("text ended") << State::TextEnded;
        QTest::newRow("the wait before a battle") << State::WaitBeforeBattle;
        QTest::newRow("a battle in its round") << State::BattleRound;
        QTest::newRow("after the fatal report") << State::AfterFatal;
    }
    void states()
    {
        QFETCH(State, state);
        GameFolder folder;
        folder.complete();
        folder.picture(QStringLiteral("0"), QSize(64, 48), Qt::darkRed);
        if (state == State::AfterFatal)
            folder.remove(QStringLiteral("txt/0.txt")); // the first battle scene cannot load
        Window window(folder.path());
        const QRect clickMe = window.control(QStringLiteral("ClickMe"))->geometry();
        // Started as the program starts it, shown; the first activation at once.
        window.fom->start();
        window.fom->activate();
        Run& run = window.run();
        QVERIFY(window.fom->isVisible());

        switch (state) {
        case State::TextRising:
            playing::tick(run);
            playing::tick(run);
            QVERIFY(run.text().LblTim().ticking());
            break;
        case State::TextEnded:
            window.scrollToEnd();
            QVERIFY(!run.text().LblTim().enabled);
            break;
        case State::WaitBeforeBattle:
            // Advanced while the text still rises: the rows hide and the scroller ticks on.
            playing::tick(run);
            playing::tick(run);
            playing::advance(run);
            QVERIFY(run.battle().TaiTime().ticking() && run.text().LblTim().ticking());
            break;
        case State::BattleRound:
            playing::toBattleRound(run, window.random);
            playing::attack(run, window.random, 0.99f); // the player's bar shorter than its frame
            // The scene's text rises on behind the battle, in hidden rows.
            playing::tick(run);
            playing::tick(run);
            QCOMPARE(window.rows().last(), QStringLiteral("0 1"));
            QVERIFY(run.battle().BtlTime().ticking());
            QVERIFY(run.battle().Strtes()[0].place.width() < run.battle().StrtesBak()[0].place.width());
            break;
        case State::AfterFatal:
            playing::tick(run);
            playing::advance(run);
            QVERIFY(run.text().LblTim().ticking());
            playing::endWait(run, window.random);
            QVERIFY(run.isHalted());
            QVERIFY(!run.text().LblTim().ticking()); // stopped by the halt
            QCOMPARE(window.fatal.reports.size(), 1);
            break;
        }
        if (state != State::AfterFatal)
            QVERIFY2(window.fatal.reports.isEmpty(), qPrintable(window.fatal.reports.join(u'\n')));

        Comparison comparison(window, clickMe);
        const QStringList differences = comparison.differences();
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral("\n  "))));
    }
};

QTEST_MAIN(WindowShowsTest)
#include "test_window_shows.moc"
