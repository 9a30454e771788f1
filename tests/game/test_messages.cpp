// The messages in the player's language: the fatal reports in English and in Japanese, naming
// the file as the folder holds it, its line and the real reason; the system's reasons; and a
// translation that holds every message the programs can show.
#include "support/GameFolder.h"
#include "support/jpegs.h"

#include "base/GameDir.h"
#include "game/language.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace olvenna;

namespace {

// Any language but "ja" gives the United States English locale, so a mistyped language name
// quietly tests English.
QLocale localeOf(const QString& language)
{
    return language == QLatin1String("ja") ? QLocale(QLocale::Japanese, QLocale::Japan)
                                           : QLocale(QLocale::English, QLocale::UnitedStates);
}

// Replaces the whole content of the file. A failure ends the test program through qFatal, because
// QVERIFY here would only return from this helper and let the caller go on with an unprepared
// folder.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The placeholders of a message, "%1" to "%9", sorted.
QStringList placeholders(const QString& text)
{
    // Order and repetition are dropped, since a translation may move or repeat a placeholder: "%2
    // of %1, %1" and "%1: %2" both give "%1", "%2". Only one digit is read, so "%10" counts as
    // "%1".
    QStringList found;
    for (const QRegularExpressionMatch& match : QRegularExpression(QStringLiteral("%[1-9]")).globalMatch(text))
        found << match.captured();
    found.sort();
    found.removeDuplicates();
    return found;
}

} // namespace

// The language set by installTranslation outlasts the test that sets it, so these tests share it.
// Qt Test runs a slot once for each row of the slot of the same name ending in _data.
class MessagesTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each row, failed ones too, so that a Japanese row cannot leave its language to
    // the next. systemReasons counts on this for its first comparison.
    void cleanup() { installTranslation(localeOf(QStringLiteral("en"))); }

    void japaneseFollowsTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("japanese");
        QTest::newRow("ja_JP") << QLocale(QLocale::Japanese, QLocale::Japan) << true;
        QTest::newRow("ja") << QLocale(QLocale::Japanese) << true;
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << false;
        QTest::newRow("C") << QLocale::c() << false;
        // A language without a translation of its own falls back to English.
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << false;
    }
    void japaneseFollowsTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(bool, japanese);
        // The return value tells whether Japanese is now in use; the reason compared next shows
        // that the messages really follow it.
        QCOMPARE(installTranslation(locale), japanese);
        QCOMPARE(systemReason(ENOENT),
            japanese ? QStringLiteral("ファイルが見つかりません") : QStringLiteral("No such file or directory"));
    }

    // A broken folder's one fatal report, from a run on it.
    void fatalReports_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("report");
        // The fault text is both part of the row's name and the key that fatalReports compares to
        // choose the damage. Change it in both places: with no matching branch the folder stays
        // whole and the expected report never comes.
        const struct {
            const char* fault;
            const char* english;
            const char* japanese;
        } cases[] = {
            {"missing picture", "img/opn.jpg: cannot open the file (No such file or directory)",
                "img/opn.jpg を開けません（ファイルが見つかりません）"},
            {"folder for a picture, in capitals", "img/OPN.jpg: not a regular file",
                "img/OPN.jpg は通常のファイルではありません"},
            {"picture in a loop of links", "img/opn.jpg: cannot open the file (Too many levels of symbolic links)",
                "img/opn.jpg を開けません（シンボリックリンクの階層が深すぎます）"},
            {"picture cut short",
                "img/opn.jpg: cannot load the picture (its data ends before the last line of the image)",
                "img/opn.jpg を読み込めません（画像の最後の行までデータがありません）"},
            {"line too long", "txt/opn.txt: line 2: line too long (over 1 MiB)",
                "txt/opn.txt: 2 行目: 行が長すぎます（1 MiB 超）"},
            {"action out of range", "txt/0.txt: line 1: overflow: the correct-action number 300 lies outside 0 to 255",
                "txt/0.txt: 1 行目: オーバーフロー: 正解の番号 300 が 0～255 の範囲外です"},
            // Too large for any number type: named by its first 40 characters, sign and digits.
            {"action of 500 digits",
                "txt/0.txt: line 1: overflow: the correct-action number -123456789012345678901234567890123456789… lies "
                "outside 0 to 255",
                "txt/0.txt: 1 行目: オーバーフロー: 正解の番号 -123456789012345678901234567890123456789… が 0～255 "
                "の範囲外です"},
            {"empty picture", "img/opn.jpg: cannot load the picture (the file is empty)",
                "img/opn.jpg を読み込めません（ファイルが空です）"},
            {"arithmetic-coded picture without its end marker",
                "img/opn.jpg: cannot load the picture (its arithmetic-coded data ends without an end marker, so it "
                "may have been cut short)",
                "img/opn.jpg "
                "を読み込めません（算術符号化のデータが終了マーカーなしで終わっており、途中で切れている可能性があります"
                "）"},
        };
        // One case makes two rows, such as "missing picture, English" and "missing picture,
        // Japanese", which damage the folder alike and differ only in language and report.
        for (const auto& c : cases) {
            QTest::addRow("%s, English", c.fault) << "en" << c.fault << QString::fromUtf8(c.english);
            QTest::addRow("%s, Japanese", c.fault) << "ja" << c.fault << QString::fromUtf8(c.japanese);
        }
    }
    // Starts from a complete folder and does one kind of damage to it, so that the single report
    // expected can only come from that damage.
    void fatalReports()
    {
        QFETCH(QString, language);
        QFETCH(QString, fault);
        QFETCH(QString, report);
        GameFolder folder;
        folder.complete();
        const QString picture = folder.path() + QStringLiteral("/img/opn.jpg");
        // Stays empty except for the two action faults, which pass "0" to Game to go with the
        // txt/0.txt they damage.
        QString start;
        if (fault == QLatin1String("missing picture")) {
            folder.remove(QStringLiteral("img/opn.jpg"));
        } else if (fault == QLatin1String("folder for a picture, in capitals")) {
            // The lower-case picture has to go first, or a file with the exact name would still be
            // there. The report must then name the entry as the folder spells it, img/OPN.jpg.
            folder.remove(QStringLiteral("img/opn.jpg"));
            QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("img/OPN.jpg")));
        } else if (fault == QLatin1String("picture in a loop of links")) {
            folder.remove(QStringLiteral("img/opn.jpg"));
            // The relative target is resolved from the link's own folder, so img/opn.jpg points to
            // itself and opening it fails with ELOOP. The real picture is removed first because a
            // link cannot be made over an existing file.
            QVERIFY(QFile::link(QStringLiteral("opn.jpg"), picture));
        } else if (fault == QLatin1String("picture cut short")) {
            folder.picture(QStringLiteral("opn"), QSize(640, 480));
            QFile file(picture);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray whole = file.readAll();
            file.close();
            // Keeps the first two thirds, so 30000 bytes would become 20000. The cut has to fall
            // in the image data, after the headers, for the report to speak of missing lines.
            writeFile(picture, whole.left(whole.size() * 2 / 3));
        } else if (fault == QLatin1String("line too long")) {
            // The second line is 1048586 bytes, 10 more than 1 MiB. The short line before it makes
            // the report prove its line number.
            folder.text(QStringLiteral("opn"), "first\r\n" + QByteArray((1 << 20) + 10, 'a') + "\r\n");
        } else if (fault == QLatin1String("action out of range")) {
            folder.text(QStringLiteral("0"), "300\r\ntext\r\n");
            start = QStringLiteral("0");
        } else if (fault == QLatin1String("action of 500 digits")) {
            // Fifty times ten digits make 500. The space after the sign is missing from the
            // expected report, whose 40 characters are the sign and 39 digits.
            QByteArray digits = "- ";
            for (int i = 0; i < 50; ++i)
                digits += "1234567890";
            folder.text(QStringLiteral("0"), digits + "\r\ntext\r\n");
            start = QStringLiteral("0");
        } else if (fault == QLatin1String("empty picture")) {
            writeFile(picture, QByteArray());
        } else if (fault == QLatin1String("arithmetic-coded picture without its end marker")) {
            QImage grey(64, 48, QImage::Format_RGB32);
            grey.fill(Qt::gray);
            // The last two bytes of a JPEG are its end marker, so chopping them leaves the coded
            // data whole. That is why the report says only that the picture may have been cut
            // short.
            writeFile(picture, encodeJpeg(grey, Scans::Baseline, 75, Coding::Arithmetic).chopped(2));
        }

        // The language is set before the game runs, since the report's text is compared in it.
        QVERIFY(installTranslation(localeOf(language)) == (language == QLatin1String("ja")));
        Game game(folder.path(), start);
        game.startUp();
        // A fault that start-up does not report gets its chance while scrolling; once there is a
        // report, the run stops there.
        if (game.fatal.reports.isEmpty())
            game.scrollToEnd();
        // The whole list is compared, so a second report fails the test as much as a missing one.
        QCOMPARE(game.fatal.reports, QStringList{report});
    }

    // The system's words for the errors a player meets, in Japanese from the program's own
    // table; in English, and for any other error, exactly the system's.
    void systemReasons_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("japanese");
        QTest::newRow("ENOENT") << ENOENT << QStringLiteral("ファイルが見つかりません");
        QTest::newRow("EACCES") << EACCES << QStringLiteral("アクセス権がありません");
        QTest::newRow("ELOOP") << ELOOP << QStringLiteral("シンボリックリンクの階層が深すぎます");
        QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << QStringLiteral("ファイル名が長すぎます");
        QTest::newRow("ENOTDIR") << ENOTDIR << QStringLiteral("フォルダーではありません");
        QTest::newRow("EISDIR") << EISDIR << QStringLiteral("フォルダーです");
        QTest::newRow("EIO") << EIO << QStringLiteral("入出力エラーです");
        // Asked of the C library at run time: outside the table, the Japanese reason must equal
        // the system's own English words.
        QTest::newRow("EDOM, not in the table") << EDOM << QString::fromLatin1(::strerrordesc_np(EDOM));
        QTest::newRow("no such error") << 99999 << QStringLiteral("エラー 99999");
    }
    void systemReasons()
    {
        QFETCH(int, error);
        QFETCH(QString, japanese);
        // strerrordesc_np ignores the locale and returns null for a number it does not know, such
        // as 99999, for which "error 99999" is expected.
        const char* system = ::strerrordesc_np(error);
        QCOMPARE(systemReason(error), system ? QString::fromLatin1(system) : QStringLiteral("error %1").arg(error));
        QVERIFY(installTranslation(localeOf(QStringLiteral("ja"))));
        QCOMPARE(systemReason(error), japanese);
    }

    // Every message in the game's and the checker's sources has a finished Japanese
    // translation, with the same placeholders, and the translation holds nothing else: the
    // sources are read again into a copy of the kept translation, as updating it would.
    void translationIsComplete()
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString copy = work.filePath(QStringLiteral("olvenna_ja.ts"));
        QVERIFY(QFile::copy(QStringLiteral(TRANSLATION_FILE), copy));
        // The copy takes over the permissions of the kept file, which may be read-only, while
        // lupdate has to rewrite it.
        QVERIFY(QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QProcess lupdate;
        // Warnings go to the error channel; merging puts them into the text searched below.
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(QStringLiteral(LUPDATE_PROGRAM),
            {QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral(SOURCE_DIR "/src"),
                QStringLiteral(SOURCE_DIR "/tools/check"), QStringLiteral("-ts"), copy});
        QVERIFY(lupdate.waitForFinished(120'000));
        const QString said = QString::fromLocal8Bit(lupdate.readAll());
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0, qPrintable(said));
        // lupdate can warn and still exit with 0. Leaving out the first letter matches both
        // "Warning" and "warning".
        QVERIFY2(!said.contains(QLatin1String("arning")), qPrintable(said));

        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QStringList faults;
        QString context, source;
        int messages = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("name")) {
                // A context's name comes before its messages, and a source before its translation,
                // so both values are already set when a translation is reached.
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                ++messages;
                // The attributes must be read first, because readElementText moves the reader on
                // to the end of the element.
                const QString type = xml.attributes().value(QLatin1String("type")).toString();
                const QString translation = xml.readElementText();
                const QString where = context + QStringLiteral(": \"") + source.left(60) + u'"';
                // These two types are tested before the general case below, which takes any other
                // type, such as "unfinished", as not translated.
                if (type == QLatin1String("vanished") || type == QLatin1String("obsolete"))
                    faults << where + QStringLiteral(": no longer in the sources");
                else if (!type.isEmpty() || translation.isEmpty())
                    faults << where + QStringLiteral(": no Japanese translation");
                else if (placeholders(translation) != placeholders(source))
                    faults << where + QStringLiteral(": the translation's placeholders differ");
            }
        }
        // A parse error also ends the loop, so without this check a file broken halfway would pass
        // on the messages before the break.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // With no messages there are no faults either, and the test would pass without having
        // checked anything.
        QVERIFY2(messages > 0, "lupdate found no messages");
        QVERIFY2(faults.isEmpty(),
            qPrintable(faults.join(u'\n')
                + QStringLiteral("\nupdate it with: lupdate -locations none src tools/check -ts "
                                 "data/translations/olvenna_ja.ts, then translate what is new")));
    }
};

// The class is defined in this source file, not in a header, so its moc output has to be included
// after it.
QTEST_MAIN(MessagesTest)
#include "test_messages.moc"
