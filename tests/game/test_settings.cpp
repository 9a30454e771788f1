// The player's choices kept between runs: the settings file in the XDG config folder, read at
// the start and written at a change, and how a run starts from them and hands on its changes.
// A file that cannot be taken is named in one warning and replaced at the next change; nothing
// is written while nothing changed.
#include "game/Settings.h"
#include "music/MusicVolume.h"
#include "presentation/speed.h"
#include "support/GameFolder.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace olvenna;

Q_DECLARE_METATYPE(olvenna::Choices)

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Keeps every change the run hands on.
struct KeptChoices final : ChoiceStore {
    QList<Choices> kept;
    void keep(const Choices& choices) override { kept.append(choices); }
};

} // namespace

class SettingsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir config_;
    QString file() const { return config_.filePath(QStringLiteral("olvenna/olvenna.ini")); }

private slots:
    void init()
    {
        QFile::remove(file());
        QDir(config_.filePath(QStringLiteral("olvenna"))).removeRecursively();
    }

    // The program's file is in the folder XDG_CONFIG_HOME names.
    void inTheXdgConfigFolder()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
        QCOMPARE(Settings().path(), file());
    }

    // A first start is the design's: 普 and the file's own level, and nothing written until
    // the player changes something; then the next start finds it.
    void firstStartThenKept()
    {
        Settings first(file());
        QCOMPARE(first.read(), Choices());
        QVERIFY(first.warning().isEmpty());
        first.keep(Choices());
        QVERIFY(!QFile::exists(file()));

        const Choices chosen{0, 40, true};
        first.keep(chosen);
        QVERIFY2(first.warning().isEmpty(), qPrintable(first.warning()));
        QVERIFY(QFile::exists(file()));

        Settings next(file());
        QCOMPARE(next.read(), chosen);
        QVERIFY(next.warning().isEmpty());
        // Every speed of the menu comes back as itself.
        for (int16_t speed = 0; speed < SpeedCount; ++speed) {
            next.keep(Choices{speed, 100, false});
            QCOMPARE(Settings(file()).read().speed, speed);
        }
    }

    // Choices as they were read are not written again: the file stays as its writer left it.
    void nothingWrittenWithoutAChange()
    {
        QDir().mkpath(config_.filePath(QStringLiteral("olvenna")));
        const QByteArray handMade = "; kept by hand\n[text]\nspeed = 1500\n[music]\nvolume=70\n";
        write(file(), handMade);
        Settings settings(file());
        const Choices read = settings.read();
        QCOMPARE(read, (Choices{3, 70, false}));
        settings.keep(read);
        QCOMPARE(contents(file()), handMade);
    }

    void notTaken_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // "<fifo>", "<folder>" and "<huge>" make those
        QTest::addColumn<QString>("reason");
        QTest::newRow("a section never closed") << QByteArray("[music\nvolume=30\n") << "not a settings file";
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0[xx", 13) << "not a settings file";
        QTest::newRow("a later version") << QByteArray("[General]\nversion=2\n[music]\nvolume=10\n")
                                         << "written by a later version (2)";
        QTest::newRow("a version that is no number")
            << QByteArray("[General]\nversion=one\n") << "\"version\" holds no value";
        QTest::newRow("a speed the menu has not")
            << QByteArray("[text]\nspeed=777\n") << "\"text/speed\" holds no value";
        QTest::newRow("a volume above the file's")
            << QByteArray("[music]\nvolume=101\n") << "\"music/volume\" holds no value";
        QTest::newRow("a volume below silence")
            << QByteArray("[music]\nvolume=-1\n") << "\"music/volume\" holds no value";
        QTest::newRow("a mute that is neither")
            << QByteArray("[music]\nmuted=perhaps\n") << "\"music/muted\" holds no value";
        QTest::newRow("a pipe") << QByteArray("<fifo>") << "not a regular file";
        QTest::newRow("a folder") << QByteArray("<folder>") << "not a regular file";
        QTest::newRow("huge") << QByteArray("<huge>") << "larger than 64 KiB";
    }
    // Ignored with one line naming the file and why; the run starts from the first start's
    // choices, and the next change writes the file afresh.
    void notTaken()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QDir().mkpath(config_.filePath(QStringLiteral("olvenna")));
        if (bytes == "<fifo>")
            QCOMPARE(::mkfifo(QFile::encodeName(file()).constData(), 0600), 0);
        else if (bytes == "<folder>")
            QVERIFY(QDir().mkpath(file()));
        else if (bytes == "<huge>")
            write(file(), "[text]\nspeed=100\n" + QByteArray(Settings::MostBytes, ';'));
        else
            write(file(), bytes);

        Settings settings(file());
        QCOMPARE(settings.read(), Choices());
        const QString warning = settings.warning();
        QVERIFY2(warning.startsWith(QStringLiteral("olvenna: warning: ") + file() + QStringLiteral(": ")),
            qPrintable(warning));
        QVERIFY2(warning.contains(reason), qPrintable(warning));
        QVERIFY2(warning.endsWith(QStringLiteral("; the choices start afresh")) && !warning.contains(u'\n'),
            qPrintable(warning));

        // Even a change back to the first start's choices writes it, for a file that was not
        // taken stands until then.
        settings.keep(Choices());
        if (bytes == "<folder>") {
            // What cannot be replaced is told once; the game plays on.
            QVERIFY2(settings.warning().contains(QStringLiteral("cannot be written")), qPrintable(settings.warning()));
            settings.keep(Choices{1, 100, false});
            QVERIFY(settings.warning().isEmpty());
            return;
        }
        QVERIFY2(settings.warning().isEmpty(), qPrintable(settings.warning()));
        Settings next(file());
        QCOMPARE(next.read(), Choices());
        QVERIFY2(next.warning().isEmpty(), qPrintable(next.warning()));
    }

    // An unreadable file: the reason as the system gives it. (Root reads anything.)
    void unreadable()
    {
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        QDir().mkpath(config_.filePath(QStringLiteral("olvenna")));
        write(file(), "[music]\nvolume=10\n");
        QFile::setPermissions(file(), QFileDevice::WriteOwner);
        Settings settings(file());
        QCOMPARE(settings.read(), Choices());
        QVERIFY2(settings.warning().contains(QStringLiteral("Permission denied")), qPrintable(settings.warning()));
    }

    // A run starts from the choices it is given, before the music's first sound, and hands
    // each change the player makes to the store.
    void runStartsFromThemAndHandsOn()
    {
        GameFolder folder;
        folder.complete();
        KeptChoices store;
        Game game(folder.path(), QString(), {}, Choices{4, 30, true}, &store);
        game.startUp();
        Run& run = game.run;
        QCOMPARE(run.text().LblTim().interval, speedInterval(4));
        QCOMPARE(run.volume().level(), 30);
        QVERIFY(run.volume().muted());
        // Muted before the file is opened: the music never starts aloud.
        QCOMPARE(game.sound.gains, QList<double>{0.0});
        QVERIFY(game.sound.commands.contains("play"));
        QVERIFY(store.kept.isEmpty());

        run.dispatch([&run] { run.chooseSpeed(1); });
        run.dispatch([&run] { run.toggleMute(); });
        run.dispatch([&run] { run.lowerVolume(); });
        QCOMPARE(store.kept, (QList<Choices>{Choices{1, 30, true}, Choices{1, 30, false}, Choices{1, 20, false}}));
        QCOMPARE(game.sound.gains.last(), MusicVolume::gainAt(20));
        // A key at the end of the range changes nothing, and nothing is handed on.
        for (int i = 0; i < 5; ++i)
            run.dispatch([&run] { run.lowerVolume(); });
        QCOMPARE(store.kept.size(), 5);
        QCOMPARE(store.kept.last().volume, 0);
    }

    // Without choices the start-up is the design's: 普, and not a word to the device of gain.
    void firstStartRunIsTheDesigns()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        game.startUp();
        QCOMPARE(game.run.text().LblTim().interval, 1000);
        QVERIFY(game.sound.gains.isEmpty());
    }
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "test_settings.moc"
