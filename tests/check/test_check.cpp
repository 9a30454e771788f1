// The folder checker: what it finds in broken game folders, that it agrees with the game on
// the correct-action line, and the program's exit statuses.
#include "Checker.h"
#include "Finding.h"
#include "Report.h"
#include "support/GameFolder.h"
#include "support/Watchdog.h"
#include "support/hostile.h"
#include "support/locales.h"
#include "support/PermissionsHold.h"
#include "support/pictures.h"
#include "wavfiles.h"

#include "battle/Battle.h"
#include "game/language.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace olvenna;

using Setup = std::function<void(GameFolder&)>;
// QTest::addColumn and QFETCH carry column values by their meta-type, so this std::function type
// has to be declared to Qt at global scope before a data method uses it. That is what lets a row
// hold a lambda which alters its folder.
Q_DECLARE_METATYPE(Setup)

namespace {

// Replaces the whole content of one file, given relative to the folder; its directory has to exist
// already, since QFile creates none. A short write counts as a failure too. The helper ends the
// program with qFatal because a QVERIFY here would only return from the helper and let the test go
// on with a folder that is not set up.
void write(const GameFolder& folder, const QString& relative, const QByteArray& bytes)
{
    QFile file(folder.path() + u'/' + relative);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

// Both names are relative to the folder. QDir::rename refuses a target that exists, so a row
// cannot silently replace a file of the complete folder. Rows that change only the letter case
// rely on a file system that keeps such names apart.
void rename(const GameFolder& folder, const QString& from, const QString& to)
{
    if (!QDir(folder.path()).rename(from, to))
        qFatal("cannot rename %s", qPrintable(from));
}

// Gives the findings as whole printed lines, with place, severity and message together, in the
// report's order. Tests compare these strings exactly, so a finding that moves to another column
// or changes its severity counts as a different one.
QStringList lines(const Report& report)
{
    QStringList lines;
    for (const Finding& finding : report.findings)
        lines << finding.text();
    return lines;
}

// Every file, with its size and time, to show that a check changed nothing.
QStringList snapshot(const QString& folder)
{
    QStringList files;
    // Hidden entries and subdirectories are walked as well, so a leftover temporary file or lock
    // file would show up. Directories are listed with their own times, which change when an entry
    // is added to them or removed.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        files << QStringLiteral("%1 %2 %3")
                     .arg(info.filePath())
                     .arg(info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch());
    }
    // QDirIterator promises no order, so two walks over an unchanged folder could differ without
    // the sort.
    files.sort();
    return files;
}

const QString fatalAtLoad = QStringLiteral("the game stops with a fatal error when it loads this scene");

} // namespace

// QtTest runs each private slot as a test and pairs it with the slot of the same name ending in
// _data, once for each row. Some tests call checkFolder in this process and look at the Report;
// others start CHECK_PROGRAM to see its output, exit code and locale. Almost every test builds its
// own GameFolder, so no row sees what another one changed. The helper compareFindings stands under
// plain private, because as a slot it would be run as a test itself.
class CheckTest : public QObject {
    Q_OBJECT

private slots:
    void sampleGameIsClean()
    {
        const Report report = checkFolder(QStringLiteral(SAMPLE_GAME_DIR));
        // Checked before the findings: a folder that could not be examined might give an empty
        // list, and the loop below would then pass without having looked at anything.
        QVERIFY2(report.cannotRun.isEmpty(), qPrintable(report.cannotRun));
        for (const Finding& finding : report.findings)
            QVERIFY2(finding.severity == Severity::Note, qPrintable(finding.text()));
        QCOMPARE(report.exitStatus(), 0);
    }

    // Each row breaks a complete folder in one way; the lines expected are exactly those that
    // the sound folder does not give.
    void findings_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("fatal");

        const QString missingOpn
            = QStringLiteral("missing: the game stops with a fatal error when it loads the scene \"opn\"");
        // %1 takes the first bad byte in hexadecimal. Columns count bytes from 1, not characters:
        // in the row of invalid bytes a two-byte character stands before 0x80, so the place is
        // 2:3. Later bad places on the same line are not reported singly but counted at the end of
        // the first finding.
        const QString invalid
            = QStringLiteral("not valid code page 932 (byte 0x%1): the game shows \uFFFD (U+FFFD) in its place");
        const QString feed = QStringLiteral(
            "a line feed without a carriage return: the game ends lines only at CR or CR LF, so it reads ");
        const QString noBonus
            = QStringLiteral(": no action earns the bonus in this battle (0 is 微笑み, 1 is 泣き声, 2 is 歌い唄)");
        // A text saved in UTF-8: the one finding that says so, with how to convert it, and what
        // else there is about the file summed up.
        const QString utf8 = QStringLiteral(
            "the file looks like UTF-8 text, but the game reads code page 932 (Shift JIS) and shows other characters; "
            "to fix it, convert it: iconv -f UTF-8 -t CP932 txt/%1.txt > txt/%1.txt.new && sed -i 's/\\r*$/\\r/' "
            "txt/%1.txt.new && mv txt/%1.txt.new txt/%1.txt (it stays as it is when iconv meets a character that code "
            "page 932 lacks); or save it so in vim, :set fileencoding=cp932 fileformat=dos then :w, or in Emacs, C-x "
            "RET f japanese-cp932-dos RET then C-x C-s; %2 about it, which may follow from this, left out until then");
        // How each text is mended, saved as Linux saves it: with LF alone, and in UTF-8 too.
        const QString fixLf = QStringLiteral("to fix it, end its lines with CR LF: sed -i 's/\\r*$/\\r/' txt/%1.txt");
        // Goes with the pictures that a row leaves alone. They are 64 by 48, and stretching them
        // to a square makes them 64 / 48 = 1.33 times too tall.
        const QString pictures = QStringLiteral("64 × 48 pixels, stretched over the scene area, which is about square: "
                                                "each shows 1.33 times as tall as it is");
        // Builds the start of the note about the pictures that still share the usual size once the
        // scenes in left have another. The names follow the order of sceneNames(), which the
        // checker's list has to match. With {"opn"} left out, 14 names remain, as the Japanese row
        // for two sizes spells out.
        auto others = [](const QStringList& left) {
            QStringList names;
            for (const QString& scene : sceneNames())
                if (!left.contains(scene))
                    names << scene + QStringLiteral(".jpg");
            return QStringLiteral("img: note: %1 pictures (%2) are ").arg(names.size()).arg(names.join(", "));
        };

        // Presence and letter case
        QTest::newRow("text missing") << Setup([](GameFolder& f) { f.remove("txt/opn.txt"); })
                                      << QStringList{"txt/opn.txt: error: " + missingOpn} << true;
        QTest::newRow("picture missing") << Setup([](GameFolder& f) { f.remove("img/3_.jpg"); })
                                         << QStringList{"img/3_.jpg: error: missing: the game stops with a fatal error "
                                                        "when it loads the scene \"3_\""}
                                         << true;
        QTest::newRow("text folder missing")
            << Setup([](GameFolder& f) { QDir(f.path() + "/txt").removeRecursively(); })
            << QStringList{"txt: error: the folder is missing: the game stops with a fatal error at the first scene"}
            << true;
        QTest::newRow("name in capitals")
            << Setup([](GameFolder& f) { rename(f, "txt/opn.txt", "txt/OPN.TXT"); })
            << QStringList{"txt/OPN.TXT: note: named in another letter case than \"opn.txt\", which the game accepts"}
            << false;
        // Neither name is the exact one, so there is no ground for choosing and the load fails.
        // The finding stands under the name the game asks for, opn.txt, although no file is
        // spelled that way, and lists the two candidates.
        QTest::newRow("two names in other cases")
            << Setup([](GameFolder& f) {
                   rename(f, "txt/opn.txt", "txt/OPN.txt");
                   write(f, "txt/opn.TXT", "a\r\n");
               })
            << QStringList{"txt/opn.txt: error: 2 names differ only in letter case: OPN.txt, opn.TXT; the game cannot "
                           "choose and stops with a fatal error"}
            << true;
        // The counterpart of the row above: here the exact name exists and wins, so the second
        // spelling is merely unused and the result is a note.
        QTest::newRow("another case beside the exact name")
            << Setup([](GameFolder& f) { write(f, "txt/OPN.TXT", "a\r\n"); })
            << QStringList{"txt/OPN.TXT: note: never read: the game reads txt/opn.txt, whose name differs only in "
                           "letter case"}
            << false;

        // What lies beside a missing file, meant for it: named, with the command that puts it in place.
        const QString missingScene
            = QStringLiteral("error: missing: the game stops with a fatal error when it loads the scene \"%1\"; ");
        // The suggested command converts to a new name first and moves the result only if that
        // worked, so a failed conversion leaves no half-written img/opn.jpg. A rename alone would
        // not do, since the content is a PNG; the JPEG rows below need nothing but the rename.
        QTest::newRow("a PNG beside the picture's name")
            << Setup([](GameFolder& f) {
                   f.remove("img/opn.jpg");
                   QImage(8, 8, QImage::Format_RGB32).save(f.path() + "/img/opn.png", "PNG");
               })
            << QStringList{"img/opn.jpg: " + missingScene.arg("opn")
                   + "img/opn.png lies there under another name, a picture of a kind the game does not read (png; "
                     "it reads JPEG, GIF, BMP and ICO): convert it: convert img/opn.png img/new.jpg && mv "
                     "img/new.jpg img/opn.jpg"}
            << true;
        QTest::newRow("a JPEG named .jpeg")
            << Setup([](GameFolder& f) { rename(f, "img/opn.jpg", "img/opn.jpeg"); })
            << QStringList{"img/opn.jpg: " + missingScene.arg("opn")
                   + "img/opn.jpeg lies there under another name: rename it: mv img/opn.jpeg img/opn.jpg"}
            << true;
        QTest::newRow("a JPEG named in capitals and .JPEG")
            << Setup([](GameFolder& f) { rename(f, "img/3_.jpg", "img/3_.JPEG"); })
            << QStringList{"img/3_.jpg: " + missingScene.arg("3_")
                   + "img/3_.JPEG lies there under another name: rename it: mv img/3_.JPEG img/3_.jpg"}
            << true;
        // This row and the next cover names that are merely similar: one character exchanged, then
        // one left out. The wording is more careful here, "perhaps meant for it", than for a file
        // that has the right name and only another extension.
        QTest::newRow("a text named with a letter O for the digit")
            << Setup([](GameFolder& f) { rename(f, "txt/0_.txt", "txt/O_.txt"); })
            << QStringList{"txt/0_.txt: " + missingScene.arg("0_")
                   + "txt/O_.txt lies there, perhaps meant for it: rename it: mv txt/O_.txt txt/0_.txt"}
            << true;
        QTest::newRow("a picture's name with a letter left out")
            << Setup([](GameFolder& f) { rename(f, "img/badend.jpg", "img/badnd.jpg"); })
            << QStringList{"img/badend.jpg: " + missingScene.arg("badend")
                   + "img/badnd.jpg lies there, perhaps meant for it: rename it: mv img/badnd.jpg img/badend.jpg"}
            << true;
        // A complete folder has no music, and the finding for that is already in the baseline. The
        // new line is therefore only the one about an unread entry; the .mp3 is not offered as a
        // replacement for bgm.wav.
        QTest::newRow("music under another name: only never read")
            << Setup([](GameFolder& f) { write(f, "bgm.mp3", "ID3"); })
            << QStringList{".: note: the game never reads 1 entry here: bgm.mp3"} << false;
        // Four changes give three findings. txt/5.text is named as the likely replacement for the
        // missing text and must not be listed a second time among the unread entries of txt, which
        // is why that note counts 2 and not 3. Hidden files are listed too.
        QTest::newRow("files the game never reads, once each")
            << Setup([](GameFolder& f) {
                   write(f, "notes.md", "plan");
                   write(f, "txt/opn.txt~", "a\r\n");
                   write(f, "txt/.opn.txt.swp", "");
                   rename(f, "txt/5.txt", "txt/5.text");
               })
            << QStringList{"txt/5.txt: " + missingScene.arg("5")
                       + "txt/5.text lies there under another name: rename it: mv txt/5.text txt/5.txt",
                   ".: note: the game never reads 1 entry here: notes.md",
                   "txt: note: the game never reads 2 entries here: .opn.txt.swp, opn.txt~"}
            << true;

        // Scenario files
        QTest::newRow("invalid bytes") << Setup(
            [](GameFolder& f) { f.text("opn", "ok\r\n" + sjis("あ") + "\x80 \x82\r\n\x85\x40\r\n"); })
                                       << QStringList{"txt/opn.txt:2:3: warning: " + invalid.arg("80")
                                                  + "; 2 such places on this line",
                                              "txt/opn.txt:3:1: warning: " + invalid.arg("85")}
                                       << false;
        // The bytes are valid UTF-8 but mean something else in code page 932. What the checker
        // would say about the garbled text is held back and only counted, here 1 further finding,
        // since converting the file may settle it.
        QTest::newRow("UTF-8") << Setup([](GameFolder& f) { f.text("opn", QStringLiteral("山の村\r\n").toUtf8()); })
                               << QStringList{"txt/opn.txt: warning: " + utf8.arg("opn", "1 more finding")} << false;
        // What a text saved on Linux shows: one line, and what an end marker on it leaves.
        QTest::newRow("LF line ends")
            << Setup([](GameFolder& f) { f.text("opn", "a\nb\nc\n"); })
            << QStringList{"txt/opn.txt:1:1: warning: the scene shows the whole file as one line, on one row, since "
                           "its lines end with LF alone; "
                       + fixLf.arg("opn"),
                   "txt/opn.txt:1:2: warning: " + feed
                       + "the whole file as one line; save it with CR LF (Windows) line ends"}
            << false;
        // The end marker and the LF line ends would give findings of their own in a Shift JIS
        // file. Under the UTF-8 finding they are summed up as 3 more, so that the reader mends the
        // encoding first. The suggested command also puts a CR at each line's end.
        QTest::newRow("UTF-8 and LF, with the end marker")
            << Setup([](GameFolder& f) { f.text("opn", QStringLiteral("村\n*** end\nmemo\n").toUtf8()); })
            << QStringList{"txt/opn.txt: warning: " + utf8.arg("opn", "3 more findings")} << false;
        // Without a CR the game's first line runs to the end of the file. Its number is still read
        // as 1, because reading stops at the line feed after the digit, but the narration is
        // swallowed with it. So one cause gives three findings: the action, the empty scene and
        // the line feed.
        QTest::newRow("battle scene in LF lines")
            << Setup([](GameFolder& f) { f.text("4", "1\nnarration\n"); })
            << QStringList{"txt/4.txt:1:1: note: the correct-action line: the game reads 1: \"泣き声\" earns the bonus "
                           "in this battle",
                   "txt/4.txt:1:1: warning: the whole file is the battle's first line, which the game reads "
                   "for the correct action and never shows: the scene shows no text, since its lines end "
                   "with LF alone; "
                       + fixLf.arg("4"),
                   "txt/4.txt:1:2: warning: " + feed
                       + "the whole file as one line; save it with CR LF (Windows) line ends"}
            << false;
        QTest::newRow("end marker within LF lines, after lines shown")
            << Setup([](GameFolder& f) { f.text("end", "a\r\nb\nsay *** end\nmemo\r\n"); })
            << QStringList{"txt/end.txt:2:2: warning: " + feed + "lines 2 to 4 as one line; end them with CR LF",
                   "txt/end.txt:3:5: warning: the end marker stands within other text: the scene shows only the 1 "
                   "line with text before this line, and none of this one; the game reads lines 2 to 4 as one "
                   "line, since its lines end with LF alone; "
                       + fixLf.arg("end")}
            << false;
        QTest::newRow("one lone LF") << Setup([](GameFolder& f) {
            f.text("opn", "a\r\nbb\nc\r\nd\r\n");
        }) << QStringList{"txt/opn.txt:2:3: warning: " + feed + "lines 2 to 3 as one line; end them with CR LF"}
                                     << false;
        QTest::newRow("invalid byte after a lone LF")
            << Setup([](GameFolder& f) { f.text("opn", "a\r\nb\nc\x80\r\n"); })
            << QStringList{"txt/opn.txt:2:2: warning: " + feed + "lines 2 to 3 as one line; end them with CR LF",
                   "txt/opn.txt:3:2: warning: " + invalid.arg("80")}
            << false;
        // A full-width character is 16 pixels wide; the row is 512.
        QTest::newRow("line as wide as the row")
            << Setup([](GameFolder& f) { f.text("opn", sjis(QString(32, u'あ')) + "\r\n"); }) << QStringList{} << false;
        // One character more than the row above: 33 × 16 = 528 pixels against 512. The two rows
        // together fix the limit as inclusive.
        QTest::newRow("line wider than the row")
            << Setup([](GameFolder& f) { f.text("opn", "a\r\n" + sjis(QString(33, u'あ')) + "\r\n"); })
            << QStringList{"txt/opn.txt:2:1: warning: 528 pixels wide in the default font, wider than the 512-pixel "
                           "text row: the game cuts off both ends, on every screen (its text grows with its rows)"}
            << false;
        QTest::newRow("text after the marker") << Setup([](GameFolder& f) {
            f.text("opn", "a\r\n*** end\r\nmemo\r\n" + sjis(QString(40, u'あ')) + "\x80\r\n");
        }) << QStringList{"txt/opn.txt:3:1: note: 2 lines after the end marker on line 2: never shown"}
                                               << false;
        QTest::newRow("marker within text")
            << Setup([](GameFolder& f) { f.text("opn", "a\r\nb\r\n\r\nsay *** end\r\n"); })
            << QStringList{"txt/opn.txt:4:5: warning: the end marker stands within other text: the scene shows only "
                           "the 2 lines with text before this line, and none of this one; put the marker on a line "
                           "of its own to show the text before it"}
            << false;
        // With only a blank line before it, the marker leaves nothing to show. This gets its own
        // wording in place of the message that counts the lines shown before it.
        QTest::newRow("marker within the first line")
            << Setup([](GameFolder& f) { f.text("opn", "\r\nsay *** end\r\nmore\r\n"); })
            << QStringList{"txt/opn.txt:2:5: warning: the scene shows no text: the end marker stands within its first "
                           "line with text, and none of that line is shown; put the marker on a line of its own",
                   "txt/opn.txt:3:1: note: 1 line after the end marker on line 2: never shown"}
            << false;
        QTest::newRow("blank lines only") << Setup([](GameFolder& f) { f.text("opn", " \r\n\t\r\n"); })
                                          << QStringList{"txt/opn.txt: warning: the scene shows no text: its lines are "
                                                         "blank"}
                                          << false;
        // The marker is matched by letter case. A near miss is ordinary text that the player sees,
        // so it is worth a note, though nothing fails.
        QTest::newRow("marker in capitals")
            << Setup([](GameFolder& f) { f.text("opn", "*** END\r\n"); })
            << QStringList{"txt/opn.txt:1:1: note: \"*** END\" is not the end marker: only \"*** end\" in lower case "
                           "ends a scene, so the game shows this line"}
            << false;
        QTest::newRow("empty file") << Setup([](GameFolder& f) { f.text("end", ""); })
                                    << QStringList{"txt/end.txt: warning: the file is empty: the scene shows no text"}
                                    << false;

        // Battle scenes: the first line is read for its number, never shown or measured
        QTest::newRow("empty battle file")
            << Setup([](GameFolder& f) { f.text("2", ""); })
            << QStringList{"txt/2.txt: error: the file is empty: the game finds no correct-action line and stops "
                           "with a fatal error when it loads this scene"}
            << true;
        QTest::newRow("action 300")
            << Setup([](GameFolder& f) { f.text("2", "300\r\n"); })
            << QStringList{"txt/2.txt:1:1: error: the correct-action line: the game reads 300, outside 0 to 255 after "
                           "rounding: it stops with an overflow when it loads this scene"}
            << true;
        // The reading copes with any number of digits, but the message quotes only the first 40
        // and an ellipsis, so that a huge line cannot flood the output.
        QTest::newRow("action of 500 digits")
            << Setup([](GameFolder& f) { f.text("2", QByteArray(500, '7') + "\r\n"); })
            << QStringList{"txt/2.txt:1:1: error: the correct-action line: the game reads " + QString(40, u'7')
                   + "…, outside 0 to 255 after rounding: it stops with an overflow when it loads this scene"}
            << true;
        // 7 lies within 0 to 255, so the scene loads; but the actions are 0, 1 and 2, so none
        // matches it. The range decides between an error and a warning here.
        QTest::newRow("action 7") << Setup([](GameFolder& f) {
            f.text("2", "7\r\nnarration\r\n");
        }) << QStringList{"txt/2.txt:1:1: warning: the correct-action line: the game reads 7" + noBonus}
                                  << false;
        // A first line that is not a plain number: a typo the game reads on as best it can.
        QTest::newRow("action line of a word and wide")
            << Setup([](GameFolder& f) { f.text("2", "7 " + sjis(QString(40, u'あ')) + "\r\nnarration\r\n"); })
            << QStringList{"txt/2.txt:1:1: warning: the correct-action line \"7 " + QString(18, u'あ')
                   + "\u2026\" is not a plain number: the game reads 7" + noBonus}
            << false;
        QTest::newRow("action smile") << Setup([](GameFolder& f) { f.text("2", "smile\r\nnarration\r\n"); })
                                      << QStringList{"txt/2.txt:1:1: warning: the correct-action line \"smile\" is not "
                                                     "a plain number: the game reads 0: \"微笑み\" earns the bonus in "
                                                     "this battle"}
                                      << false;
        // Reading skips leading blanks, takes the digits and stops at the first character that
        // does not belong to the number. The quoted line is trimmed, hence "2a" without its blank.
        QTest::newRow("action 2a") << Setup([](GameFolder& f) { f.text("2", " 2a\r\nnarration\r\n"); })
                                   << QStringList{"txt/2.txt:1:1: warning: the correct-action line \"2a\" is not a "
                                                  "plain number: the game reads 2: \"歌い唄\" earns the bonus in this "
                                                  "battle"}
                                   << false;
        // A line that holds only a tab still counts as a first line. It reads as 0, which is a
        // real action, so the battle gets a correct action that nobody wrote down; that is why it
        // is a warning.
        QTest::newRow("action line empty")
            << Setup([](GameFolder& f) { f.text("2", "\t\r\nnarration\r\n"); })
            << QStringList{"txt/2.txt:1:1: warning: the correct-action line is empty: the game reads 0: \"微笑み\" "
                           "earns the bonus in this battle"}
            << false;
        // The value is an ordinary 1. Because the line is still a number, with a sign and blanks
        // around it, the message does not quote it as "not a plain number", but the unusual form
        // raises the note to a warning.
        QTest::newRow("action 1 with blanks")
            << Setup([](GameFolder& f) { f.text("2", " +1 \r\nnarration\r\n"); })
            << QStringList{"txt/2.txt:1:1: warning: the correct-action line: the game "
                           "reads 1: \"泣き声\" earns the bonus in this battle"}
            << false;
        // 2.5 lies exactly between two actions and becomes 2, not 3. The second line checks that
        // the marker in capitals is also noticed in a battle scene and in the middle of a line.
        QTest::newRow("action 2.5")
            << Setup([](GameFolder& f) { f.text("2", "2.5\r\nsay *** END\r\n"); })
            << QStringList{"txt/2.txt:1:1: warning: the correct-action line: the game reads 2.5, rounded to 2: "
                           "\"歌い唄\" "
                           "earns the bonus in this battle",
                   "txt/2.txt:2:5: note: \"*** END\" is not the end marker: only \"*** end\" in lower case ends "
                   "a scene, so the game shows this line"}
            << false;
        QTest::newRow("marker as the action line")
            << Setup([](GameFolder& f) { f.text("2", "*** end\r\n*** end\r\nmemo\r\n"); })
            << QStringList{"txt/2.txt:1:1: warning: the correct-action line \"*** end\" is not a plain number: the "
                           "game reads 0: \"微笑み\" earns the bonus in this battle",
                   "txt/2.txt:2:1: warning: the scene shows no text: the end marker on line 2 ends it before any "
                   "line with text",
                   "txt/2.txt:3:1: note: 1 line after the end marker on line 2: never shown"}
            << false;
        // The first line itself is sound and earns its usual note. The finding about the missing
        // text has no line number, because it concerns the file as a whole, and it comes before
        // the numbered one.
        QTest::newRow("nothing after the action line")
            << Setup([](GameFolder& f) { f.text("2", "2\r\n"); })
            << QStringList{"txt/2.txt: warning: the scene shows no text: the file holds nothing after the "
                           "correct-action line",
                   "txt/2.txt:1:1: note: the correct-action line: the game reads 2: \"歌い唄\" earns the bonus in this "
                   "battle"}
            << false;

        // Pictures
        QTest::newRow("not a picture") << Setup([](GameFolder& f) {
            write(f, "img/opn.jpg", "not a picture");
        }) << QStringList{"img/opn.jpg: error: cannot load the picture (Unsupported image format); " + fatalAtLoad}
                                       << true;
        // The name ends in .jpg but the content is PNG: the kind is judged by the content. A PNG
        // is recognised and named in the message, unlike the row above, where the bytes are no
        // picture at all.
        QTest::newRow("a PNG")
            << Setup([](GameFolder& f) { QImage(8, 8, QImage::Format_RGB32).save(f.path() + "/img/opn.jpg", "PNG"); })
            << QStringList{"img/opn.jpg: error: not a picture of a kind the game reads (png); " + fatalAtLoad
                   + "; the game reads JPEG, GIF, BMP and ICO pictures: convert it: convert img/opn.jpg "
                     "img/new.jpg && mv img/new.jpg img/opn.jpg"}
            << true;
        // The scene area is about square: a note for each size, one for the folder when they share it.
        QTest::newRow("distorted")
            << Setup([](GameFolder& f) { f.picture("opn", QSize(200, 50)); })
            << QStringList{"img/opn.jpg: warning: 200 × 50 pixels, stretched over the scene area, which is about "
                           "square: it shows 4.00 times as tall as it is; a picture about as wide as it is tall "
                           "shows without distortion",
                   others({"opn"}) + pictures}
            << false;
        // 96 / 64 = 1.50, and the severity is still a note, while the factor of 4.00 above is a
        // warning. The row holds the limit in place: exactly 1.5 is on the milder side.
        QTest::newRow("distorted by 1.5 exactly")
            << Setup([](GameFolder& f) { f.picture("opn", QSize(64, 96)); })
            << QStringList{"img/opn.jpg: note: 64 × 96 pixels, stretched over the scene area, which is about "
                           "square: it shows 1.50 times as wide as it is",
                   others({"opn"}) + pictures}
            << false;
        // A size shared by two pictures gives one line for the folder, not one for each file. Its
        // names follow the scene order. 96 by 96 already has the shape of the scene area, so no
        // factor is given.
        QTest::newRow("two sizes shared")
            << Setup([](GameFolder& f) {
                   f.picture("3", QSize(96, 96));
                   f.picture("end", QSize(96, 96));
               })
            << QStringList{others({"3", "end"}) + pictures,
                   "img: note: 2 pictures (3.jpg, end.jpg) are 96 × 96 pixels, stretched over the scene area, which "
                   "is about square: each keeps its shape"}
            << false;

        // Music: only a note when missing, and a warning when the game plays it silent
        QTest::newRow("music") << Setup([](GameFolder& f) { write(f, "bgm.wav", pcmWav(8000, 1, 4000)); })
                               << QStringList{"bgm.wav: note: 16-bit PCM, 8000 Hz, 1 channel (mono), 0.5 seconds long; "
                                              "the game plays it in a loop"}
                               << false;
        // The finding about the letter case and the one about the sound both use the name found on
        // disk, so a user can look for exactly that name.
        QTest::newRow("music in capitals")
            << Setup([](GameFolder& f) { write(f, "BGM.WAV", pcmWav(8000, 1, 4000)); })
            << QStringList{"BGM.WAV: note: named in another letter case than \"bgm.wav\", which the game accepts",
                   "BGM.WAV: note: 16-bit PCM, 8000 Hz, 1 channel (mono), 0.5 seconds long; the game plays it in a "
                   "loop"}
            << false;
        // A sound shorter than 0.1 s repeats ten times a second or more: a buzz, not music.
        QTest::newRow("music of one frame")
            << Setup([](GameFolder& f) { write(f, "bgm.wav", pcmWav(8000, 1, 1)); })
            << QStringList{"bgm.wav: warning: 16-bit PCM, 8000 Hz, 1 channel (mono), 0.0 seconds long (1 frame): "
                           "shorter than 0.1 s, it repeats more than ten times a second; the game plays it in a loop"}
            << false;
        // 400 frames at 8000 Hz last 0.05 seconds. The row before has a single frame, 1 / 8000 of
        // a second, which is printed as 0.0, and that is why the number of frames is given as
        // well.
        QTest::newRow("music of 0.05 s")
            << Setup([](GameFolder& f) { write(f, "bgm.wav", pcmWav(8000, 1, 400)); })
            << QStringList{"bgm.wav: warning: 16-bit PCM, 8000 Hz, 1 channel (mono), 0.05 seconds long (400 frames): "
                           "shorter than 0.1 s, it repeats more than ten times a second; the game plays it in a loop"}
            << false;
        // The length is counted in frames, not in samples, so the second channel changes nothing:
        // 799 / 8000 = 0.099875, printed as 0.0999. Rounding to one decimal would print 0.1 and
        // contradict the warning beside it.
        QTest::newRow("music a frame short of 0.1 s")
            << Setup([](GameFolder& f) { write(f, "bgm.wav", pcmWav(8000, 2, 799)); })
            << QStringList{"bgm.wav: warning: 16-bit PCM, 8000 Hz, 2 channels (stereo), 0.0999 seconds long (799 "
                           "frames): shorter than 0.1 s, it repeats more than ten times a second; the game plays it "
                           "in a loop"}
            << false;
        // 800 / 8000 is exactly 0.1 seconds. The warning is for shorter sounds only, so this one
        // gets the plain note, without a number of frames.
        QTest::newRow("music of 0.1 s")
            << Setup([](GameFolder& f) { write(f, "bgm.wav", pcmWav(8000, 1, 800)); })
            << QStringList{"bgm.wav: note: 16-bit PCM, 8000 Hz, 1 channel (mono), 0.1 seconds long; the game plays it "
                           "in a loop"}
            << false;
        // The text in brackets is the reason given by the library that reads the sound, passed on
        // as it is. Music that cannot be played costs the game nothing but the music, so the row
        // is not fatal.
        QTest::newRow("music unplayable")
            << Setup([](GameFolder& f) { write(f, "bgm.wav", "RIFF"); })
            << QStringList{"bgm.wav: warning: the game cannot play it: not a WAV file that can be played (Format not "
                           "recognised.); it plays without music"}
            << false;
        QTest::newRow("music as a named pipe: not opened, so no wait for a writer") << Setup([](GameFolder& f) {
            QVERIFY(mkfifo(QFile::encodeName(f.path() + "/bgm.wav").constData(), 0600) == 0);
        }) << QStringList{"bgm.wav: warning: not a regular file: the game plays without music"}
                                                                                    << false;
    }

    void findings()
    {
        QFETCH(Setup, setup);
        QFETCH(QStringList, expected);
        QFETCH(bool, fatal);
        compareFindings(setup, expected, fatal);
    }

    // The same findings in Japanese: the place and the severity word as in English, for the
    // tools that read them; the message translated, with the file's name and the reason.
    void japaneseFindings_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("fatal");
        QTest::newRow("text missing") << Setup([](GameFolder& f) { f.remove("txt/opn.txt"); })
                                      << QStringList{"txt/opn.txt: error: ありません: "
                                                     "シーン「opn」を読み込むときにゲームは致命的エラーで止まります"}
                                      << true;
        // The folder carries the name that the game accepts by ignoring the letter case, so the
        // search finds it and the first finding is the note about the name. The error follows
        // because what was found is no regular file.
        QTest::newRow("picture is a folder, in capitals")
            << Setup([](GameFolder& f) {
                   f.remove("img/2.jpg");
                   QDir(f.path()).mkpath("img/2.JPG");
               })
            << QStringList{"img/2.JPG: note: 「2.jpg」と大文字・小文字が違いますが、ゲームは読み込みます",
                   "img/2.JPG: error: img/2.JPG は通常のファイルではありません。このシーンを読み込むときにゲームは"
                   "致命的エラーで止まります"}
            << true;
        // The second line is 1,048,577 bytes long, one more than the 1 MiB allowed. The first line
        // "one" is still judged, and the game fails only when the scene's text gets that far.
        QTest::newRow("line too long")
            << Setup([](GameFolder& f) { f.text("4", "one\r\n" + QByteArray((1 << 20) + 1, 'a') + "\r\n"); })
            << QStringList{"txt/4.txt:1:1: warning: 正解の行「one」は数だけの行ではありません: ゲームは 0 と読みます。"
                           "この戦闘では「微笑み」でボーナスが得られます",
                   "txt/4.txt: error: 2 行目: 行が長すぎます（1 MiB 超）。シーンの文章がここまで来るとゲームは"
                   "致命的エラーで止まります"}
            << true;
        // "one" fills columns 1 to 3, so the line feed is at column 4. The command at the end of
        // the first finding stays as in English, since it has to be typed as it is.
        QTest::newRow("lone line feeds")
            << Setup([](GameFolder& f) { f.text("opn", "one\ntwo\n"); })
            << QStringList{"txt/opn.txt:1:1: warning: 行が LF だけで終わっているため、シーンはファイル全体を 1 "
                           "行として、"
                           "1 つの行に表示します。直すには改行を CR LF にしてください: sed -i 's/\\r*$/\\r/' "
                           "txt/opn.txt",
                   "txt/opn.txt:1:4: warning: CR のない改行（LF）です: ゲームは CR か CR LF "
                   "でしか行を区切らないため、"
                   "ファイル全体を 1 行として読みます。CR LF（Windows）の改行で保存してください"}
            << false;
        QTest::newRow("UTF-8 and LF, with the end marker")
            << Setup([](GameFolder& f) { f.text("end", QStringLiteral("おわり\n*** end\n").toUtf8()); })
            << QStringList{"txt/end.txt: warning: UTF-8 の文章のようですが、ゲームはコードページ 932（シフト "
                           "JIS）として"
                           "読むため、別の文字が表示されます。直すには変換してください: iconv -f UTF-8 -t CP932 "
                           "txt/end.txt > txt/end.txt.new && sed -i 's/\\r*$/\\r/' txt/end.txt.new && mv "
                           "txt/end.txt.new txt/end.txt（iconv がコードページ 932 "
                           "にない文字で止まったときは、元のファイル"
                           "はそのまま残ります）。または、vim では :set fileencoding=cp932 fileformat=dos としてから "
                           ":w、"
                           "Emacs では C-x RET f japanese-cp932-dos RET としてから C-x C-s で保存します。このファイル"
                           "についてのほかの 3 件の指摘は、これが原因かもしれないため、直すまで省きます"}
            << false;
        // One picture with its own size splits the note on the folder: opn gets a line for itself,
        // and the other 14 are listed by name with the factor 64 / 48 = 1.33.
        QTest::newRow("pictures of two sizes")
            << Setup([](GameFolder& f) { f.picture("opn", QSize(100, 100)); })
            << QStringList{"img/opn.jpg: note: 100 × 100 ピクセル。ほぼ正方形のシーン領域いっぱいに引き伸ばされます: "
                           "形は変わりません",
                   "img: note: 14 枚の画像（0.jpg, 0_.jpg, 1.jpg, 1_.jpg, 2.jpg, 2_.jpg, 3.jpg, 3_.jpg, 4.jpg, "
                   "4_.jpg, 5.jpg, 5_.jpg, end.jpg, badend.jpg）は 64 × 48 ピクセル。ほぼ正方形のシーン領域いっぱいに"
                   "引き伸ばされます: どれも実際の 1.33 倍縦長に表示されます"}
            << false;
        QTest::newRow("correct action out of range")
            << Setup([](GameFolder& f) { f.text("3", "300\r\nnarration\r\n"); })
            << QStringList{"txt/3.txt:1:1: error: 正解の行: ゲームは 300 と読みます。丸めると 0～255 の範囲外なので、"
                           "このシーンを読み込むときにオーバーフローで止まります"}
            << true;
        // The two bad bytes stand side by side and are counted as 2 places; the finding points at
        // the first, column 3 after "ab".
        QTest::newRow("invalid bytes")
            << Setup([](GameFolder& f) { f.text("opn", "ab\x80\x80\r\n"); })
            << QStringList{"txt/opn.txt:1:3: warning: コードページ 932 として不正なバイトです（0x80）: "
                           "ゲームは代わりに "
                           "\uFFFD（U+FFFD）を表示します。この行に同様の箇所が 2 か所あります"}
            << false;
    }
    void japaneseFindings()
    {
        QFETCH(Setup, setup);
        QFETCH(QStringList, expected);
        QFETCH(bool, fatal);
        // The translation has to be in place before compareFindings runs, because that also makes
        // the baseline from a sound folder. With a baseline in English none of its lines would
        // match, and every ordinary note would be taken for a new finding.
        QVERIFY(installTranslation(QLocale(QLocale::Japanese, QLocale::Japan)));
        compareFindings(setup, expected, fatal);
        installTranslation(QLocale::c());
    }

    // QtTest calls a slot of this name after each row, also when the row has failed. A check that
    // returns early from a test would otherwise leave the Japanese messages installed for the
    // tests that follow.
    void cleanup() { installTranslation(QLocale::c()); }

private:
    // Checks a complete folder and the same folder after setup, and compares only what the second
    // adds to the first. The usual notes thus need not be repeated in every row. Lines of the
    // sound folder that disappear, such as those about a removed file, do not count.
    void compareFindings(const Setup& setup, const QStringList& expected, bool fatal)
    {
        GameFolder sound;
        sound.complete();
        const QStringList baseline = lines(checkFolder(sound.path()));
        // Makes sure that a fatal result below comes from the setup and not from the folder the
        // rows start with.
        QVERIFY(!checkFolder(sound.path()).fatal());

        GameFolder folder;
        folder.complete();
        setup(folder);
        const Report report = checkFolder(folder.path());
        QStringList found;
        for (const QString& line : lines(report))
            if (!baseline.contains(line))
                found << line;
        // The lists must agree in number and order as well as in text, so a finding reported twice
        // or in another place fails the row. The lines found are printed in full, ready to be
        // compared with the row.
        QVERIFY2(found == expected, qPrintable(QStringLiteral("found:\n") + found.join(u'\n')));
        QCOMPARE(report.fatal(), fatal);
    }

private slots:

    // The game's table of hostile files: the checker reads each as the game does, never hangs
    // or holds what a file holds, and names the one fault that stops the game, as the game does.
    void hostileFile_data() { addHostileRows(); }
    void hostileFile()
    {
        QFETCH(int, index);
        const HostileCase hostile = hostileCases().at(index);
        GameFolder sound;
        sound.complete();
        // Also warms things up: whatever memory the check of an ordinary folder needs is already
        // part of the peak when it is first read below, and is not charged to the hostile file.
        const QStringList baseline = lines(checkFolder(sound.path()));
        GameFolder folder;
        folder.complete();
        hostile.setup(folder);
        // A peak never falls, so the difference taken later shows only how far the check went
        // beyond everything this process had used before.
        const qint64 peakBefore = peakResidentBytes();
        Report report;
        {
            const Watchdog watchdog(QStringLiteral("the checker on a folder with a %1").arg(hostile.name));
            std::optional<PermissionsHold> permissions;
            // Made only for the cases that ask for it, and inside the block, so that it is gone
            // before the results are judged and the folder is removed. It is destroyed before the
            // watchdog, in reverse order of construction.
            if (hostile.permissions)
                permissions.emplace();
            // The memory limit comes from the case, so the checker works under the limit that
            // belongs to this file and not under a general one.
            report = checkFolder(folder.path(), FileMemory{hostile.memoryLimit});
        }
        QStringList faults;
        for (const Finding& finding : report.findings)
            if (finding.severity != Severity::Note && !baseline.contains(finding.text()))
                faults << finding.text();
        // Exactly one finding above a note may be new. Its beginning is enough for the match. A
        // second message about the same file would fail the row, even if it were true.
        QVERIFY2(faults.size() == 1 && faults[0].startsWith(hostile.finding), qPrintable(faults.join(u'\n')));
        QVERIFY(report.fatal());
        // The bound is 256 MiB of growth. A checker that held the content of an endless or very
        // large file would go past it, even if it gave the right answer in the end.
        QVERIFY(peakResidentBytes() - peakBefore < 256 * 1024 * 1024);
    }

    // The folder's path is never decoded or quoted, and the music is found as the game finds
    // it; music that is not a regular file is named, and the game plays without it.
    void folderAndMusic_data()
    {
        QTest::addColumn<QByteArray>("folderName");
        QTest::addColumn<Setup>("music");
        QTest::addColumn<QString>("expected");
        const QString plays = QStringLiteral(
            ": note: 16-bit PCM, 8000 Hz, 1 channel (mono), 0.5 seconds long; the game plays it in a loop");
        // Returns a Setup that captures the file name by value, since it runs only later, in the
        // test. The lambda may share its name with the namespace used further down: the lookup of
        // a name before :: ignores variables.
        auto wav = [](const QString& name) {
            return Setup([name](GameFolder& f) { write(f, name, pcmWav(8000, 1, 4000)); });
        };
        // These bytes are not valid UTF-8. A checker that turned the path into text and back would
        // look for a folder that does not exist, so the path has to stay as bytes throughout.
        QTest::newRow("Shift JIS path") << QByteArray("\x83\x51\x81\x5B\x83\x80") << wav("bgm.wav")
                                        << "bgm.wav" + plays;
        QTest::newRow("double quote in the path") << QByteArray("say \"hi\"") << wav("bgm.wav") << "bgm.wav" + plays;
        // Opening a pipe for reading waits until somebody opens it for writing, which never
        // happens here. The checker has to look at the kind of file first; the watchdog in the
        // test covers the case that it does not.
        QTest::newRow("pipe as bgm.wav") << QByteArray("game") << Setup([](GameFolder& f) {
            QVERIFY(::mkfifo(QFile::encodeName(f.path() + "/bgm.wav").constData(), 0600) == 0);
        }) << "bgm.wav: warning: not a regular file: the game plays without music";
        // A device that delivers bytes without end, reached through a link. The kind that matters
        // is that of the link's target, and reading up to the end of the file would never finish.
        // The name in capitals shows that it is found as the game finds it.
        QTest::newRow("/dev/zero as BGM.WAV") << QByteArray("game") << Setup([](GameFolder& f) {
            QVERIFY(QFile::link("/dev/zero", f.path() + "/BGM.WAV"));
        }) << "BGM.WAV: warning: not a regular file: the game plays without music";
        // Read only from its start: it loops by opening the file again.
        QTest::newRow("GSM 6.10, which cannot be sought in") << QByteArray("game") << Setup([](GameFolder& f) {
            write(f, "bgm.wav", wav::encode(wav::Encoding::Gsm610, 8000, 1, wav::tone(8000, 1, 3.0)).file);
        }) << "bgm.wav: note: GSM 6.10, 8000 Hz, 1 channel (mono), 3.0 seconds long; the game plays it in a loop";
        QTest::newRow("two names, neither exact")
            << QByteArray("game") << Setup([](GameFolder& f) {
                   write(f, "BGM.WAV", pcmWav(8000, 1, 4000));
                   write(f, "Bgm.wav", pcmWav(8000, 1, 4000));
               })
            << "bgm.wav: warning: 2 names differ only in letter case: BGM.WAV, Bgm.wav; the game cannot choose and "
               "plays without music";
    }
    void folderAndMusic()
    {
        QFETCH(QByteArray, folderName);
        QFETCH(Setup, music);
        QFETCH(QString, expected);
        GameFolder folder;
        folder.complete();
        // The music is put in place first and the folder moved afterwards, because the setups
        // build their paths as text, which the raw names of some rows would not survive.
        music(folder);
        const QByteArray path = folder.moveInto(folderName);
        const Watchdog watchdog(QStringLiteral("the checker"));
        const Report report = checkFolder(path);
        QVERIFY2(report.cannotRun.isEmpty(), qPrintable(report.cannotRun));
        QStringList found;
        // Keeps the findings on the music, in whatever letter case, and leaves out the note about
        // the letter case, which findings() covers. Just one line may remain.
        for (const Finding& finding : report.findings)
            if (finding.path.startsWith(QStringLiteral("bgm.wav"), Qt::CaseInsensitive)
                && !finding.message.startsWith("named in"))
                found << finding.text();
        QCOMPARE(found, QStringList{expected});
        QVERIFY(!report.fatal());
    }

    // Pictures that declare far more than they hold, or of extreme proportions: the checker
    // decodes each as the game would on the largest screen, not at its own size, so that under
    // a cap on memory that the game loads it within, the checker too finds nothing fatal.
    void picturesUnderAMemoryCap_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // At 4 bytes a pixel the declared 65535 × 2048 needs 536,862,720 bytes, about 512 MiB,
        // although the file has one pixel of content. The next row fills the same area, with its
        // lines interlaced.
        QTest::newRow("a 41-byte GIF of 65535 x 2048") << gifOfOneColour(QSize(65535, 2048), QRect(0, 0, 1, 1), false);
        QTest::newRow("an interlaced GIF of 65535 x 2048")
            << gifOfOneColour(QSize(65535, 2048), QRect(0, 0, 65535, 2048), true);
        // 140000 × 900 pixels at 4 bytes each come to 504,000,000 bytes, from a file that holds
        // hardly any data.
        QTest::newRow("an RLE8 BMP of 140000 x 900") << emptyRle8Bmp(QSize(140000, 900));
        QTest::newRow("an ICO holding a PNG of 65535 x 512") << icoWithPng(blankPng(QSize(65535, 512)));
    }
    void picturesUnderAMemoryCap()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer reserves more address space than any cap allows");
#endif
        QFETCH(QByteArray, bytes);
        GameFolder folder;
        folder.complete();
        write(folder, QStringLiteral("img/opn.jpg"), bytes);
        // The game itself has to load the picture first, as the opening scene. Only then does it
        // mean something to ask the checker to find nothing fatal in it.
        Game game(folder.path());
        game.startUp();
        QVERIFY2(game.fatal.reports.isEmpty(), qPrintable(game.fatal.reports.join(u'\n')));
        // Caps on address space within which the whole picture at its declared size would not fit.
        for (const char* cap : {"600000", "400000"}) {
            QProcess process;
            // A shell sets the limit and then replaces itself with the checker, so the cap applies
            // to the checker and the exit code is its own. The arguments after the script become
            // $0 and $1, which keeps both paths out of the script's text and its quoting. ulimit
            // -v counts in units of 1024 bytes.
            process.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("ulimit -v %1 && exec \"$0\" -q \"$1\"").arg(cap),
                    QStringLiteral(CHECK_PROGRAM), folder.path()});
            QVERIFY(process.waitForFinished(60000));
            const QString printed = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
            // Running out of memory could show as a crash or as an error reported in the ordinary
            // way, so both the manner of the exit and the code are checked.
            QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                qPrintable(QStringLiteral("under %1 KB: %2").arg(cap, printed)));
        }
    }

    // Issue 2's table of first lines: the checker reads each as the game's loader does.
    void agreesWithTheGame_data()
    {
        QTest::addColumn<QString>("line");
        // The halves 0.5, 1.5 and 2.5 try the rounding between two whole numbers, and -0.5, -0.6
        // and 255.5 do so at both ends of the range. The rows state no expected value: the game's
        // own result is the measure.
        for (const char* line : {"  2 words", "words only", "0.5", "1.5", "2.5", "-0.5", "255.5", "-0.6", "1 2"})
            QTest::newRow(line) << QString::fromUtf8(line);
        // A blank and digits that are not ASCII. A general Unicode routine might accept them where
        // the game does not, or the reverse.
        QTest::newRow("ideographic space") << QStringLiteral("1\u30002");
        QTest::newRow("full-width digit") << QStringLiteral("１２");
    }

    void agreesWithTheGame()
    {
        QFETCH(QString, line);
        GameFolder folder;
        folder.complete();
        folder.text("0", sjis(line) + "\r\nnarration\r\n");
        folder.text("1", "99\r\nnarration\r\n");

        const Report report = checkFolder(folder.path());
        // contains() comes first because value() gives an empty optional for a name that is
        // absent, and empty already has a meaning here: the game stops at this line.
        QVERIFY(report.correctActions.contains("0"));
        const std::optional<int> checked = report.correctActions.value("0");

        Game game(folder.path());
        game.startUp();
        // Loading scene 1 first leaves 99 in the battle. If the load of scene 0 did not set the
        // value, the comparison below would see 99 and fail, where a fresh battle might agree by
        // chance.
        game.run.LoadScene(int16_t(1), ModeBattle); // a correct action no line of the table gives
        QCOMPARE(game.run.battle().correctAction(), uint8_t(99));
        // Run through dispatch, so that a failure in loading ends up in game.fatal.reports, as in
        // the running game, and does not leave the test as an exception.
        game.run.dispatch([&] { game.run.LoadScene(int16_t(0), ModeBattle); });
        // Either both refuse the line or neither does. The value is compared only in the second
        // case, since after a refusal there is none.
        QCOMPARE(!checked, !game.fatal.reports.isEmpty());
        if (checked)
            QCOMPARE(*checked, int(game.run.battle().correctAction()));
        // Scene 1 with its 99 matches no action but is not fatal, so the line under test alone
        // decides the result for the whole folder.
        QCOMPARE(report.fatal(), !checked);
    }

    // The program's help, errors and summary, in English and under a Japanese locale.
    void exitStatus_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("output"); // lines expected among standard output and error
        QTest::addColumn<QString>("lang");

        QTest::newRow("English: the bundled game")
            << QStringList{SAMPLE_GAME_DIR} << 0 << QStringList{} << QStringLiteral("C.UTF-8");
        QTest::newRow("English: help")
            << QStringList{"--help"} << 0
            << QStringList{"usage: olvenna-check [-q] [FOLDER]", "  -q, --quiet  print only the errors and warnings",
                   "The folder's format, and how to convert a text saved on Linux: man 5 olvenna-folder."}
            << QStringLiteral("C.UTF-8");
        QTest::newRow("English: version") << QStringList{"--version"} << 0
                                          << QStringList{"olvenna-check " OLVENNA_VERSION} << QStringLiteral("C.UTF-8");
        QTest::newRow("English: unknown option")
            << QStringList{"--fix"} << 2
            << QStringList{"olvenna-check: unknown option \"--fix\"", "usage: olvenna-check [-q] [FOLDER]"}
            << QStringLiteral("C.UTF-8");
        QTest::newRow("English: two folders")
            << QStringList{"a", "b"} << 2 << QStringList{"usage: olvenna-check [-q] [FOLDER]"}
            << QStringLiteral("C.UTF-8");
        // Options may stand between the folders, in the short or the long form. Quiet does not
        // silence a mistake in the arguments.
        QTest::newRow("English: quiet, two folders")
            << QStringList{"-q", "a", "--quiet", "b"} << 2 << QStringList{"olvenna-check: one folder at a time"}
            << QStringLiteral("C.UTF-8");
        QTest::newRow("English: no such folder")
            << QStringList{"/nonexistent/game"} << 2 << QStringList{"olvenna-check: /nonexistent/game: no such folder"}
            << QStringLiteral("C.UTF-8");
        // A folder's path is echoed by its first 200 characters, as the game's arguments are.
        const QString deep = QStringLiteral("/nonexistent/") + QString(287, u'd');
        // "/nonexistent/" has 13 characters, and with 287 more the path has 300. The first 200 are
        // echoed, then an ellipsis, and the reason still follows in full.
        QTest::newRow("English: no such folder, 300 characters")
            << QStringList{deep} << 2 << QStringList{"olvenna-check: " + deep.left(200) + u'…' + ": no such folder"}
            << QStringLiteral("C.UTF-8");
        QTest::newRow("Japanese: help") << QStringList{"--help"} << 0
                                        << QStringList{"使い方: olvenna-check [-q] [フォルダー]",
                                               "フォルダーの形式と、Linux で保存した文章の変換のしかた: man 5 "
                                               "olvenna-folder"}
                                        << QStringLiteral("ja_JP.UTF-8");
        QTest::newRow("Japanese: unknown option")
            << QStringList{"--fix"} << 2
            << QStringList{"olvenna-check: 不明なオプション「--fix」", "使い方: olvenna-check [-q] [フォルダー]"}
            << QStringLiteral("ja_JP.UTF-8");
        QTest::newRow("Japanese: no such folder")
            << QStringList{"/nonexistent/game"} << 2
            << QStringList{"olvenna-check: /nonexistent/game: フォルダーがありません"} << QStringLiteral("ja_JP.UTF-8");
        QTest::newRow("Japanese: the bundled game")
            << QStringList{SAMPLE_GAME_DIR} << 0
            << QStringList{"bgm.wav: note: 16-bit PCM、44100 Hz、1 チャンネル（モノラル）、長さ 48.0 "
                           "秒。繰り返し再生されます",
                   "img: note: 画像はすべて 1536 × 1536 ピクセル。ほぼ正方形のシーン領域いっぱいに引き伸ばされます: "
                   "どれも形は変わりません",
                   "olvenna-check: " SAMPLE_GAME_DIR
                   ": エラー 0 件、警告 0 件、注記 11 件: ゲームは致命的エラーなしで遊べます"}
            << QStringLiteral("ja_JP.UTF-8");
        // A terminal of an older encoding reads it in that encoding.
        QTest::newRow("Japanese in EUC-JP: unknown option")
            << QStringList{"--fix"} << 2
            << QStringList{"olvenna-check: 不明なオプション「--fix」", "使い方: olvenna-check [-q] [フォルダー]"}
            << QStringLiteral("ja_JP.EUC-JP");
        // The same words as in the UTF-8 row are expected, because the test decodes the output
        // before it compares. What differs is the encoding on the wire, including the
        // multiplication sign and the Japanese punctuation.
        QTest::newRow("Japanese in Shift JIS: the bundled game")
            << QStringList{SAMPLE_GAME_DIR} << 0
            << QStringList{"bgm.wav: note: 16-bit PCM、44100 Hz、1 チャンネル（モノラル）、長さ 48.0 "
                           "秒。繰り返し再生されます",
                   "img: note: 画像はすべて 1536 × 1536 ピクセル。ほぼ正方形のシーン領域いっぱいに引き伸ばされます: "
                   "どれも形は変わりません",
                   "olvenna-check: " SAMPLE_GAME_DIR
                   ": エラー 0 件、警告 0 件、注記 11 件: ゲームは致命的エラーなしで遊べます"}
            << QStringLiteral("ja_JP.SJIS");
    }
    // Starts the real program with the row's arguments and language, decodes what it printed and
    // looks for the expected lines in it. Standard output and error are read as one text, so a row
    // does not say which of the two a line came from.
    void exitStatus()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QStringList, output);
        QFETCH(QString, lang);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LANG"), lang);
        const QByteArray codeset = lang.endsWith(QLatin1String(".EUC-JP")) ? "EUC-JP"
            : lang.endsWith(QLatin1String(".SJIS"))                        ? "SHIFT_JIS"
                                                                           : "UTF-8";
        // The locales of the older encodings are seldom installed, so they are compiled for the
        // test and found through LOCPATH. Where that cannot be done the row is skipped, not
        // failed.
        if (codeset != "UTF-8") {
            const QString locales = japaneseLocales();
            if (locales.isEmpty())
                QSKIP("localedef cannot compile the Japanese locales here");
            environment.insert(QStringLiteral("LOCPATH"), locales);
        }
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(CHECK_PROGRAM), arguments);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        const QString text
            = QStringDecoder(codeset.constData())(process.readAllStandardOutput() + process.readAllStandardError());
        const QStringList printed = text.split(u'\n', Qt::SkipEmptyParts);
        // Each expected line has to appear as a whole line, in any order, and further lines are
        // allowed. The exit code is compared last, so that wrong output is reported with its text
        // first.
        for (const QString& line : output)
            QVERIFY2(printed.contains(line), qPrintable(line + QStringLiteral(" not in:\n") + printed.join(u'\n')));
        QCOMPARE(process.exitCode(), status);
    }

    // Under a locale of an older encoding, a folder's name in that encoding is shown as the
    // terminal spells it, in the summary and in the findings' reasons alike.
    void folderNamedInTheLocalesEncoding_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("codeset");
        QTest::newRow("EUC-JP") << "ja_JP.EUC-JP" << QByteArray("EUC-JP");
        QTest::newRow("Shift JIS") << "ja_JP.SJIS" << QByteArray("SHIFT_JIS");
    }
    void folderNamedInTheLocalesEncoding()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, codeset);
        const QString locales = japaneseLocales();
        if (locales.isEmpty())
            QSKIP("localedef cannot compile the Japanese locales here");
        GameFolder folder;
        folder.complete();
        const QString name = QStringLiteral("遊戯");
        // The name is encoded by hand and handed over as bytes, so the folder on disk has the
        // older encoding whatever the locale of the test itself.
        const QByteArray path = folder.moveInto(QStringEncoder(codeset.constData())(name));
        // Each byte of the path is written as a backslash and three octal digits, so "/" becomes
        // \057. The conversion to uchar matters: a char above 0x7F may be negative and would print
        // as a much longer number.
        QString octal;
        for (const char byte : path)
            octal += QString::asprintf("\\%03o", uint(uchar(byte)));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LOCPATH"), locales);
        environment.insert(QStringLiteral("LANG"), locale);
        // These variables take precedence over LANG, for all categories or for some. If one were
        // set where the test runs, the program would use another language or encoding than the row
        // names.
        for (const char* variable : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANGUAGE"})
            environment.remove(QString::fromLatin1(variable));
        process.setProcessEnvironment(environment);
        // QProcess takes its arguments as text and encodes them itself, which would not reproduce
        // these bytes. The shell's printf turns the octal codes back into the raw path, the quotes
        // around it keep it one argument, and exec makes the exit and the output those of the
        // checker.
        process.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf '%1')\"").arg(octal),
                QStringLiteral(CHECK_PROGRAM)});
        QVERIFY(process.waitForFinished(60000));
        const QString text = QStringDecoder(codeset.constData())(process.readAllStandardOutput());
        const QStringList printed = text.split(u'\n', Qt::SkipEmptyParts);
        // Guards the calls to last() below, which need at least one line.
        QVERIFY(!printed.isEmpty());
        // The summary is the last line. The name must appear in it as the characters a terminal of
        // this encoding shows, between the slash and the colon, without replacement characters or
        // escapes.
        QVERIFY2(printed.last().startsWith(u"olvenna-check: ")
                && printed.last().contains(u'/' + name + QStringLiteral(": ")),
            qPrintable(printed.join(u'\n')));
    }

    // The summary and the refusals echo a long folder's path by its first 200 characters.
    void longFolderEchoedShort_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a game folder: the summary") << "folder";
        QTest::newRow("a file: not a folder") << "file";
        QTest::newRow("a folder that cannot be opened") << "closed";
    }
    void longFolderEchoedShort()
    {
        QFETCH(QString, kind);
        QTemporaryDir root;
        QString path = root.path();
        // Adds steps of a slash and 60 letters until at least 239 characters are reached; no
        // single name comes near the usual limit of 255 bytes. The last name then fills up the
        // exact rest. From 20 characters the steps give 81, 142, 203 and 264, and the last name
        // has 30 letters and "-tail": 264 + 1 + 30 + 5 = 300.
        while (path.size() < 300 - 61)
            path += u'/' + QString(60, u'n');
        path += u'/' + QString(300 - path.size() - 6, u'n') + QStringLiteral("-tail");
        QCOMPARE(path.size(), 300);
        // For a file only the folder above it is made, so that the path itself is still free to be
        // created as a file.
        QVERIFY(QDir().mkpath(kind == QLatin1String("file") ? QFileInfo(path).path() : path));
        if (kind == QLatin1String("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("closed")) {
            // Without the right to read or enter it, the folder exists but cannot be listed, which
            // differs from a folder that is missing.
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        }
        // The lambda is called at once, so that the hold lasts for this one check and is released
        // before the mode is put back.
        const Report report = [&] {
            const PermissionsHold permissions;
            return checkFolder(path);
        }();
        // The permissions are restored before any check can end the test, because the temporary
        // directory has to be able to enter the folder to remove it.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(kind != QLatin1String("closed") || !report.cannotRun.isEmpty());
        const QString summary = report.summary();
        QVERIFY2(summary.startsWith(path.left(200) + u'…' + u':'), qPrintable(summary));
        // "-tail" is the very end of the 300 characters. If it appears anywhere in the summary,
        // some part of it has quoted the full path, for instance the reason after the colon.
        QVERIFY2(!summary.contains(QLatin1String("-tail")), qPrintable(summary));
    }

    // A folder as a new user might bring it: LF line ends, UTF-8, a missing picture, a
    // battle whose first line is 300 and music the game cannot play. Each is named, with what
    // the player will see; the exit status says the game will stop; nothing in the folder
    // changes.
    void brokenFolderFromTheCommandLine()
    {
        GameFolder folder;
        folder.complete();
        folder.text("opn", "one\ntwo\n");
        folder.text("1_", QStringLiteral("勝った\r\n").toUtf8());
        folder.remove("img/4_.jpg");
        folder.text("3", "300\r\nnarration\r\n");
        write(folder, "bgm.wav", "RIFF");
        // Taken after the last change made here and before the program starts, so that any
        // difference at the end comes from the checker.
        const QStringList before = snapshot(folder.path());

        QProcess process;
        process.start(QStringLiteral(CHECK_PROGRAM), {folder.path()});
        QVERIFY(process.waitForFinished(60000));
        const QStringList printed = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(process.exitCode(), 1);
        for (const char* start : {"txt/opn.txt:1:1: warning: the scene shows the whole file as one line",
                 "txt/opn.txt:1:4: warning: a line feed", "txt/1_.txt: warning: the file looks like UTF-8",
                 "img/4_.jpg: error: missing", "txt/3.txt:1:1: error: the correct-action line: the game reads 300",
                 "bgm.wav: warning: the game cannot play it"}) {
            // Only the beginnings are looked for. The full wording belongs to findings(), and this
            // test can stay as it is when the advice at the end of a message changes.
            QVERIFY2(std::any_of(printed.begin(), printed.end(),
                         [&](const QString& line) { return line.startsWith(QLatin1String(start)); }),
                qPrintable(QString(start) + QStringLiteral(" not in:\n") + printed.join(u'\n')));
        }
        // The two errors are the missing picture and the 300. The four warnings are two for the LF
        // line ends in opn, one for the UTF-8 text and one for the music. The summary has to come
        // last, after all findings.
        QVERIFY2(printed.last().endsWith(
                     QStringLiteral(": 2 errors, 4 warnings, 6 notes: the game will stop with a fatal error")),
            qPrintable(printed.last()));
        // Size and time of every entry must be the same, so even rewriting a file with its own
        // content would be noticed.
        QCOMPARE(snapshot(folder.path()), before);
    }

    // Quiet, the errors and warnings only, in the order of the whole report; the exit status
    // as ever.
    void quiet_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("-q") << "-q";
        QTest::newRow("--quiet") << "--quiet";
    }
    void quiet()
    {
        QFETCH(QString, option);
        GameFolder folder;
        folder.complete();
        folder.text("2", "7\r\nnarration\r\n");
        folder.remove("img/end.jpg");
        QStringList expected;
        // The expectation is made from the full report of the same folder with the notes taken
        // out, so the test follows the report's order without spelling out the messages.
        for (const Finding& finding : checkFolder(folder.path()).findings)
            if (finding.severity != Severity::Note)
                expected << finding.text();
        // One warning for the action 7 and one error for the missing picture. Without this an
        // empty expectation could match an empty output.
        QCOMPARE(expected.size(), 2);

        QProcess process;
        process.start(QStringLiteral(CHECK_PROGRAM), {option, folder.path()});
        QVERIFY(process.waitForFinished(60000));
        // The output has to be these lines and nothing else, which also means that quiet prints no
        // summary, not even when the game will stop. The exit code, 1 here, still tells that to a
        // script.
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts), expected);
        QCOMPARE(process.exitCode(), 1);
    }
};

QTEST_MAIN(CheckTest)
#include "test_check.moc"
