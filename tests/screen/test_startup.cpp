// The built program started where a window cannot be shown or Japanese cannot be drawn: one
// clear line and a failure status where there is no display, one warning and play where
// there is no Japanese font; the checker gives the same warning.
#include "base/GameDir.h"
#include "support/GameFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

namespace {

enum class Outcome { Ends, Plays };

const QString NoFont
    = QStringLiteral("no font with Japanese glyphs is installed: Japanese text shows as boxes; the Debian package "
                     "fonts-ipafont-gothic brings one");
const QString NoFontJapanese = QStringLiteral("日本語の字形を持つフォントがありません: 日本語は四角で表示されます。"
                                              "Debian パッケージ fonts-ipafont-gothic で入ります");

// The checker names the folder of the game's texts, where the font would be needed.
const QString TextFolder = olvenna::txtDir.chopped(1);

bool hasJapanese(const QString& line)
{
    return std::any_of(line.begin(), line.end(), [](QChar c) { return c.unicode() > 0xff; });
}

// How long the bundled game, beside the program, takes to draw the first two lines of its
// opening that hold Japanese, and one tick more: played through by a run of that very game
// at the pace it starts with. 0 if the opening has no such lines or the run failed.
int openingDrawnMs()
{
    olvenna::Game game(QFileInfo(QStringLiteral(OLVENNA_PROGRAM)).absolutePath());
    game.startUp();
    int ticks = 0;
    int japanese = 0;
    while (japanese < 2 && game.run.text().LblTim().ticking() && ticks < 1000) {
        game.run.dispatch([&game] { game.run.LblTim_Timer(); });
        ++ticks;
        japanese += hasJapanese(game.rows().last());
    }
    if (japanese < 2 || !game.fatal.reports.isEmpty())
        return 0;
    return (ticks + 1) * game.run.text().LblTim().interval;
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir scratch;
    QString emptyFonts; // a font configuration that lists no font at all
    int playMs = 0;     // how long a game that plays is watched

private slots:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        emptyFonts = scratch.filePath(QStringLiteral("fonts.conf"));
        QFile config(emptyFonts);
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><cachedir>"
            + scratch.filePath(QStringLiteral("cache")).toUtf8() + "</cachedir></fontconfig>\n");
        // The settings a later version wrote, in a config folder of their own.
        QVERIFY(QDir().mkpath(scratch.filePath(QStringLiteral("later/olvenna"))));
        QFile later(scratch.filePath(QStringLiteral("later/olvenna/olvenna.ini")));
        QVERIFY(later.open(QIODevice::WriteOnly));
        later.write("[General]\nversion=7\n");
        later.close();
        playMs = openingDrawnMs();
        QVERIFY2(playMs > 0, "the bundled opening shows no two lines of Japanese");
    }

    void startUp_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("environment"); // NAME=VALUE to set, NAME alone to remove; @scratch: a folder
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("line"); // the one line on standard error (or output) that begins so
        const QString game = QStringLiteral(OLVENNA_PROGRAM);
        QTest::newRow("DISPLAY not set") << game << QStringList{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}
                                         << Outcome::Ends << 1
                                         << QStringLiteral("olvenna: cannot open a display: DISPLAY is not set");
        // No server listens on so high a display number.
        QTest::newRow("a display that does not answer")
            << game << QStringList{"DISPLAY=:4093", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"} << Outcome::Ends << 1
            << QStringLiteral("olvenna: cannot open a display: cannot connect to the display \":4093\"");
        QTest::newRow("a display name that is not one")
            << game << QStringList{"DISPLAY=nowhere", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"} << Outcome::Ends << 1
            << QStringLiteral("olvenna: cannot open a display: DISPLAY \"nowhere\" is not a display name");
        // Wayland chosen by name, with no compositor: Qt would abort.
        QTest::newRow("a Wayland display that does not answer")
            << game
            << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=olvenna-nowhere", "XDG_RUNTIME_DIR=@scratch"}
            << Outcome::Ends << 1
            << QStringLiteral("olvenna: cannot open a Wayland display: cannot connect to \"@scratch/olvenna-nowhere\"");
        QTest::newRow("Wayland with no runtime folder")
            << game << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"} << Outcome::Ends
            << 1 << QStringLiteral("olvenna: cannot open a Wayland display: XDG_RUNTIME_DIR is not set");
        QTest::newRow("no Japanese font: the game plays")
            << game << QStringList{"FONTCONFIG_FILE=@fonts", "QT_QPA_PLATFORM=offscreen"} << Outcome::Plays << 0
            << QStringLiteral("olvenna: warning: ") + NoFont;
        QTest::newRow("no Japanese font: the checker warns")
            << QStringLiteral(OLVENNA_CHECK) << QStringList{"FONTCONFIG_FILE=@fonts", "QT_QPA_PLATFORM=offscreen"}
            << Outcome::Ends << 0
            << TextFolder + QStringLiteral(": warning: ") + NoFont + QStringLiteral(" (the game plays on)");
        // Settings the game cannot take are set aside in one line, and it plays.
        QTest::newRow("settings of a later version: the game plays")
            << game << QStringList{"XDG_CONFIG_HOME=@scratch/later", "QT_QPA_PLATFORM=offscreen"} << Outcome::Plays << 0
            << QStringLiteral("olvenna: warning: @scratch/later/olvenna/olvenna.ini: written by a later version (7); "
                              "the choices start afresh");
        // The same in the player's language.
        QTest::newRow("DISPLAY not set, in Japanese")
            << game << QStringList{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG=ja_JP.UTF-8"} << Outcome::Ends
            << 1 << QStringLiteral("olvenna: ディスプレイを開けません: DISPLAY が設定されていません");
        QTest::newRow("no Japanese font: the game plays, in Japanese")
            << game << QStringList{"FONTCONFIG_FILE=@fonts", "QT_QPA_PLATFORM=offscreen", "LANG=ja_JP.UTF-8"}
            << Outcome::Plays << 0 << QStringLiteral("olvenna: 警告: ") + NoFontJapanese;
        QTest::newRow("no Japanese font: the checker warns, in Japanese")
            << QStringLiteral(OLVENNA_CHECK)
            << QStringList{"FONTCONFIG_FILE=@fonts", "QT_QPA_PLATFORM=offscreen", "LANG=ja_JP.UTF-8"} << Outcome::Ends
            << 0
            << TextFolder + QStringLiteral(": warning: ") + NoFontJapanese + QStringLiteral("（ゲームは続きます）");
    }
    void startUp()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, environment);
        QFETCH(Outcome, outcome);
        QFETCH(int, status);
        QFETCH(QString, line);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        for (const QString& entry : environment) {
            const qsizetype equals = entry.indexOf(u'=');
            if (equals < 0)
                env.remove(entry);
            else
                env.insert(entry.left(equals),
                    QString(entry.mid(equals + 1))
                        .replace(QStringLiteral("@fonts"), emptyFonts)
                        .replace(QStringLiteral("@scratch"), scratch.path()));
        }
        line.replace(QStringLiteral("@scratch"), scratch.path());
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, {});
        QVERIFY2(process.waitForStarted(10'000), qPrintable(process.errorString()));
        if (outcome == Outcome::Plays) {
            // Still playing once the opening has drawn its first lines of Japanese.
            QVERIFY2(!process.waitForFinished(playMs), "the game ended");
            process.terminate();
        }
        QVERIFY2(process.waitForFinished(30'000), "the program did not end");
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        if (outcome == Outcome::Ends) {
            QCOMPARE(process.exitStatus(), QProcess::NormalExit); // no abort
            QCOMPARE(process.exitCode(), status);
        }
        // The one line, and from the game no other line of its own, whatever the libraries add.
        const QStringList lines = (errors + output).split(u'\n', Qt::SkipEmptyParts);
        auto linesBeginning = [&](const QString& start) {
            return std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(start); });
        };
        QVERIFY2(linesBeginning(line) == 1, qPrintable(errors + output));
        if (program == QLatin1String(OLVENNA_PROGRAM))
            QVERIFY2(linesBeginning(QStringLiteral("olvenna:")) == 1, qPrintable(errors + output));
    }
};

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
