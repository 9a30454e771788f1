// Reading scenario files as the loader and the scroller do: line ends, code page 932, the
// correct-action number, the ending rule and names spelt in another letter case.
#include "base/Failure.h"
#include "presentation/TextFiles.h"
#include "presentation/cp932.h"
#include "game/scenario.h"
#include "support/GameFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <clocale>

using namespace olvenna;

// Most tests pass raw bytes through write() and read them back with TextFiles, so the folder
// lookup, the line splitting and the decoding are exercised together. decoding(), correctAction()
// and endingRule() call one function directly with no file between. The folder dir is shared by
// all tests of the class, and letterCase() makes its own because it depends on exactly which names
// exist.
class ScenarioTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Writes the file and opens it as the game does.
    GameFile write(const QString& name, const QByteArray& bytes)
    {
        // WriteOnly truncates, so the rows of lineEnds() can reuse one file name without bytes
        // left over from the row before.
        QFile file(dir.filePath(name));
        // QVERIFY cannot stand here: it leaves by a plain return, and this function has to return
        // a GameFile.
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the fixture");
        file.write(bytes);
        // Closing flushes the buffered bytes; without it the reader opened next could find the
        // file still empty.
        file.close();
        return GameDir::open(QFile::encodeName(dir.path())).openFile(name);
    }

private slots:
    // Qt Test calls this once, before the other tests. The variable changes nothing in the
    // reading; it only makes the run fail if the comma locale did not take effect, since such a
    // run would prove nothing.
    void initTestCase()
    {
        // Run once more under a locale whose decimal mark is a comma: the reading must not care.
        if (qEnvironmentVariableIsSet("EXPECT_DECIMAL_COMMA"))
            QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray(","));
    }

    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("no terminator") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("doubled CR LF at the end") << QByteArray("a\r\n\r\n") << QStringList{"a", ""};
        QTest::newRow("lone LF stays in the line") << QByteArray("a\nb\r\nc") << QStringList{"a\nb", "c"};
        QTest::newRow("LF line ends: one line") << QByteArray("a\nb\n") << QStringList{"a\nb\n"};
        QTest::newRow("LF CR") << QByteArray("a\n\rb") << QStringList{"a\n", "b"};
        // No bytes give no line at all, whereas a file holding only CR LF gives one empty line. A
        // line end closes a line and does not open another.
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("only a line end") << QByteArray("\r\n") << QStringList{""};
        // Traced: CR ends the first empty line, CR LF the second, the next CR the third, and x is
        // the last line without a terminator.
        QTest::newRow("empty lines") << QByteArray("\r\r\n\rx") << QStringList{"", "", "", "x"};
    }
    void lineEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        TextFiles files;
        files.open(1, write(QStringLiteral("ends.txt"), bytes));
        QStringList read;
        while (!files.eof(1))
            read << files.lineInput(1);
        QCOMPARE(read, lines);
        // Reading past the end is a failure and not an empty line, so a caller has to ask eof()
        // first.
        QVERIFY_THROWS_EXCEPTION(Failure, files.lineInput(1));
    }

    // A CR LF split across the reader's 64 KiB chunks is still one line end.
    void lineEndAcrossChunks()
    {
        // 65,535 letters put the CR in the last byte of the first 64 KiB and the LF in the first
        // byte of the next. If the reader forgot the CR between chunks, the second line would come
        // back as "\nnext", because a lone LF stays in its line.
        const QByteArray first(64 * 1024 - 1, 'x');
        TextFiles files;
        files.open(1, write(QStringLiteral("chunks.txt"), first + "\r\nnext"));
        QCOMPARE(files.lineInput(1), QString::fromLatin1(first));
        QCOMPARE(files.lineInput(1), QStringLiteral("next"));
        QVERIFY(files.eof(1));
    }

    void fileNumbers()
    {
        TextFiles files;
        QCOMPARE(files.freeFile(), 1);
        files.open(1, write(QStringLiteral("one.txt"), "x"));
        QCOMPARE(files.freeFile(), 2);
        files.close(1);
        files.close(1); // closing what is not open does nothing
        QCOMPARE(files.openCount(), 0);
        // Number 1 was closed above, so even the question for its end is a failure.
        QVERIFY_THROWS_EXCEPTION(Failure, files.eof(1));
        try {
            files.open(1, GameDir::open(QFile::encodeName(dir.path())).openFile(QStringLiteral("missing.txt")));
            QFAIL("opened a missing file");
        } catch (const Failure& failure) {
            QVERIFY(failure.message().contains(QStringLiteral("missing.txt")));
        }
    }

    void decoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // Code page 932 turns 81 60 into the full-width tilde, where other Shift JIS tables give
        // the wave dash, so a general decoder could fail this row.
        QTest::newRow("NEC and IBM extensions, wave dash, half-width katakana")
            << QByteArray("\x87\x40\xfb\xfc\x81\x60\xb1\xb2\xb3") << QStringLiteral("①髙～ｱｲｳ");
        QTest::newRow("ASCII backslash and tilde") << QByteArray("\\~") << QStringLiteral("\\~");
        QTest::newRow("kana and kanji") << sjis(QStringLiteral("微笑み、泣き声")) << QStringLiteral("微笑み、泣き声");
        QTest::newRow("lead byte at the end") << QByteArray("a\x82") << QStringLiteral("a\uFFFD");
        // A blank cannot be a trail byte, so only the lead byte is replaced and the blank
        // survives.
        QTest::newRow("lead byte before a blank") << QByteArray("\x82 a") << QStringLiteral("\uFFFD a");
        // The literal is split because a hex escape takes every hex digit that follows: in one
        // piece, the letter a would be read as part of the escape.
        QTest::newRow("ASCII trail byte pairs") << QByteArray("\x82"
                                                              "a")
                                                << QStringLiteral("Ｂ");
        QTest::newRow("undefined single bytes")
            << QByteArray("\x80\xa0\xfd\xff") << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD");
        // A well-formed pair without a character gives one replacement character, not one for each
        // byte.
        QTest::newRow("unassigned pair") << QByteArray("\x85\x40") << QStringLiteral("\uFFFD");
        QTest::newRow("control codes as they are") << QByteArray("\x1a\x1c\x7f") << QStringLiteral("\x1a\x1c\x7f");
        // The length is passed because the constructor would otherwise stop at the NUL and keep
        // only "a".
        QTest::newRow("NUL is kept") << QByteArray("a\0b", 3) << QString::fromUtf16(u"a\0b", 3);
    }
    void decoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decodeCp932(bytes), text);
    }

    // Each line is decoded on its own: a lead byte at the end of one never joins the next.
    void linesDecodeAlone()
    {
        TextFiles files;
        // If the lead byte 82 could reach over the line end, it would pair with A0 and give あ.
        // Instead it is replaced, the A0 that opens the next line is replaced as an undefined
        // byte, and the 82 A0 after it gives あ.
        files.open(1, write(QStringLiteral("split.txt"), "\x82\r\n\xa0\x82\xa0"));
        QCOMPARE(files.lineInput(1), QStringLiteral("\uFFFD"));
        QCOMPARE(files.lineInput(1), QStringLiteral("\uFFFDあ"));
    }

    void correctAction_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("action"); // -1: the load fails
        QTest::newRow("plain") << QStringLiteral("1") << 1;
        QTest::newRow("blanks and words") << QStringLiteral("  2 words") << 2;
        QTest::newRow("tab before") << QStringLiteral("\t2") << 2;
        // Text without a leading number counts as 0, a valid action, and does not fail the load.
        QTest::newRow("no number") << QStringLiteral("微笑み") << 0;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("0.5") << QStringLiteral("0.5") << 0;
        // Halves go to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2, and 3.5 gives 4.
        QTest::newRow("1.5") << QStringLiteral("1.5") << 2;
        QTest::newRow("2.5") << QStringLiteral("2.5") << 2;
        QTest::newRow("3.5") << QStringLiteral("3.5") << 4;
        QTest::newRow("-0.5") << QStringLiteral("-0.5") << 0;
        QTest::newRow("255") << QStringLiteral("255") << 255;
        // The range is checked after rounding: 255.5 becomes 256 and fails, and -0.6 becomes -1
        // and fails, while -0.5 becomes 0 and passes.
        QTest::newRow("255.5") << QStringLiteral("255.5") << -1;
        QTest::newRow("256") << QStringLiteral("256") << -1;
        QTest::newRow("-0.6") << QStringLiteral("-0.6") << -1;
        QTest::newRow("-1") << QStringLiteral("-1") << -1;
        // Blanks and line feeds are skipped even between digits, so "1 2" is twelve; the
        // ideographic space below is not skipped and ends the number.
        QTest::newRow("blanks inside the number") << QStringLiteral("1 2") << 12;
        QTest::newRow("line feed inside") << QStringLiteral("1\n2") << 12;
        QTest::newRow("sign then blank") << QStringLiteral("+ 2") << 2;
        QTest::newRow("ideographic space ends it") << QStringLiteral("\u3000"
                                                                     "2")
                                                   << 0;
        QTest::newRow("full-width digit ends it") << QStringLiteral("２") << 0;
        QTest::newRow("comma is no decimal mark") << QStringLiteral("1,9") << 1;
        QTest::newRow("second point ends it") << QStringLiteral("1.4.9") << 1;
        QTest::newRow("point alone") << QStringLiteral(".") << 0;
        QTest::newRow("leading point") << QStringLiteral(".6") << 1;
        QTest::newRow("exponent is no notation") << QStringLiteral("1e2") << 1;
        QTest::newRow("leading zeros") << QStringLiteral("0000000000000000000000002") << 2;
        // Four hundred nines exceed the largest double, and the result has to be a failed load,
        // not a wrapped or clipped action.
        QTest::newRow("huge") << QString(400, u'9') << -1;
        QTest::newRow("vanishingly small") << QStringLiteral("0.") + QString(400, u'0') + u'1' << 0;
    }
    void correctAction()
    {
        QFETCH(QString, line);
        QFETCH(int, action);
        const auto read = correctActionOf(line);
        // A missing value is shown as -1, which cannot be mistaken for a result because a line
        // reading -1 is itself refused.
        QCOMPARE(read ? int(*read) : -1, action);
    }

    void endingRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ending");
        for (const QString& name : sceneNames())
            QTest::newRow(qPrintable(name)) << name << false;
        // The rule looks at the name alone: these three hold a 6 and are endings, though 16 is no
        // stage of a run.
        QTest::newRow("stage 6") << QStringLiteral("6") << true;
        QTest::newRow("16") << QStringLiteral("16") << true;
        QTest::newRow("6_") << QStringLiteral("6_") << true;
    }
    void endingRule()
    {
        QFETCH(QString, name);
        QFETCH(bool, ending);
        QCOMPARE(isEndingName(name), ending);
    }

    void letterCase()
    {
        QTemporaryDir game;
        QDir(game.path()).mkpath(QStringLiteral("IMG"));
        QDir(game.path()).mkpath(QStringLiteral("txt"));
        // The files stay empty, since find() is asked only about names. The test needs a file
        // system that tells letter cases apart; elsewhere 2.txt and 2.Txt would be one file.
        auto touch = [&](const QString& relative) {
            QFile file(game.filePath(relative));
            QVERIFY(file.open(QIODevice::WriteOnly));
        };
        touch(QStringLiteral("IMG/OPN.JPG"));
        touch(QStringLiteral("txt/0.txt"));
        touch(QStringLiteral("txt/1.TXT"));
        touch(QStringLiteral("txt/2.txt"));
        touch(QStringLiteral("txt/2.Txt"));
        const GameDir folder = GameDir::open(QFile::encodeName(game.path()));
        // Each part of the path is matched by itself, so the folder and the file may both differ
        // in case.
        QCOMPARE(folder.find("img/opn.jpg"), "IMG/OPN.JPG");
        QCOMPARE(folder.find("txt/0.txt"), "txt/0.txt");
        QCOMPARE(folder.find("txt/1.txt"), "txt/1.TXT");
        QCOMPARE(folder.find("txt/2.txt"), "txt/2.txt"); // the exact name wins
        QCOMPARE(folder.find("txt/9.txt"), "txt/9.txt"); // missing: unchanged
        QCOMPARE(folder.find("Img/9.jpg"), "IMG/9.jpg"); // from the first missing part on, as given
        touch(QStringLiteral("txt/3.TXT"));
        // Neither name is exactly 3.txt, so nothing decides between them as it did for 2.txt. Both
        // were made after folder was opened, so find() has to see the directory as it is now.
        touch(QStringLiteral("txt/3.tXt"));
        try {
            folder.find("txt/3.txt");
            QFAIL("two candidates were not a failure");
        } catch (const Failure& failure) {
            QVERIFY2(failure.message().contains(QStringLiteral("3.TXT"))
                    && failure.message().contains(QStringLiteral("3.tXt")),
                qPrintable(failure.message()));
        }
    }
};

// Nothing here uses fonts or images, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(ScenarioTest)
#include "test_scenario.moc"
