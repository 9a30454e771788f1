// The tools that make the bundled game's data, run afresh: they make exactly the committed
// pictures, icons and music, so the data cannot drift from its sources unnoticed.
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// SOURCE_DIR, like the two names ending in _PROGRAM further down, is not defined here: the build
// must pass it as a string literal, since QStringLiteral takes nothing else.
const QString Source = QStringLiteral(SOURCE_DIR);
const QString Data = Source + QStringLiteral("/data");
const QString Score = Source + QStringLiteral("/tools/bgmsynth/score.txt");

// A status of -1 stands for a run that gave no usable exit code, such as a crash or a time-out.
// The tests expect 0, 1 or 2, so such a run cannot pass for a refusal.
struct Run {
    int status = -1;
    QString errors;
};

Run run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Generous: the sanitizer build draws several times slower.
    if (!process.waitForFinished(10 * 60 * 1000)) {
        process.kill();
        // The second wait lets the killed process go before its QProcess is destroyed at the
        // return.
        process.waitForFinished();
        return {-1, QStringLiteral("%1 did not end").arg(program)};
    }
    // exitCode() means something only after a normal exit, so a crash becomes -1 here.
    const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {status, QString::fromLocal8Bit(process.readAllStandardError())};
}

// The files under `root` that the tools make, relative to it.
QStringList madeFiles(const QString& root)
{
    QStringList files;
    // Only these two folders and bgm.wav count as made. Other files under `root` are passed over,
    // so a tool that starts to write somewhere else needs that place added here.
    for (const char* dir : {"img", "icon"}) {
        QDirIterator it(root + u'/' + QLatin1String(dir), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root).relativeFilePath(it.next());
    }
    if (QFileInfo::exists(root + QStringLiteral("/bgm.wav")))
        files << QStringLiteral("bgm.wav");
    return files;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test finds the private slots by name: a slot ending in _data fills the rows for the slot it
// is named after, which then runs once per row.
class TestTools : public QObject {
    Q_OBJECT

    QTemporaryDir out_;

private slots:
    // Runs once before the other slots. makeTheCommittedData_data lists out_, so both tools must
    // have finished by then; a QVERIFY that fails here stops the whole test instead of reporting
    // one missing file after another.
    void initTestCase()
    {
        QVERIFY(out_.isValid());
        const Run drawn = run(QStringLiteral(DRAWSCENES_PROGRAM), {out_.path()});
        QVERIFY2(drawn.status == 0, qPrintable(drawn.errors));
        const Run played = run(QStringLiteral(BGMSYNTH_PROGRAM), {Score, out_.path() + QStringLiteral("/bgm.wav")});
        QVERIFY2(played.status == 0, qPrintable(played.errors));
    }

    // One row for every file that is committed or made: each must be both, with the same bytes.
    void makeTheCommittedData_data()
    {
        QTest::addColumn<QString>("file");
        QStringList files = madeFiles(Data) + madeFiles(out_.path());
        files.sort();
        // A file that is both committed and made is in the list twice at this point; one row
        // covers both copies.
        files.removeDuplicates();
        // Two files known to exist must be listed, so a search that comes back empty or half done
        // fails instead of passing with few rows.
        QVERIFY(files.contains(QStringLiteral("img/opn.jpg")) && files.contains(QStringLiteral("bgm.wav")));
        for (const QString& file : std::as_const(files))
            QTest::newRow(qPrintable(file)) << file;
    }

    void makeTheCommittedData()
    {
        QFETCH(QString, file);
        const QString committed = Data + u'/' + file, made = out_.path() + u'/' + file;
        const bool music = file == QStringLiteral("bgm.wav");
        const QString tool = music ? QStringLiteral("bgmsynth") : QStringLiteral("drawscenes");
        const QString remake = music ? QStringLiteral("bgmsynth tools/bgmsynth/score.txt data/bgm.wav")
                                     : QStringLiteral("drawscenes data");
        QVERIFY2(QFileInfo::exists(committed),
            qPrintable(QStringLiteral("%1 makes data/%2, which is not committed").arg(tool, file)));
        QVERIFY2(QFileInfo::exists(made),
            qPrintable(QStringLiteral("data/%1 is committed, but no tool makes it").arg(file)));
        const QByteArray want = contents(committed), got = contents(made);
        if (want == got)
            return;
        // Counts the bytes both files share from the start. Where one is a prefix of the other, it
        // ends at the shorter length: 100 bytes against 104 with the same beginning gives 100.
        qsizetype at = 0;
        while (at < want.size() && at < got.size() && want[at] == got[at])
            ++at;
        QFAIL(qPrintable(
            QStringLiteral("data/%1 (%2 bytes) is not what %3 makes now (%4 bytes, first different at byte %5): "
                           "commit what `%6` makes, or undo the change to the tool")
                .arg(file)
                .arg(want.size())
                .arg(tool)
                .arg(got.size())
                .arg(at)
                .arg(remake)));
    }

    // Refusals name what is wrong and end with the usual statuses: 2 for a misuse, 1 for a failure.
    void refuseBadRequests_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments"); // %out stands for a fresh folder, %file for a regular file
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString draw = QStringLiteral(DRAWSCENES_PROGRAM), synth = QStringLiteral(BGMSYNTH_PROGRAM);
        QTest::newRow("no folder") << draw << QStringList{} << 2 << "usage: drawscenes OUTDIR";
        QTest::newRow("unknown scene") << draw << QStringList{"%out", "opn", "6"} << 2 << "no scene named \"6\"";
        // Nothing can be created beneath a regular file, whatever rights the user has, so this row
        // fails the same way for an administrator.
        QTest::newRow("folder inside a file")
            << draw << QStringList{"%file/game"} << 1 << "cannot create folder %file/game/img";
        QTest::newRow("missing score") << synth << QStringList{"%out/none.txt", "%out/bgm.wav"} << 1
                                       << "%out/none.txt: cannot open the score: no such file";
        QTest::newRow("wav inside a file") << synth << QStringList{Score, "%file/bgm.wav"} << 1
                                           << "%file/bgm.wav: cannot create the file: Not a directory";
    }

    void refuseBadRequests()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString out = dir.path() + QStringLiteral("/out"), file = dir.path() + QStringLiteral("/file");
        QVERIFY(QDir().mkpath(out));
        QFile plain(file);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // The message goes through the same replacement as the arguments, because the tools print
        // the real temporary paths.
        auto place = [&](QString text) {
            return text.replace(QStringLiteral("%out"), out).replace(QStringLiteral("%file"), file);
        };
        for (QString& argument : arguments)
            argument = place(argument);
        const Run result = run(program, arguments);
        // Checked before the status, so that a wrong refusal shows what the tool printed. A
        // substring is enough, which leaves room for a prefix such as "bgmsynth: ".
        QVERIFY2(result.errors.contains(place(message)), qPrintable(result.errors));
        QCOMPARE(result.status, status);
        // Nothing half made is left behind.
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/img/opn.jpg")));
    }
};

// The pictures are compared as bytes and never shown, so the test needs no display.
QTEST_GUILESS_MAIN(TestTools)
#include "test_tools.moc"
