// The bundled game, read the way the loader reads it, and played through to its end.
#include "presentation/TextFiles.h"
#include "battle/Battle.h"
#include "game/scenario.h"
#include "presentation/picture.h"
#include "screen/fonts.h"
#include "support/GameFolder.h"
#include "support/phases.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <QtTest>

using namespace olvenna;

namespace {
const QString Sample = QStringLiteral(SAMPLE_GAME_DIR);
}

// The first tests check the folder's files one by one, looping over sceneNames() or the six
// stages. playedToTheEnd() then takes the same folder through Game, so files that pass singly must
// also work in the order of a run.
class SampleGameTest : public QObject {
    Q_OBJECT

private slots:
    void texts_data()
    {
        QTest::addColumn<QString>("scene");
        for (const QString& name : sceneNames())
            QTest::newRow(qPrintable(name)) << name;
    }
    void texts()
    {
        QFETCH(QString, scene);
        const QString path = Sample + "/txt/" + scene + ".txt";
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.endsWith("\r\n"));
        // Equal counts mean that no CR or LF stands alone: "a\r\nb\n" holds two LF but one CR LF
        // and would fail.
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));

        TextFiles files;
        files.open(1, GameDir::open(QFile::encodeName(Sample)).openFile("txt/" + scene + ".txt"));
        // A battle scene has a one-character name such as "3", while its victory scene is "3_".
        // Its first line is the action number, read here so that the loop below does not count it
        // as a shown row.
        const bool battle = scene.size() == 1;
        if (battle) {
            const auto action = correctActionOf(files.lineInput(1));
            QVERIFY(action && *action <= 2);
        }
        int shown = 0;
        bool ended = false;
        const QFontMetrics metrics(defaultFont());
        while (!files.eof(1)) {
            const QString line = files.lineInput(1);
            // Tested before the check of ended, so the lines behind the marker must decode too,
            // though their number and width do not matter.
            QVERIFY2(!line.contains(QChar::ReplacementCharacter), qPrintable(line));
            if (ended)
                continue;
            if (line.contains(EndMarker)) {
                ended = true;
                continue;
            }
            ++shown;
            QVERIFY2(metrics.horizontalAdvance(line) <= 480, qPrintable(line)); // a row is 512 px at 1024
        }
        QVERIFY2(shown >= 8 && shown <= 25, qPrintable(QString::number(shown)));
    }

    void battlesUseEveryAction()
    {
        QSet<int> actions;
        for (int stage = 0; stage < 6; ++stage) {
            TextFiles files;
            files.open(1, GameDir::open(QFile::encodeName(Sample)).openFile("txt/" + QString::number(stage) + ".txt"));
            actions << *correctActionOf(files.lineInput(1));
        }
        // The set drops repeats: the six battles may share actions, but 0, 1 and 2 must each occur
        // and no other number may.
        QCOMPARE(actions, (QSet<int>{0, 1, 2}));
    }

    void somewhereNotesFollowTheMarker()
    {
        bool found = false;
        for (const QString& name : sceneNames()) {
            QFile file(Sample + "/txt/" + name + ".txt");
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            const auto marker = bytes.indexOf("*** end\r\n");
            // The marker line takes 9 bytes with its CR LF. In a file of 100 bytes that ends with
            // it, marker is 91, and 91 + 9 is not below 100, so that file does not count.
            found = found || (marker >= 0 && marker + 9 < bytes.size());
        }
        QVERIFY(found);
    }

    void pictures()
    {
        QSet<QByteArray> seen;
        for (const QString& name : sceneNames()) {
            const QString path = Sample + "/img/" + name + ".jpg";
            const QImage picture = loadPictureFile(path);
            // Drawn for the square scene area, large enough to stay sharp on a 4K screen.
            QCOMPARE(picture.size(), QSize(1536, 1536));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // FF C0 opens a baseline frame and FF C2 a progressive one. JPEG puts 00 after an FF
            // in the compressed data, so the data cannot imitate either pair.
            QVERIFY2(bytes.contains("\xff\xc0") && !bytes.contains("\xff\xc2"), "a baseline JPEG");
            seen << QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        }
        // Equal files have equal hashes, so one picture used under two scene names would leave
        // fewer than 15.
        QCOMPARE(seen.size(), 15);
        QVERIFY(!QImage(Sample + "/icon/olvenna.png").isNull());
        QCOMPARE(QImage(Sample + "/icon/olvenna.png").size(), QSize(32, 32));
    }

    // Played through with a scripted random source: each battle won with its scene's action.
    void playedToTheEnd()
    {
        Game game(Sample);
        Run& run = game.run;
        game.startUp();
        QCOMPARE(openScene(run), QStringLiteral("opn"));
        for (int stage = 0; stage < 6; ++stage) {
            game.scrollToEnd();
            run.BtlStrCom_Click();
            game.random.script({0.0f});
            run.TaiTime_Timer();
            QCOMPARE(openScene(run), QString::number(stage));
            game.scrollToEnd();
            run.BtlStrCom_Click();
            game.random.otherwise = 0.9f;
            // The bound turns a battle that never ends into a failed scene comparison below
            // instead of a hang.
            for (int click = 0; click < 50 && run.battle().BtlTime().enabled; ++click) {
                run.Com_Click(int16_t(run.battle().correctAction()));
                run.BtlTime_Timer();
            }
            QCOMPARE(openScene(run), QString::number(stage) + u'_');
        }
        run.BtlStrCom_Click();
        game.random.script({0.0f});
        run.TaiTime_Timer();
        QVERIFY(phaseMismatch(run, Phase::Ending).isEmpty());
        QVERIFY(game.scrollToEnd() > 8);
        run.BtlStrCom_Click();
        QCOMPARE(openScene(run), QStringLiteral("opn"));
        QVERIFY(game.fatal.reports.isEmpty());
    }
};

// Font metrics need a GUI application object, which QTEST_GUILESS_MAIN would not create.
QTEST_MAIN(SampleGameTest)
#include "test_sample_game.moc"
