// Start-up, the reset, the advance button, the shutdown, and the loader's recovery and
// fatal failures, through a window on small game folders.
#include "support/GameFolder.h"
#include "support/phases.h"

#include <QDir>
#include <QtTest>

class FlowTest : public QObject {
    Q_OBJECT

private slots:
    void startUp()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        game.fom->dispatch([&] { game.fom->Form_Load(); });
        Fom& fom = *game.fom;
        // Relative to the game folder's handle: its path is in none of them.
        QCOMPARE(fom.appDir, QString());
        QCOMPARE(fom.txtDir, QStringLiteral("txt/"));
        QCOMPARE(fom.imgDir, QStringLiteral("img/"));
        QCOMPARE(fom.bgm.bgmEnabled, int16_t(-1));
        QCOMPARE(fom.Lbl.size(), 11);
        QCOMPARE(fom.lblBak.size(), 11);
        for (int i = 0; i < 11; ++i)
            QVERIFY(fom.Lbl[i]->isVisibleTo(fom.Pic) && fom.lblBak[i]->isVisibleTo(fom.Pic));
        QCOMPARE(fom.LblTim.interval(), 1000);
        QVERIFY(!fom.LblTim.isEnabled());
        QVERIFY(fom.Pic->isVisibleTo(&fom)); // the layout ran
        QCOMPARE(game.sound.commands.first(), QByteArray("close MIDI notify"));
        QCOMPARE(game.sound.commands.at(1), QByteArray("open \"bgm.wav\" alias MIDI"));
        QCOMPARE(game.sound.commands.at(2), QByteArray("play MIDI notify"));

        game.fom->dispatch([&] { game.fom->Form_Activate(); });
        QCOMPARE(fom.stageNo, int16_t(-1));
        QCOMPARE(fom.gauge[0], int16_t(600));
        QCOMPARE(fom.sceneMode, uint8_t(ModeWait));
        QVERIFY(fom.LblTim.isTicking());
        QVERIFY(fom.BtlStrCom->isVisibleTo(&fom));
        QVERIFY(!fom.Strtes[0]->isVisibleTo(fom.Pic) && !fom.StrtesBak[1]->isVisibleTo(fom.Pic));
        QCOMPARE(fom.files.openCount(), 1);
        QVERIFY(game.fatal.reports.isEmpty());
    }

    // The reset runs once, after the window is first shown, with no window manager to say
    // it became active; showing it again does not reset the game.
    void activateOnceAfterShow()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        game.fom->start();
        QTRY_COMPARE(game.fom->files.openCount(), 1);
        game.fom->stageNo = 3;
        game.fom->hide();
        game.fom->show();
        game.fom->activateWindow();
        QCoreApplication::processEvents();
        QCOMPARE(game.fom->stageNo, int16_t(3));
    }

    void advance_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("stageNo");
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<bool>("battling");
        QTest::newRow("wait") << int(ModeWait) << 0 << true << false;
        QTest::newRow("battle") << int(ModeBattle) << -1 << false << true;
        QTest::newRow("restart") << int(ModeRestart) << -1 << false << false;
        QTest::newRow("other value") << 7 << -1 << false << false;
    }
    void advance()
    {
        QFETCH(int, mode);
        QFETCH(int, stageNo);
        QFETCH(bool, waiting);
        QFETCH(bool, battling);
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        game.startUp();
        Fom& fom = *game.fom;
        fom.sceneMode = uint8_t(mode);
        fom.LblTim_Timer(); // the text is still scrolling
        fom.BtlStrCom_Click();
        for (int i = 0; i < 11; ++i) // a restart shows the opening's rows again
            QCOMPARE(fom.Lbl[i]->isVisibleTo(fom.Pic) && fom.lblBak[i]->isVisibleTo(fom.Pic), mode == ModeRestart);
        QCOMPARE(fom.stageNo, int16_t(stageNo));
        QCOMPARE(fom.TaiTime.isEnabled(), waiting);
        QCOMPARE(fom.BtlTime.isEnabled(), battling);
        QCOMPARE(fom.Com[0]->isVisibleTo(&fom), battling);
        // The advance leaves the text timer and the file alone; a restart loads the opening anew.
        QVERIFY(fom.LblTim.isEnabled());
        QCOMPARE(fom.files.openCount(), 1);
        QCOMPARE(fom.BtlStrCom->isVisibleTo(&fom), mode == ModeRestart);
    }

    void shutdown()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        game.startUp();
        game.sound.commands.clear();
        game.fom->Form_Unload();
        QCOMPARE(game.fom->files.openCount(), 0);
        QCOMPARE(game.sound.commands, QList<QByteArray>{"close MIDI notify"});

        Game never(folder.path()); // no file was ever opened: the music is still closed
        never.fom->Form_Unload();
        QCOMPARE(never.sound.commands, QList<QByteArray>{"close MIDI notify"});
    }

    void ending()
    {
        GameFolder folder;
        folder.complete();
        folder.text(QStringLiteral("end"), "ending line\r\n");
        Game game(folder.path());
        game.startUp();
        game.fom->LoadScene(int16_t(6), ModeBattle);
        QCOMPARE(game.fom->sceneMode, uint8_t(ModeRestart));
        game.fom->LblTim_Timer();
        game.fom->LblTim_Timer();
        QCOMPARE(game.rows().last(), QStringLiteral("ending line")); // no line was taken as a number
    }

    void loadTwice()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        game.startUp();
        for (int i = 0; i < 2; ++i) {
            game.fom->LoadScene(QStringLiteral("1_"), ModeWait);
            QCOMPARE(game.scrollToEnd(), 5);
            QCOMPARE(game.rows().last(), QStringLiteral("1_ 3"));
            QCOMPARE(game.fom->files.openCount(), 1);
        }
        QVERIFY(game.fatal.reports.isEmpty());
    }

    // A letter case made on Windows plays.
    void otherLetterCase()
    {
        GameFolder folder;
        folder.complete();
        QVERIFY(QDir(folder.path()).rename(QStringLiteral("img"), QStringLiteral("IMG")));
        QVERIFY(QFile::rename(folder.path() + "/IMG/opn.jpg", folder.path() + "/IMG/OPN.JPG"));
        QVERIFY(QFile::rename(folder.path() + "/txt/opn.txt", folder.path() + "/txt/Opn.TXT"));
        Game game(folder.path());
        game.startUp();
        QVERIFY2(game.fatal.reports.isEmpty(), qPrintable(game.fatal.reports.join(u'\n')));
        game.scrollToEnd();
        QCOMPARE(game.rows().last(), QStringLiteral("opn 3"));
    }

    // Each of these fails on both passes of the loader: exactly one fatal report, naming the
    // file, with every timer stopped; and nothing runs after it.
    void fatalLoad_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("remove");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("named");
        QTest::newRow("missing picture") << "opn" << "img/opn.jpg" << QByteArray() << "img/opn.jpg";
        QTest::newRow("missing text") << "opn" << "txt/opn.txt" << QByteArray() << "txt/opn.txt";
        QTest::newRow("corrupt picture") << "opn" << QString() << QByteArray() << "img/opn.jpg";
        QTest::newRow("empty battle file") << "0" << QString() << QByteArray("") << "txt/0.txt";
        QTest::newRow("number out of range") << "0" << QString() << QByteArray("255.5\r\nx") << "txt/0.txt";
        QTest::newRow("missing text folder") << "opn" << "txt" << QByteArray() << "txt/opn.txt";
    }
    void fatalLoad()
    {
        QFETCH(QString, scene);
        QFETCH(QString, remove);
        QFETCH(QByteArray, text);
        QFETCH(QString, named);
        GameFolder folder;
        folder.complete();
        if (remove == QLatin1String("txt"))
            QDir(folder.path() + "/txt").removeRecursively();
        else if (!remove.isEmpty())
            folder.remove(remove);
        else if (scene == QLatin1String("opn")) {
            QFile corrupt(folder.path() + "/img/opn.jpg");
            QVERIFY(corrupt.open(QIODevice::WriteOnly));
            corrupt.write("not a picture");
        } else {
            folder.text(scene, text);
        }
        Game game(folder.path());
        game.startUp();
        if (scene != QLatin1String("opn")) {
            QVERIFY(game.fatal.reports.isEmpty());
            game.fom->BtlStrCom_Click(); // the wait for stage 0
            game.random.script({0.0f});
            game.fom->dispatch([&] { game.fom->TaiTime_Timer(); });
        }
        QCOMPARE(game.fatal.reports.size(), 1);
        QVERIFY2(game.fatal.reports[0].startsWith(named + QStringLiteral(": ")), qPrintable(game.fatal.reports[0]));
        QVERIFY(game.fom->isHalted());
        for (const Timer* timer : {&game.fom->BgmTim, &game.fom->LblTim, &game.fom->TaiTime, &game.fom->BtlTime})
            QVERIFY(!timer->isTicking());
        game.fom->dispatch([&] { game.fom->Form_Activate(); });
        QCOMPARE(game.fatal.reports.size(), 1);
    }

    // A run started at a scene stands as a run that reached it in play: the stage its name
    // implies, both gauges full, the loader's mode for the name; and its advance button leads
    // on to the scene that follows it in play.
    void startAt_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<int>("stageNo");
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("next");
        QTest::newRow("opn") << "opn" << -1 << int(Phase::Opening) << "0";
        for (int stage = 0; stage < 6; ++stage) {
            const QString battle = QString::number(stage);
            const QString victory = battle + u'_';
            QTest::newRow(qPrintable(battle)) << battle << stage << int(Phase::BattleScene) << victory;
            QTest::newRow(qPrintable(victory)) << victory << stage << int(Phase::Victory)
                                               << (stage == 5 ? QStringLiteral("end") : QString::number(stage + 1));
        }
        QTest::newRow("badend") << "badend" << 0 << int(Phase::BadEnding) << "opn";
        QTest::newRow("end") << "end" << 6 << int(Phase::Ending) << "opn";
    }
    void startAt()
    {
        QFETCH(QString, scene);
        QFETCH(int, stageNo);
        QFETCH(int, phase);
        QFETCH(QString, next);
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        Fom& fom = *game.fom;
        fom.dispatch([&] { fom.Form_Load(); });
        fom.gauge = {-20, -30, 0}; // what a lost battle leaves
        fom.dispatch([&] { fom.StartAt(scene); });
        QVERIFY2(game.fatal.reports.isEmpty(), qPrintable(game.fatal.reports.join(u'\n')));
        QCOMPARE(openScene(fom), scene);
        QCOMPARE(fom.stageNo, int16_t(stageNo));
        QCOMPARE(fom.gauge[0], int16_t(600));
        QCOMPARE(fom.gauge[1], int16_t(600));
        const QString mismatch = phaseMismatch(fom, Phase(phase));
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

        fom.dispatch([&] { fom.BtlStrCom_Click(); });
        switch (Phase(phase)) {
        case Phase::Opening:
        case Phase::Victory:
            QCOMPARE(fom.stageNo, int16_t(stageNo + 1));
            QVERIFY(phaseMismatch(fom, Phase::Waiting).isEmpty());
            game.random.script({0.0f});
            fom.dispatch([&] { fom.TaiTime_Timer(); });
            break;
        case Phase::BattleScene:
            QVERIFY(phaseMismatch(fom, Phase::Battle).isEmpty());
            fom.dispatch([&] { fom.ChangeGauge(-600, 1, false); }); // the battle is won
            break;
        default:
            QCOMPARE(fom.stageNo, int16_t(-1));
            break;
        }
        QVERIFY2(game.fatal.reports.isEmpty(), qPrintable(game.fatal.reports.join(u'\n')));
        QCOMPARE(openScene(fom), next);
    }

    // Without a scene to start at, the first activation is the reset, as designed; with one,
    // the run starts there.
    void activateStartsAtScene_data()
    {
        QTest::addColumn<QString>("startScene");
        QTest::addColumn<QString>("opened");
        QTest::newRow("none") << QString() << "opn";
        QTest::newRow("3") << "3" << "3";
    }
    void activateStartsAtScene()
    {
        QFETCH(QString, startScene);
        QFETCH(QString, opened);
        GameFolder folder;
        folder.complete();
        Game game(folder.path(), 1024, startScene);
        game.startUp();
        QVERIFY(game.fatal.reports.isEmpty());
        QCOMPARE(openScene(*game.fom), opened);
    }

    // A picture that fails once and then loads (the recovery point) shows the scene.
    void recoveryLoadsAgain()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        game.startUp();
        game.fom->LoadScene(QStringLiteral("2_"), ModeWait);
        QCOMPARE(game.fom->fileNo, 1);
        QCOMPARE(game.fom->files.openCount(), 1);
    }
};

QTEST_MAIN(FlowTest)
#include "test_flow.moc"
