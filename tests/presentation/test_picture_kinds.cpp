// The kinds of picture the game reads, one list: the loader reads every kind on it and refuses
// every other kind Qt can write, and the README and both manual pages name exactly these.
#include "support/pictures.h"

#include "base/Failure.h"
#include "presentation/picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QtTest>

#include <algorithm>
#include <optional>

#include <unistd.h>

using namespace olvenna;

namespace {

QStringList listedKinds()
{
    QStringList kinds;
    for (const char* kind : PictureKinds)
        kinds << QString::fromLatin1(kind);
    kinds.sort();
    return kinds;
}

// The listed kind a format name of Qt's writer stands for, if any: some kinds go by two names.
std::optional<QString> listedKindOf(QByteArray format)
{
    format = format.toUpper();
    if (format == "JPG" || format == "JFIF") // Qt 6.8 names JPEG's file format too
        format = "JPEG";
    else if (format == "CUR") // an ICO of cursors
        format = "ICO";
    else if (format == "DIB")
        format = "BMP";
    if (listedKinds().contains(QString::fromLatin1(format)))
        return QString::fromLatin1(format);
    return std::nullopt;
}

// A small red picture of `kind`, as a player's tool writes it.
QByteArray fixture(const QByteArray& kind)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    if (kind.toUpper() == "GIF") { // Qt writes no GIF
        GifSpec gif;
        gif.screen = QSize(8, 6);
        gif.frame = QRect(0, 0, 8, 6);
        gif.global = {qRgb(255, 0, 0), qRgb(0, 0, 0)};
        gif.indices.assign(48, 0);
        return writeGif(gif);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, kind.constData()))
        return {};
    return buffer.data();
}

// Loads `bytes` as the game loads a scene's picture: the failure's message, or nothing.
std::optional<QString> loadFails(const QByteArray& bytes, QImage* loaded = nullptr)
{
    QTemporaryFile file;
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush() || ::lseek(file.handle(), 0, SEEK_SET) != 0)
        return QStringLiteral("cannot write the fixture");
    try {
        const QImage image = loadPicture(int(file.handle()), QStringLiteral("img/0.jpg"));
        if (loaded)
            *loaded = image;
        return std::nullopt;
    } catch (const Failure& failure) {
        return failure.message();
    }
}

} // namespace

class PictureKindsTest : public QObject {
    Q_OBJECT

private slots:
    // Every listed kind loads, in its colours.
    void listedKindsLoad_data()
    {
        QTest::addColumn<QByteArray>("kind");
        for (const char* kind : PictureKinds)
            QTest::newRow(kind) << QByteArray(kind);
    }
    void listedKindsLoad()
    {
        QFETCH(QByteArray, kind);
        const QByteArray bytes = fixture(kind);
        QVERIFY2(!bytes.isEmpty(), "no fixture of this kind: give it one here");
        QImage picture;
        const std::optional<QString> failed = loadFails(bytes, &picture);
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
        QCOMPARE(picture.size(), QSize(8, 6));
        const QColor seen = picture.pixelColor(4, 3); // a JPEG's within its loss
        QVERIFY2(seen.red() >= 250 && seen.green() <= 5 && seen.blue() <= 5, qPrintable(seen.name()));
    }

    // Every other kind Qt can write here is refused as a kind the game does not read: a kind the
    // loader reads but the list misses fails here.
    void otherKindsRefused_data()
    {
        QTest::addColumn<QByteArray>("kind");
        int others = 0;
        for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
            if (listedKindOf(format))
                continue;
            QTest::newRow(format.constData()) << format;
            ++others;
        }
        if (others == 0)
            QSKIP("Qt writes no other kind here");
    }
    void otherKindsRefused()
    {
        QFETCH(QByteArray, kind);
        const QByteArray bytes = fixture(kind);
        if (bytes.isEmpty())
            QSKIP("Qt cannot write this one in colour");
        const std::optional<QString> failed = loadFails(bytes);
        QVERIFY2(failed, "loaded: the list of kinds misses it");
        QVERIFY2(failed->startsWith(QStringLiteral("img/0.jpg: ")), qPrintable(*failed));
    }

    // The README and both manual pages name the kinds where they tell what a picture may be:
    // neither a kind the loader does not read, nor one missing.
    void documentsNameTheKinds_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("sentence"); // the words that list the kinds, as one group
        QTest::newRow("README") << "README.md"
                                << R"(Pictures are (\S+ files \([^)]*\)))";
        QTest::newRow("olvenna-folder.5") << "data/man/olvenna-folder.5"
                                          << R"(\.SS Pictures\n(\S+ files \([^)]*\)))";
        QTest::newRow("ja/olvenna-folder.5") << "data/man/ja/olvenna-folder.5"
                                             << R"(\.SS 画像\n(\S+ ファイル（[^）]*）))";
    }
    void documentsNameTheKinds()
    {
        QFETCH(QString, document);
        QFETCH(QString, sentence);
        QFile file(QStringLiteral(OLVENNA_SOURCE_DIR "/") + document);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
        const QString text = QString::fromUtf8(file.readAll());
        const QRegularExpressionMatch match = QRegularExpression(sentence).match(text);
        QVERIFY2(match.hasMatch(), "the sentence that lists the kinds is not where it was");
        QStringList named;
        for (const QRegularExpressionMatch& word :
            QRegularExpression(QStringLiteral("\\b[A-Z]{3,4}\\b")).globalMatch(match.captured(1)))
            named << word.captured();
        named.sort();
        named.removeDuplicates();
        QCOMPARE(named, listedKinds());
    }
};

QTEST_MAIN(PictureKindsTest)
#include "test_picture_kinds.moc"
