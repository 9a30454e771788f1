// The command line: what the real program prints and how it ends for each kind of command
// line, which folder it then plays, and the folder's bytes handed on exactly as given.
#include "game/commandline.h"
#include "support/GameFolder.h"
#include "support/locales.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace olvenna;

namespace {

// The path comes in as a compile-time string macro. The tests run this file, name it as a
// command-line argument where a plain file is wanted in place of a folder, and copy it into a game
// folder.
const QString Program = QStringLiteral(OLVENNA_PROGRAM);

// A folder with every scene but the picture of `missing`: the game plays it up to that scene,
// and its fatal report, which names the file with its whole path, shows which folder it plays.
// A folder whose picture for one scene is a folder: a fault no other folder the program
// could play by mistake has, reported by name within the game folder.
std::unique_ptr<GameFolder> brokenAt(const QString& scene)
{
    auto folder = std::make_unique<GameFolder>();
    folder->complete();
    const QString picture = QStringLiteral("img/") + scene + QStringLiteral(".jpg");
    // The file must go first: mkdir fails while a file of that name exists. For "opn" the result
    // is a folder called img/opn.jpg.
    folder->remove(picture);
    QDir(folder->path()).mkdir(picture);
    return folder;
}

} // namespace

// Qt Test runs each private slot once per row of the slot with the same name plus _data. Two kinds
// of test share the class: some start the real program as a child process and judge its output and
// exit code, while folderBytes and volume call parseCommandLine directly and look at the
// CommandLine it returns.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    // Each of these ends before any window system is asked for: under a platform that does
    // not exist, making the application would abort. Under a Japanese locale all of it is in
    // Japanese, read before any application with a window exists; the names and the reasons
    // exact.
    void endsAtOnce_data()
    {
        // The column names and types here must match the QFETCH lines of endsAtOnce, which look
        // the values up by name at run time.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out"); // a pattern the standard output must match
        QTest::addColumn<QString>("err"); // and the standard error
        const QString en = QStringLiteral("C.UTF-8");
        // The leading [^\n]*\n takes whatever is left of the first line, so a row need quote just
        // the part of the message it cares about. The usage line itself must then follow in full
        // and end the output. The square brackets are escaped because they are literal text.
        const QString usage = QStringLiteral(
            "[^\n]*\nusage: olvenna \\[--volume N\\] \\[--mute\\] \\[--watch\\] \\[--scene NAME\\] \\[FOLDER\\]\n$");
        // The dot also matches line breaks here, so the words may stand on different lines of the
        // help, but they must appear in this order.
        QTest::newRow("--help") << en << QStringList{"--help"} << 0
                                << "^usage: olvenna .*man 5 olvenna-folder.*--scene NAME.*--watch .*--version"
                                << "^$";
        QTest::newRow("-h") << en << QStringList{"-h"} << 0 << "^usage: olvenna "
                            << "^$";
        QTest::newRow("--version") << en << QStringList{"--version"} << 0 << "^olvenna " OLVENNA_VERSION "\n$"
                                   << "^$";
        // Help wins over the bad argument beside it: the status is 0, where the same folder alone
        // gives 2 in the next row.
        QTest::newRow("help before a wrong folder") << en << QStringList{"--help", "/nowhere"} << 0 << "^usage: "
                                                    << "^$";
        QTest::newRow("no such folder") << en << QStringList{"/nowhere"} << 2 << "^$"
                                        << "^olvenna: /nowhere: No such file or directory" + usage;
        // The program's own path exists but is a file. It is escaped because a build path can hold
        // characters that mean something in a pattern, such as a dot or a plus.
        QTest::newRow("a file") << en << QStringList{Program} << 2 << "^$"
                                << "^olvenna: " + QRegularExpression::escape(Program) + ": not a folder" + usage;
        // Named as written, dashes and all, up to a value.
        QTest::newRow("unknown option") << en << QStringList{"--fullscreen"} << 2 << "^$"
                                        << "^olvenna: Unknown option '--fullscreen'\\." + usage;
        // The report stops at the equals sign: --fullscreen=1 is named as --fullscreen.
        QTest::newRow("unknown option with a value") << en << QStringList{"--fullscreen=1"} << 2 << "^$"
                                                     << "^olvenna: Unknown option '--fullscreen'\\." + usage;
        // Qt applications normally take -platform for themselves. Here the parser sees it first
        // and refuses it like any other unknown name.
        QTest::newRow("a Qt option") << en << QStringList{"-platform", "xcb"} << 2 << "^$"
                                     << "^olvenna: Unknown option '-platform'\\." + usage;
        // Both unknown names are gathered into one message, in the order given. The value opn
        // belongs to --scene and so is not listed.
        QTest::newRow("unknown options") << en << QStringList{"-x", "--scene", "opn", "--full"} << 2 << "^$"
                                         << "^olvenna: Unknown options: -x, --full\\." + usage;
        // An argument echoed is cut to its first 200 characters.
        const QString longName(100'000, u'x');
        // One argument of 100,000 bytes still fits under Linux's limit of 128 KiB for a single
        // argument, so the program does start and the cut is its own. The 200 characters are
        // counted without the quotation marks, and the ellipsis comes on top.
        QTest::newRow("a long scene name") << en << QStringList{"--scene", longName} << 2 << "^$"
                                           << "^olvenna: no scene is named \"x{200}…\": the scenes are opn," + usage;
        // The slash counts towards the 200, which leaves 199 of the x.
        QTest::newRow("a long second folder") << en << QStringList{"/", "/" + longName} << 2 << "^$"
                                              << "^olvenna: one folder at a time: \"/x{199}…\" is one too many" + usage;
        // 5,001 bytes is more than the 4,096 Linux allows for a path, so the system's reason is
        // "File name too long" and not a missing folder.
        QTest::newRow("a long folder name") << en << QStringList{"/" + QString(5000, u'y')} << 2 << "^$"
                                            << "^olvenna: /y{199}…: File name too long" + usage;
        // The two dashes count as well: 2 + 198 = 200.
        QTest::newRow("a long unknown option") << en << QStringList{"--" + longName} << 2 << "^$"
                                               << "^olvenna: Unknown option '--x{198}…'\\." + usage;
        // Both folders are ordinary ones, so their number is the sole reason to refuse. This
        // pattern has no ^ and so matches anywhere in the message.
        QTest::newRow("a second folder") << en << QStringList{"/", "/tmp"} << 2 << "^$"
                                         << "\"/tmp\" is one too many" + usage;
        QTest::newRow("unknown scene") << en << QStringList{"--scene", "9", "/"} << 2 << "^$"
                                       << "no scene is named \"9\"" + usage;
        // The loader turns stage 6 into the ending, whose scene is named "end"; the number is
        // therefore no name to start at.
        QTest::newRow("stage 6 is no scene") << en << QStringList{"--scene=6"} << 2 << "^$"
                                             << "no scene is named \"6\"" + usage;
        // Scene names are compared with their letter case, unlike the files of the game folder,
        // which are also found in another case.
        QTest::newRow("scene in capitals") << en << QStringList{"--scene", "OPN"} << 2 << "^$"
                                           << "\"OPN\"" + usage;
        QTest::newRow("scene without a name") << en << QStringList{"--scene"} << 2 << "^$"
                                              << "--scene" + usage;
        // Either value would do alone; the repeat is refused instead of letting the last one win.
        QTest::newRow("two scenes") << en << QStringList{"--scene", "1", "--scene", "2"} << 2 << "^$"
                                    << "one --scene" + usage;
        QTest::newRow("watch with a value") << en << QStringList{"--watch=yes"} << 2 << "^$"
                                            << "^olvenna: Unexpected value after '--watch'." + usage;
        // An empty argument, as an unset shell variable in quotes gives, is an error and does not
        // count as leaving the folder out.
        QTest::newRow("empty folder name") << en << QStringList{""} << 2 << "^$"
                                           << "empty" + usage;
        // 101 is the first whole number past the range; the volume test below covers 0 and 100,
        // the two ends that are accepted.
        QTest::newRow("volume above 100")
            << en << QStringList{"--volume", "101"} << 2 << "^$"
            << "^olvenna: --volume takes a whole number from 0 to 100, not \"101\"" + usage;
        QTest::newRow("volume not a number") << en << QStringList{"--volume=loud"} << 2 << "^$"
                                             << "not \"loud\"" + usage;
        QTest::newRow("volume without a value") << en << QStringList{"--volume"} << 2 << "^$"
                                                << "--volume" + usage;
        QTest::newRow("two volumes") << en << QStringList{"--volume", "1", "--volume", "2"} << 2 << "^$"
                                     << "one --volume" + usage;
        QTest::newRow("mute with a value") << en << QStringList{"--mute=yes"} << 2 << "^$"
                                           << "^olvenna: Unexpected value after '--mute'." + usage;

        const QString ja = QStringLiteral("ja_JP.UTF-8");
        // Unlike the English pattern, this one starts right at the line break, so each Japanese
        // row has to match its message up to the end of the first line.
        const QString usageJa = QStringLiteral(
            "\n使い方: olvenna \\[--volume N\\] \\[--mute\\] \\[--watch\\] \\[--scene 名前\\] \\[フォルダー\\]\n$");
        QTest::newRow("ja: --help") << ja << QStringList{"--help"} << 0
                                    << "^使い方: olvenna .*man 5 olvenna-folder.*--scene 名前.*--watch .*--version"
                                    << "^$";
        QTest::newRow("ja: no such folder") << ja << QStringList{"/nowhere"} << 2 << "^$"
                                            << "^olvenna: /nowhere: ファイルが見つかりません" + usageJa;
        QTest::newRow("ja: a file") << ja << QStringList{Program} << 2 << "^$"
                                    << "^olvenna: " + QRegularExpression::escape(Program)
                + " はフォルダーではありません" + usageJa;
        QTest::newRow("ja: unknown option") << ja << QStringList{"--fullscreen"} << 2 << "^$"
                                            << "^olvenna: 不明なオプション「--fullscreen」です。" + usageJa;
        // The .* stands for the rest of the scene list, so the row need not change with it; the
        // words around it are still matched exactly.
        QTest::newRow("ja: unknown scene")
            << ja << QStringList{"--scene", "9", "/"} << 2 << "^$"
            << "^olvenna: 「9」という名前のシーンはありません。シーンは opn, .*です" + usageJa;
        QTest::newRow("ja: scene without a name") << ja << QStringList{"--scene"} << 2 << "^$"
                                                  << "^olvenna: 「--scene」の後に値がありません。" + usageJa;
    }
    void endsAtOnce()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // This calls the private overload with five parameters, which is no test slot. A failed
        // check inside it returns from that overload alone, so nothing may follow here that relies
        // on success.
        endsAtOnce(arguments, status, out, err, language);
    }

    // Under a Japanese locale of an older encoding, the arguments are read and the messages
    // written in that encoding, as a terminal of that locale shows them.
    void endsAtOnceInTheLocalesEncoding_data()
    {
        QTest::addColumn<QString>("locale");
        // The codeset is a column of its own because the converters want a name such as SHIFT_JIS
        // where the locale is called ja_JP.SJIS.
        QTest::addColumn<QByteArray>("codeset");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString usage = QStringLiteral(
            "\n使い方: olvenna \\[--volume N\\] \\[--mute\\] \\[--watch\\] \\[--scene 名前\\] \\[フォルダー\\]\n$");
        // Two locales with three rows each make six runs. The locale's name goes into the row's
        // name, so a failure shows which encoding broke.
        for (const auto& [locale, codeset] :
            {std::pair{"ja_JP.EUC-JP", "EUC-JP"}, std::pair{"ja_JP.SJIS", "SHIFT_JIS"}}) {
            QTest::addRow("%s, help", locale)
                << locale << QByteArray(codeset) << "--help" << 0 << "^使い方: olvenna .*--scene 名前.*--version"
                << "^$";
            QTest::addRow("%s, unknown option", locale) << locale << QByteArray(codeset) << "--全画面" << 2 << "^$"
                                                        << "^olvenna: 不明なオプション「--全画面」です。" + usage;
            // The name has to survive both directions: decoded from the argument, then encoded
            // again in the message.
            QTest::addRow("%s, no such folder", locale) << locale << QByteArray(codeset) << "/ない" << 2 << "^$"
                                                        << "^olvenna: /ない: ファイルが見つかりません" + usage;
        }
    }
    void endsAtOnceInTheLocalesEncoding()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, codeset);
        QFETCH(QString, argument);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // The compiled locales lie in a folder that LOCPATH points the C library to, so the system
        // need not have them installed. Where they cannot be made, the test is skipped and does
        // not fail.
        const QString locales = japaneseLocales();
        if (locales.isEmpty())
            QSKIP("localedef cannot compile the Japanese locales here");
        // The argument's bytes in the locale's encoding, which QProcess would give as UTF-8: the
        // shell's printf makes them.
        QString octal;
        // Each byte becomes a backslash and three octal digits. The cast to uchar matters: 0xA4 is
        // negative as a signed char and would print as a much longer number. In EUC-JP, /ない is 2F
        // A4 CA A4 A4 and becomes \057\244\312\244\244.
        for (const char byte : QByteArray(QStringEncoder(codeset.constData())(argument)))
            octal += QString::asprintf("\\%03o", uint(uchar(byte)));
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LOCPATH"), locales);
        environment.insert(QStringLiteral("LANG"), locale);
        // These variables take precedence over LANG, so one left over from the tester's own
        // session would decide the encoding or the language instead of the row.
        for (const char* name : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANGUAGE"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        program.setProcessEnvironment(environment);
        // The program's path arrives as $0 and so needs no quoting inside the script. The octal
        // text holds just backslashes and digits, which can neither end the single quotes nor look
        // like an option to printf, even for --help. The double quotes keep the result one
        // argument, and exec replaces the shell, so the exit status is the program's own.
        program.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf '%1')\"").arg(octal), Program});
        QVERIFY(program.waitForFinished(30'000));
        // Decoded with the row's codeset, since the test process itself may run under a different
        // locale.
        const QString stdOut = QStringDecoder(codeset.constData())(program.readAllStandardOutput());
        const QString stdErr = QStringDecoder(codeset.constData())(program.readAllStandardError());
        // An abort shows up here as CrashExit. It is checked first because the exit code means
        // nothing after a crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == status, qPrintable(stdErr));
        const auto dotAll = QRegularExpression::DotMatchesEverythingOption;
        QVERIFY2(QRegularExpression(out, dotAll).match(stdOut).hasMatch(), qPrintable(stdOut));
        QVERIFY2(QRegularExpression(err, dotAll).match(stdErr).hasMatch(), qPrintable(stdErr));
    }

private:
    // Runs the program directly, without a shell, and compares its end and both output streams
    // with the row. Its checks return from this function on failure, so it is static and void, and
    // callers get no result back.
    static void endsAtOnce(
        const QStringList& arguments, int status, const QString& out, const QString& err, const QString& language)
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LANG"), language);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        program.setProcessEnvironment(environment);
        program.start(Program, arguments);
        QVERIFY(program.waitForFinished(30'000));
        const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == status, qPrintable(stdErr));
        // Lets .* run across line breaks, which the help patterns need. Without the multiline
        // option, ^ still means the start of the whole output and not of a line.
        const auto dotAll = QRegularExpression::DotMatchesEverythingOption;
        QVERIFY2(QRegularExpression(out, dotAll).match(stdOut).hasMatch(), qPrintable(stdOut));
        QVERIFY2(QRegularExpression(err, dotAll).match(stdErr).hasMatch(), qPrintable(stdErr));
    }

private slots:

    // Help that cannot be written is not reported as printed.
    void helpToFullDisk()
    {
        QProcess program;
        // Each write to /dev/full fails as on a full disk. Buffered output may meet that error as
        // late as the final flush, so the program has to look at the result of that too before it
        // chooses its status.
        program.setStandardOutputFile(QStringLiteral("/dev/full"));
        program.start(Program, {QStringLiteral("--help")});
        QVERIFY(program.waitForFinished(30'000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        // 1 tells a failed write apart from both success, 0, and a refused command line, 2.
        QCOMPARE(program.exitCode(), 1);
    }

    // The folder the program plays, seen in its fatal report at the first scene it cannot
    // show. The program beside the bundled game plays another folder when given one.
    void playsFolder_data()
    {
        // How the folder is named: "absolute", "relative" with anything after that word added to
        // the argument, or "none" for no argument at all.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("scene");
        // An empty scene means no --scene option; the fault then sits in the opening, "opn", the
        // first scene a plain start loads.
        QTest::newRow("absolute") << "absolute" << QString();
        QTest::newRow("relative") << "relative" << QString();
        QTest::newRow("relative, with a trailing separator") << "relative/" << QString();
        QTest::newRow("at scene 3") << "absolute"
                                    << "3";
        QTest::newRow("at the ending") << "relative"
                                       << "end";
        QTest::newRow("its own folder") << "none" << QString();
    }
    void playsFolder()
    {
        QFETCH(QString, how);
        QFETCH(QString, scene);
        const auto folder = brokenAt(scene.isEmpty() ? QStringLiteral("opn") : scene);
        QProcess program;
        program.setProcessChannelMode(QProcess::SeparateChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform gives the program windows without a display, and SDL's dummy
        // driver gives it sound without a device, so the run gets as far as loading a scene.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        program.setProcessEnvironment(environment);
        QStringList arguments;
        if (!scene.isEmpty())
            arguments << QStringLiteral("--scene") << scene;
        QString executable = Program;
        if (how == QLatin1String("absolute")) {
            arguments << folder->path();
        } else if (how.startsWith(QLatin1String("relative"))) {
            // The child starts in the parent of the game folder and is given the last part of the
            // path. The word "relative" has 8 letters, so mid(8) is empty or, for "relative/", the
            // trailing slash.
            const QFileInfo info(folder->path());
            program.setWorkingDirectory(info.absolutePath());
            arguments << info.fileName() + how.mid(8);
        } else {
            // With no folder argument, the program has to find the game beside its own executable,
            // so a copy is put into the broken folder and run from there.
            executable = folder->path() + QStringLiteral("/olvenna");
            QVERIFY(QFile::copy(Program, executable));
            QVERIFY(QFile::setPermissions(executable, QFile::ReadOwner | QFile::ExeOwner));
        }
        const QString named
            = QStringLiteral("img/%1.jpg: not a regular file").arg(scene.isEmpty() ? QStringLiteral("opn") : scene);
        program.start(executable, arguments);
        QVERIFY(program.waitForStarted(30'000));
        // The report stays on screen until it is closed: the run is ended once it has spoken.
        QString stdErr;
        QDeadlineTimer deadline(60'000);
        // The text is collected over several reads because a message can arrive in pieces. The
        // loop ends when the message is complete, when 60 seconds have passed, or when the program
        // has ended by itself; each wait lasts at most a second, so all three are looked at again
        // soon.
        while (!stdErr.contains(named) && !deadline.hasExpired() && program.state() == QProcess::Running) {
            program.waitForReadyRead(1000);
            stdErr += QString::fromLocal8Bit(program.readAllStandardError());
        }
        program.kill();
        program.waitForFinished(30'000);
        // Picks up what was written between the last read and the end, so that a program that
        // stopped early is still judged on its whole output.
        stdErr += QString::fromLocal8Bit(program.readAllStandardError());
        QVERIFY2(stdErr.contains(named), qPrintable(stdErr));
        // A usage line would mean the command line was refused, not that a folder was played.
        QVERIFY2(!stdErr.contains(QStringLiteral("usage:")), qPrintable(stdErr));
    }

    // The folder's bytes come through as given, also where they do not decode: only the
    // working folder is put in front of a relative one.
    void folderBytes_data()
    {
        QTest::addColumn<QByteArrayList>("arguments"); // %d stands for a scratch folder
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QString>("scene");
        QTest::addColumn<int>("status"); // -1: the game starts
        QTest::newRow("none") << QByteArrayList{"olvenna"} << QByteArray() << QString() << -1;
        // Options are still read after the folder. The byte FE can occur nowhere in valid UTF-8,
        // so the name cannot pass through a text conversion unharmed.
        QTest::newRow("watching, after the folder") << QByteArrayList{"olvenna", "--scene", "3", "\xfe", "--watch"}
                                                    << QByteArray("%d/\xfe") << QString("3") << -1;
        QTest::newRow("absolute, not UTF-8")
            << QByteArrayList{"olvenna", "%d/\xff\xfe game"} << QByteArray("%d/\xff\xfe game") << QString() << -1;
        // The expected folder is the scratch folder, a slash and the bytes as given, because the
        // test makes the scratch folder its working folder before parsing.
        QTest::newRow("relative, not UTF-8")
            << QByteArrayList{"olvenna", "\xff\xfe game"} << QByteArray("%d/\xff\xfe game") << QString() << -1;
        QTest::newRow("after the scene") << QByteArrayList{"olvenna", "--scene", "5_", "\xfe"} << QByteArray("%d/\xfe")
                                         << QString("5_") << -1;
        QTest::newRow("before the scene")
            << QByteArrayList{"olvenna", "\xfe", "--scene=badend"} << QByteArray("%d/\xfe") << QString("badend") << -1;
        // The first 3 is the value of --scene and the second is the folder. Looking the folder's
        // bytes up by their text alone could not tell the two apart; their position does.
        QTest::newRow("scene and folder alike")
            << QByteArrayList{"olvenna", "--scene", "3", "3"} << QByteArray("%d/3") << QString("3") << -1;
        // After a bare -- nothing is an option any more, so -h names a folder and does not ask for
        // help.
        QTest::newRow("named like an option")
            << QByteArrayList{"olvenna", "--", "-h"} << QByteArray("%d/-h") << QString() << -1;
        // Two names that decode to the same text: a scene that is no scene is refused before
        // the folder could be mistaken for it.
        QTest::newRow("a scene that does not decode")
            << QByteArrayList{"olvenna", "--scene", "\xff", "\xfe"} << QByteArray() << QString() << 2;
        QTest::newRow("one folder not UTF-8 too many")
            << QByteArrayList{"olvenna", "\xff", "\xfe"} << QByteArray() << QString() << 2;
    }
    void folderBytes()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QByteArray, folder);
        QFETCH(QString, scene);
        QFETCH(int, status);
        QTemporaryDir scratch;
        const QByteArray dir = QFile::encodeName(scratch.path());
        // Created through the system call because a QString path could not carry these bytes. All
        // five exist in each row, so a refusal with status 2 does not come from a missing folder.
        for (const char* name : {"\xff\xfe game", "\xff", "\xfe", "3", "-h"})
            QVERIFY(::mkdir((dir + '/' + name).constData(), 0700) == 0); // by its bytes
        // The working folder belongs to the whole process. It is put back straight after parsing
        // and before the checks on the result, since a failed check returns at once and would
        // leave later tests in a folder that is about to be deleted.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(scratch.path()));
        for (QByteArray& argument : arguments)
            argument.replace("%d", dir);
        const CommandLine command = parseCommandLine(arguments);
        QDir::setCurrent(previous);
        for (const char* name : {"\xff\xfe game", "\xff", "\xfe", "3", "-h"})
            ::rmdir((dir + '/' + name).constData()); // names that QTemporaryDir could not spell
        // An unset exitStatus means the game is to start and is compared as -1, a value that no
        // row uses as a real status.
        QCOMPARE(command.exitStatus.value_or(-1), status);
        if (status != -1)
            return;
        // The placeholder is filled in here as it was in the arguments. An empty expectation stays
        // empty: without an argument the parser leaves the folder unset for its caller.
        QCOMPARE(command.folder, folder.replace("%d", dir));
        QCOMPARE(command.scene, scene);
        QCOMPARE(command.watch, arguments.contains("--watch"));
    }

    // The music's level for the run: a whole number from 0 to 100, anywhere among the options.
    void volume_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("volume"); // -1: none given
        QTest::addColumn<bool>("mute");
        // -1 keeps "not given" apart from 0, which is a real level and means silence.
        QTest::newRow("neither") << QStringList{} << -1 << false;
        QTest::newRow("silent") << QStringList{"--volume", "0"} << 0 << false;
        QTest::newRow("the file's own") << QStringList{"--volume=100"} << 100 << false;
        // 55 must come through as it is, not rounded to a step.
        QTest::newRow("between steps") << QStringList{"--volume", "55", "--scene", "3"} << 55 << false;
        QTest::newRow("muted") << QStringList{"--mute"} << -1 << true;
        // Mute and level are kept separately: muting does not turn the 30 into 0.
        QTest::newRow("muted at a level") << QStringList{"--mute", "--volume", "30"} << 30 << true;
    }
    void volume()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, volume);
        QFETCH(bool, mute);
        // The first element is the program's name, as in argv, and is not read as an argument.
        QByteArrayList bytes{"olvenna"};
        for (const QString& argument : arguments)
            bytes << argument.toUtf8();
        const CommandLine command = parseCommandLine(bytes);
        QVERIFY2(!command.exitStatus, qPrintable(command.message));
        QCOMPARE(command.volume.value_or(-1), volume);
        QCOMPARE(command.mute, mute);
    }
};

// Supplies main and runs the slots. The .moc include after it is needed because a class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(CommandLineTest)
#include "test_commandline.moc"
