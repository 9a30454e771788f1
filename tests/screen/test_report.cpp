// The fatal report's box: its text in a proportional face that has Japanese and Latin letters,
// and the whole box as large against the screen as the game's own text is.
#include "screen/RealSeams.h"

#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QtTest>

using namespace olvenna;

namespace {

const QString English = QStringLiteral("img/opn.jpg: cannot open the file (No such file or directory)");
const QString Japanese = QStringLiteral("img/opn.jpg を開けません（ファイルが見つかりません）");

} // namespace

class ReportTest : public QObject {
    Q_OBJECT

private slots:
    void face_data()
    {
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<int>("pixels");   // the text's size
        QTest::addColumn<double>("scale"); // the box's size against the box on a 1024-pixel screen
        QTest::newRow("800 × 600: as at 1024") << Screen{800, QRect(0, 0, 800, 600)} << 16 << 1.0;
        QTest::newRow("1024 × 768") << Screen{1024, QRect(0, 0, 1024, 768)} << 16 << 1.0;
        QTest::newRow("1920 × 1080") << Screen{1920, QRect(0, 0, 1920, 1080)} << 30 << 1.875;
        QTest::newRow("3840 × 2160") << Screen{3840, QRect(0, 0, 3840, 2160)} << 60 << 3.75;
    }
    void face()
    {
        QFETCH(Screen, screen);
        QFETCH(int, pixels);
        QFETCH(double, scale);
        for (const QString& message : {English, Japanese}) {
            const std::unique_ptr<QDialog> box = RealSeams::reportBox(message, screen);
            const auto* text = box->findChild<QLabel*>(QStringLiteral("text"));
            QVERIFY(text);
            QCOMPARE(text->text(), message);
            const QFontInfo face(text->font());
            QCOMPARE(face.family(), QStringLiteral("IPAPGothic"));
            QVERIFY(!face.fixedPitch());
            QCOMPARE(face.pixelSize(), pixels);
            const QFontMetrics metrics(text->font());
            QVERIFY2(
                metrics.horizontalAdvance(u'i') * 2 < metrics.horizontalAdvance(u'W'), "Latin letters of one width");
            for (const char32_t letter : {U'a', U'W', U'開', U'ル'})
                QVERIFY(metrics.inFontUcs4(letter));

            // Both messages fit one line: the box is as much larger as its text.
            const QSize size = box->sizeHint();
            const QSize at1024 = RealSeams::reportBox(message, Screen{1024, QRect(0, 0, 1024, 768)})->sizeHint();
            const QString sizes = QStringLiteral("%1 × %2, at 1024 %3 × %4")
                                      .arg(size.width())
                                      .arg(size.height())
                                      .arg(at1024.width())
                                      .arg(at1024.height());
            QVERIFY2(std::abs(double(size.width()) / at1024.width() - scale) < 0.1 * scale, qPrintable(sizes));
            QVERIFY2(std::abs(double(size.height()) / at1024.height() - scale) < 0.15 * scale, qPrintable(sizes));
        }
    }
};

QTEST_MAIN(ReportTest)
#include "test_report.moc"
