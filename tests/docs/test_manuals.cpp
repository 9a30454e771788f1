// The Japanese manual pages say all that the English ones say. Each pair has the same
// sections, paragraphs, options and items in the same order, each paragraph the same words set
// in bold or italics where both languages spell them alike (options, keys, commands, file
// names, the buttons) and the same examples: what one page gains and the other lacks, where it
// names any of these, fails here.
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QtTest>

namespace {

struct Paragraph {
    QString macro;       // SH, SS, PP, TP or EX
    QStringList tag;     // a TP's tag: its words spelt alike in both languages
    QStringList marked;  // the words spelt alike, sorted
    QStringList example; // an EX's lines
    QString heading;     // for messages: the first words of the paragraph
};

// A macro's arguments, quotes taken off.
QStringList arguments(const QString& rest)
{
    QStringList out;
    QString word;
    bool quoted = false;
    bool any = false;
    for (const QChar c : rest) {
        if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if (c == u' ' && !quoted) {
            if (!word.isEmpty() || any)
                out << word;
            word.clear();
            any = false;
        } else {
            word += c;
        }
    }
    if (!word.isEmpty() || any)
        out << word;
    return out;
}

bool isAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
}

class Page {
public:
    // `strings` holds the strings (.ds) of the pair's pages, the first definition of each.
    Page(const QString& path, QHash<QString, QString>& strings) : strings_(strings)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(path));
        bool tagNext = false;
        bool example = false;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            static const QRegularExpression define(QStringLiteral("^\\.ds (\\S+) (.*)$"));
            if (const auto m = define.match(line); m.hasMatch()) {
                if (!strings_.contains(m.captured(1)))
                    strings_.insert(m.captured(1), m.captured(2));
                continue;
            }
            if (example) {
                if (line == QLatin1String(".EE"))
                    example = false;
                else
                    paragraphs.last().example << line;
                continue;
            }
            static const QRegularExpression ignored(QStringLiteral("^\\.(\\\\\"|ie|el|\\\\\\}|TH|mso|ad|br|RS|RE)"));
            if (line.isEmpty() || ignored.match(line).hasMatch())
                continue;
            static const QRegularExpression block(QStringLiteral("^\\.(SH|SS|PP|TP|EX)\\b(.*)$"));
            if (const auto m = block.match(line); m.hasMatch()) {
                paragraphs << Paragraph{m.captured(1), {}, {}, {}, m.captured(2).trimmed()};
                tagNext = m.captured(1) == QLatin1String("TP");
                example = m.captured(1) == QLatin1String("EX");
                continue;
            }
            if (paragraphs.isEmpty())
                continue;
            Paragraph& paragraph = paragraphs.last();
            QStringList words;
            QString text = line;
            static const QRegularExpression font(QStringLiteral("^\\.(B|I|BR|RB|IR|RI|BI|IB)\\s+(.*)$"));
            if (const auto m = font.match(line); m.hasMatch()) {
                const QString macro = m.captured(1);
                const QStringList parts = arguments(m.captured(2));
                text = parts.join(QString());
                for (qsizetype i = 0; i < parts.size(); ++i) {
                    const bool set = macro.size() == 1 || macro == QLatin1String("BI") || macro == QLatin1String("IB")
                        || ((macro == QLatin1String("BR") || macro == QLatin1String("IR")) && i % 2 == 0)
                        || ((macro == QLatin1String("RB") || macro == QLatin1String("RI")) && i % 2 == 1);
                    if (set)
                        words << parts[i];
                }
            }
            // The buttons' names, as strings in running text.
            static const QRegularExpression named(QStringLiteral("\\\\\\*\\[(\\w+)\\]"));
            if (words.isEmpty())
                for (auto it = named.globalMatch(line); it.hasNext();)
                    words << it.next().captured(0);
            if (paragraph.heading.isEmpty())
                paragraph.heading = text.left(40);
            QStringList& into = tagNext ? paragraph.tag : paragraph.marked;
            // A phrase quoted in one page may stand as words in the other.
            for (const QString& phrase : words)
                for (const QString& word : phrase.split(u' ', Qt::SkipEmptyParts))
                    if (const QString kept = alike(word); !kept.isEmpty())
                        into << kept;
            tagNext = false;
            paragraph.marked.sort();
        }
    }

    QList<Paragraph> paragraphs;

private:
    // A word as both languages spell it, or empty: a placeholder (FOLDER, NAME) or a heading
    // in capitals is translated, and so is any word of Japanese but the buttons' names.
    QString alike(QString word) const
    {
        static const QRegularExpression named(QStringLiteral("\\\\\\*\\[(\\w+)\\]"));
        for (auto m = named.match(word); m.hasMatch(); m = named.match(word))
            word.replace(m.capturedStart(), m.capturedLength(), strings_.value(m.captured(1)));
        word.remove(QStringLiteral("\\c"));
        word = word.trimmed();
        static const QRegularExpression capitals(QStringLiteral("^[A-Z ]+$"));
        // A glyph spelt as an escape in one page stands as itself in the other.
        if (word.isEmpty() || capitals.match(word).hasMatch() || word.startsWith(QLatin1String("\\[")))
            return QString();
        if (isAscii(word))
            return word;
        const QList<QString> buttons = strings_.values();
        return buttons.contains(word) ? word : QString();
    }

    QHash<QString, QString>& strings_;
};

// Two examples say the same: as many lines, each the same where neither is in its page's own
// language.
bool sameExample(const QStringList& english, const QStringList& japanese)
{
    if (english.size() != japanese.size())
        return false;
    for (qsizetype i = 0; i < english.size(); ++i)
        if (isAscii(english[i]) && isAscii(japanese[i]) && english[i] != japanese[i])
            return false;
    return true;
}

} // namespace

class ManualsTest : public QObject {
    Q_OBJECT

private slots:
    void sayTheSame_data()
    {
        QTest::addColumn<QString>("page");
        for (const char* page : {"olvenna.6", "olvenna-check.6", "olvenna-folder.5"})
            QTest::newRow(page) << QString::fromLatin1(page);
    }
    void sayTheSame()
    {
        QFETCH(QString, page);
        QHash<QString, QString> strings;
        const Page english(QStringLiteral(MANUALS_DIR "/") + page, strings);
        const Page japanese(QStringLiteral(MANUALS_DIR "/ja/") + page, strings);
        const qsizetype common = std::min(english.paragraphs.size(), japanese.paragraphs.size());
        for (qsizetype i = 0; i < common; ++i) {
            const Paragraph& en = english.paragraphs[i];
            const Paragraph& ja = japanese.paragraphs[i];
            const QByteArray where = QStringLiteral("paragraph %1 (.%2 \"%3\" / \"%4\")")
                                         .arg(i + 1)
                                         .arg(en.macro, en.heading, ja.heading)
                                         .toUtf8();
            QVERIFY2(en.macro == ja.macro, where + " is ." + ja.macro.toUtf8() + " in Japanese");
            QVERIFY2(en.tag == ja.tag,
                where + ": its tag " + en.tag.join(u' ').toUtf8() + " / " + ja.tag.join(u' ').toUtf8());
            QVERIFY2(en.marked == ja.marked,
                where + ": " + en.marked.join(u' ').toUtf8() + " / " + ja.marked.join(u' ').toUtf8());
            QVERIFY2(sameExample(en.example, ja.example), where + ": its example");
        }
        QCOMPARE(japanese.paragraphs.size(), english.paragraphs.size());
    }
};

QTEST_MAIN(ManualsTest)
#include "test_manuals.moc"
