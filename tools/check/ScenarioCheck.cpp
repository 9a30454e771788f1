/*
 * Reads one scenario file through the game's own LineReader, tells what its lines do in the game
 * and then what the scene shows as a whole. run() hands each line to line(), or to skim() once
 * more than 16 MiB have been read, and both record the end marker and count the lines with text.
 * ending() draws its conclusions from that record, so it comes after the last line. Findings go
 * straight into the shared report, where those from index first_ on belong to this file. The
 * counters are not reset, so an object serves for one run().
 */
#include "ScenarioCheck.h"
#include "wording.h"

#include "base/Failure.h"
#include "base/GameDir.h"
#include "game/scenario.h"
#include "presentation/TextFiles.h"
#include "presentation/cp932.h"
#include "screen/fonts.h"

#include <QChar>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

using namespace olvenna;

namespace {

// Scenario files are a few kilobytes; past this much of one, its lines are still read as the
// game reads them, for what stops the game, but no longer checked one by one.
constexpr qint64 MaxTextBytes = 16 * 1024 * 1024;
// A line longer than this is measured by its start first: that alone is far wider than a row.
constexpr qsizetype MeasureFirst = 4096;
// More findings of one kind in one file than this are counted, not listed.
constexpr int MaxPerKind = 20;
// A correct-action line quoted in a finding is cut short past this many characters.
constexpr qsizetype MaxQuoted = 20;

// Indexed by the correct action, 0 to 2; the bytes are read as UTF-8 where they are quoted.
const char* const actionNames[] = {"微笑み", "泣き声", "歌い唄"};

// Exactly one digit: "3" is a battle, "12" is not.
bool isBattleScene(const QString& name) { return name.size() == 1 && name[0].isDigit(); }

// What an author means by a number: blanks around it at most, then a sign, ASCII digits and a
// decimal point. The game reads more than that (see leadingNumber), which is how a typo slips by.
bool isPlainNumber(QStringView line)
{
    // Takes "1", " +2 ", "1." and ".5", but not "1e3", "1a" or an empty line. Static, so the
    // pattern is built once.
    static const QRegularExpression plain(QStringLiteral("^[ \\t]*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)[ \\t]*$"));
    return plain.match(line.toString()).hasMatch();
}

// True for an empty line too. A full-width space is not in the list, so a line of those counts as
// text.
bool isBlank(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; });
}

} // namespace

Checker::ScenarioCheck::ScenarioCheck(Checker& checker, const QString& path, const QString& scene)
    : checker_(checker)
    , path_(path)
    , scene_(scene)
    , battle_(isBattleScene(scene))
    , first_(checker.report_.findings.size())
{
}

void Checker::ScenarioCheck::run()
{
    // Optional because the reader can only be built inside the try, from the opened file, yet has
    // to outlive it.
    std::optional<LineReader> reader;
    try {
        GameFile file = checker_.dir_.openFile(path_);
        reader.emplace(std::move(file.handle), file.name, checker_.memory_);
        // Told apart here, since the loop below would end at once and leave only the conclusions
        // for a file without text.
        if (reader->atEnd()) {
            empty();
            return;
        }
    } catch (const Failure& failure) {
        checker_.addFailure(path_, failure, fatalAtLoad());
        return;
    }
    qint64 read = 0;
    for (;;) {
        QByteArray bytes;
        try {
            if (reader->atEnd())
                break;
            bytes = reader->readLine();
        } catch (const Failure& failure) {
            // The game reads up to the end marker and never past it.
            if (markerLine_ > 0)
                break;
            // A battle's first line is read when the scene loads, later lines only as the text
            // gets there, so the outcome differs. The return skips ending(): there is no summing
            // up of a file that was not read to its end.
            checker_.addFailure(path_, failure,
                battle_ && gameLine_ == 1 ? fatalAtLoad()
                                          : QCoreApplication::translate("Checker",
                                              "the game stops with a fatal error when the scene's text reaches it"));
            return;
        }
        read += bytes.size();
        // Only what this line adds gets sorted; earlier findings already stand in order.
        const qsizetype from = checker_.report_.findings.size();
        // The size of the current line is already counted, so a line that crosses the limit is
        // skimmed as a whole.
        if (read <= MaxTextBytes)
            line(bytes, reader->atEnd());
        else
            skim(bytes);
        // One line of the game may be several of an editor's: in their order.
        std::stable_sort(checker_.report_.findings.begin() + from, checker_.report_.findings.end(),
            [](const Finding& a, const Finding& b) {
                return std::pair(a.line, a.column) < std::pair(b.line, b.column);
            });
        editorLine_ += int(bytes.count('\n')) + 1;
        ++gameLine_;
    }
    if (read > MaxTextBytes)
        checker_.add(path_, 0, 0, Severity::Note,
            QCoreApplication::translate(
                "Checker", "past its first %1 MiB, its lines are read only for what stops the game")
                .arg(MaxTextBytes / (1024 * 1024)));
    ending();
}

void Checker::ScenarioCheck::add(EditorPlace at, Severity severity, const QString& message)
{
    checker_.add(path_, at.line, at.column, severity, message);
}

void Checker::ScenarioCheck::insert(EditorPlace at, Severity severity, const QString& message)
{
    QList<Finding>& findings = checker_.report_.findings;
    const auto where = std::find_if(findings.begin() + first_, findings.end(), [&](const Finding& finding) {
        return finding.line > 0 && std::pair(finding.line, finding.column) > std::pair(at.line, at.column);
    });
    findings.insert(where, Finding{path_, at.line, at.column, severity, message});
}

int Checker::ScenarioCheck::lastLineOf(const QByteArray& bytes) const
{
    return editorLine_ + int(bytes.count('\n')) - (bytes.endsWith('\n') ? 1 : 0);
}

// Counts past the limit as well, since ending() tells how many were left out: of 25, the first 20
// return true and the note says 5 more.
bool Checker::ScenarioCheck::listed(int& count) { return ++count <= MaxPerKind; }

void Checker::ScenarioCheck::empty()
{
    if (battle_)
        checker_.add(path_, 0, 0, Severity::Error,
            QCoreApplication::translate("Checker",
                "the file is empty: the game finds no correct-action line and stops with a "
                "fatal error when it loads this scene"));
    else
        checker_.add(path_, 0, 0, Severity::Warning,
            QCoreApplication::translate("Checker", "the file is empty: the scene shows no text"));
}

// Keeps the same record of marker and text lines as line(), without findings for single lines.
// Only the first line with the marker counts; after it, lines are merely counted.
void Checker::ScenarioCheck::skim(const QByteArray& bytes)
{
    if (markerLine_) {
        if (afterMarker_++ == 0)
            firstAfterMarker_ = editorLine_;
        return;
    }
    const QString text = decodeCp932(bytes);
    if (text.contains(EndMarker)) {
        markerLine_ = editorLine_;
        // Column 1 and "not within other text" stand in for what is not looked into here, so
        // outcome() says nothing of text around this marker.
        marker_ = Marker{{editorLine_, 1}, false, editorLine_, lastLineOf(bytes), false};
    } else if (!isBlank(text) && !(battle_ && gameLine_ == 1)) {
        // A battle's first line is not shown, so it does not count as text.
        ++shown_;
    }
}

// The order of the steps matters. The UTF-8 test comes before the marker test, so text after the
// marker still counts towards the file's encoding. Invalid bytes and line feeds are reported
// before the early returns, so they are told of on the correct-action line and the marker line
// too, while the width is measured only for lines that are shown.
void Checker::ScenarioCheck::line(const QByteArray& bytes, bool last)
{
    // The decoder is kept from line to line and its error stays set, so one invalid line settles
    // the matter for the file and the rest need no decoding.
    if (!utf8_.hasError())
        (void)QString(utf8_.decode(bytes)); // the decoding runs when the text is made
    nonAscii_ = nonAscii_ || std::any_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; });
    if (markerLine_) {
        // Never read by the game.
        if (afterMarker_++ == 0)
            firstAfterMarker_ = editorLine_;
        return;
    }
    QList<qsizetype> invalid;
    const QString text = decodeCp932(bytes, &invalid);
    invalidBytes(bytes, invalid);
    loneFeeds(bytes, last);
    if (battle_ && gameLine_ == 1) {
        // The whole file, over several of an editor's lines, as the line never shown.
        swallowed_ = last && bytes.contains('\n');
        correctAction(text);
        return;
    }
    // The marker ends the scene wherever it stands in a line, and the whole line goes unshown.
    // Blanks around it do not count as other text, hence the comparison with the trimmed line.
    if (text.contains(EndMarker)) {
        markerLine_ = editorLine_;
        const qsizetype at = bytes.indexOf(EndMarker.toLatin1());
        marker_ = Marker{EditorPlaces(bytes, editorLine_).at(at), text.trimmed() != EndMarker, editorLine_,
            lastLineOf(bytes), last && gameLine_ == 1};
        return;
    }
    // Lowering the bytes keeps their number, so an offset in the lowered copy is also right for
    // the original, from which the spelling is quoted.
    if (const qsizetype at = bytes.toLower().indexOf(EndMarker.toLatin1()); at >= 0)
        add(EditorPlaces(bytes, editorLine_).at(at), Severity::Note,
            QCoreApplication::translate("Checker",
                "\"%1\" is not the end marker: only \"%2\" in lower case ends a scene, so the "
                "game shows this line")
                .arg(QString::fromLatin1(bytes.mid(at, EndMarker.size())), EndMarker));
    width(text);
    if (!isBlank(text))
        ++shown_;
    // Can only become true for a line that is both first and last, so a later line does not undo
    // it. A battle's first line and a line with the marker have returned before this.
    oneRow_ = gameLine_ == 1 && last && bytes.contains('\n');
}

void Checker::ScenarioCheck::invalidBytes(const QByteArray& bytes, const QList<qsizetype>& invalid)
{
    // One finding per editor line, at its first invalid byte.
    EditorPlaces places(bytes, editorLine_);
    for (qsizetype k = 0; k < invalid.size();) {
        const EditorPlace at = places.at(invalid[k]);
        qsizetype n = 1;
        // The look ahead asks for the first offset of the next group, and the loop then asks for
        // it again. That is allowed: at() scans no further for the same offset and gives the same
        // place.
        while (k + n < invalid.size() && places.at(invalid[k + n]).line == at.line)
            ++n;
        if (listed(invalidCount_)) {
            QString message = QCoreApplication::translate("Checker",
                "not valid code page 932 (byte 0x%1): the game shows %2 (U+FFFD) "
                "in its place")
                                  .arg(uchar(bytes[invalid[k]]), 2, 16, QLatin1Char('0'))
                                  .arg(QChar(QChar::ReplacementCharacter));
            if (n > 1)
                message += QCoreApplication::translate("Checker", "; %1 on this line")
                               .arg(plural(n, QT_TRANSLATE_NOOP("Checker", "%1 such place"),
                                   QT_TRANSLATE_NOOP("Checker", "%1 such places")));
            add(at, Severity::Warning, message);
        }
        k += n;
    }
}

void Checker::ScenarioCheck::loneFeeds(const QByteArray& bytes, bool last)
{
    const qsizetype feed = bytes.indexOf('\n');
    // The order of the two tests keeps lines without a feed out of the count. A game line counts
    // once, however many feeds it holds.
    if (feed < 0 || !listed(feedCount_))
        return;
    const EditorPlace at = EditorPlaces(bytes, editorLine_).at(feed);
    if (gameLine_ == 1 && last) {
        add(at, Severity::Warning,
            QCoreApplication::translate("Checker",
                "a line feed without a carriage return: the game ends lines only at CR or "
                "CR LF, so it reads the whole file as one line; save it with CR LF "
                "(Windows) line ends"));
        return;
    }
    const int lastLine = editorLine_ + int(bytes.count('\n')) - (bytes.endsWith('\n') ? 1 : 0);
    add(at, Severity::Warning,
        QCoreApplication::translate("Checker",
            "a line feed without a carriage return: the game ends lines only at CR or CR "
            "LF, so it reads lines %1 to %2 as one line; end them with CR LF")
            .arg(editorLine_)
            .arg(lastLine));
}

// Judges the value the game takes from the whole line, but quotes only what stands on its first
// editor line. The value is recorded in the report for this scene, as nothing when the game stops
// on it.
void Checker::ScenarioCheck::correctAction(const QString& text)
{
    const double number = leadingNumber(text);
    const std::optional<uint8_t> action = correctActionOf(text);
    const EditorPlace at{editorLine_, 1};
    // What the author typed on the line: an editor's first line of it (one that swallowed
    // the lines after it is told of as such).
    const QString typed = text.left(text.indexOf(u'\n')).trimmed();
    bool plain = false;
    QString read;
    if (typed.isEmpty()) {
        read = QCoreApplication::translate("Checker", "the correct-action line is empty: the game reads %1")
                   .arg(leadingNumberText(text));
    } else if (!isPlainNumber(typed)) {
        const QString quoted = typed.size() > MaxQuoted ? typed.left(MaxQuoted) + QChar(0x2026) : typed;
        read = QCoreApplication::translate(
            "Checker", "the correct-action line \"%1\" is not a plain number: the game reads %2")
                   .arg(quoted, leadingNumberText(text));
    } else {
        plain = true;
        read = QCoreApplication::translate("Checker", "the correct-action line: the game reads %1")
                   .arg(leadingNumberText(text));
    }
    // Stored before the early return, so a scene that stops the game has an entry too, an empty
    // one.
    checker_.report_.correctActions[scene_] = action ? std::optional<int>(*action) : std::nullopt;
    if (!action) {
        // Makes outcome() return at once: what the scene would show no longer matters.
        stops_ = true;
        add(at, Severity::Error,
            read
                + QCoreApplication::translate("Checker",
                    ", outside 0 to 255 after rounding: it stops with an overflow when it loads "
                    "this scene"));
        return;
    }
    // "1.4" is read as 1.4 and gives action 1, so the rounding is mentioned; "1" is not changed by
    // it.
    if (double(*action) != number)
        read += QCoreApplication::translate("Checker", ", rounded to %1").arg(*action);
    // Only the digit alone is the line as the documents have it written.
    const bool alone = typed.size() == 1 && typed[0] >= u'0' && typed[0] <= u'2';
    // The action is unsigned, so below 3 it is a valid index into actionNames. A lone "1" gets a
    // note, while "1.0" or "+1" gets a warning although it earns the same bonus.
    if (*action < 3)
        add(at, plain && alone ? Severity::Note : Severity::Warning,
            read
                + QCoreApplication::translate("Checker", ": \"%1\" earns the bonus in this battle")
                      .arg(QString::fromUtf8(actionNames[*action])));
    else
        add(at, Severity::Warning,
            read
                + QCoreApplication::translate(
                    "Checker", ": no action earns the bonus in this battle (0 is %1, 1 is %2, 2 is %3)")
                      .arg(QString::fromUtf8(actionNames[0]), QString::fromUtf8(actionNames[1]),
                          QString::fromUtf8(actionNames[2])));
}

void Checker::ScenarioCheck::width(const QString& text)
{
    // A row draws its text on one line, a line feed as a blank.
    QString shown = text;
    shown.replace(u'\n', u' ');
    const QFontMetrics metrics(defaultFont());
    const int row = textRowWidth();
    // When the first 4096 characters are already too wide, the measuring stops there and the
    // finding gives the width of that start. Otherwise a longer line is measured in full. A line
    // exactly as wide as the row passes.
    int pixels = metrics.horizontalAdvance(shown.left(MeasureFirst));
    if (pixels <= row && shown.size() > MeasureFirst)
        pixels = metrics.horizontalAdvance(shown);
    if (pixels <= row || !listed(wideCount_))
        return;
    add({editorLine_, 1}, Severity::Warning,
        QCoreApplication::translate("Checker",
            "%1 pixels wide in the default font, wider than the %2-pixel text row: the game cuts "
            "off both ends, on every screen (its text grows with its rows)")
            .arg(pixels)
            .arg(row));
}

// Plain ASCII is valid UTF-8 as well as code page 932, so at least one byte from 0x80 up is needed
// before the file counts as UTF-8. The answer holds only once all lines have been through the
// decoder.
bool Checker::ScenarioCheck::looksUtf8() const { return nonAscii_ && !utf8_.hasError(); }

QString Checker::ScenarioCheck::cause() const
{
    return looksUtf8() ? QCoreApplication::translate("Checker", "it was saved as UTF-8 with LF line ends")
                       : QCoreApplication::translate("Checker", "its lines end with LF alone");
}

// The sed pattern replaces any run of CR at a line's end with a single one, so lines that already
// end with CR LF stay as they are. A UTF-8 file gets the full conversion instead, which includes
// this step.
QString Checker::ScenarioCheck::fix() const
{
    return looksUtf8()
        ? QCoreApplication::translate("Checker", "to fix it, %1").arg(conversion())
        : QCoreApplication::translate("Checker", "to fix it, end its lines with CR LF: sed -i 's/\\r*$/\\r/' %1")
              .arg(shellWord(path_));
}

// The result goes to a ".new" file first, because redirecting onto the original would empty it
// before iconv reads it. The steps are joined by &&, so mv replaces the original only after both
// others succeed.
QString Checker::ScenarioCheck::conversion() const
{
    const QString file = shellWord(path_);
    const QString made = shellWord(path_ + QStringLiteral(".new"));
    return QCoreApplication::translate("Checker",
        "convert it: iconv -f UTF-8 -t CP932 %1 > %2 && sed -i 's/\\r*$/\\r/' %2 && mv %2 %1 (it stays as "
        "it is when iconv meets a character that code page 932 lacks); or save it so in vim, :set "
        "fileencoding=cp932 fileformat=dos then :w, or in Emacs, C-x RET f japanese-cp932-dos RET then "
        "C-x C-s")
        .arg(file, made);
}

// Needs marker_ to be set; outcome() asks for it only when the marker's line covers several editor
// lines.
QString Checker::ScenarioCheck::span() const
{
    return marker_->whole
        ? QCoreApplication::translate("Checker", "the whole file")
        : QCoreApplication::translate("Checker", "lines %1 to %2").arg(marker_->from).arg(marker_->to);
}

// Adds at most one finding on what the scene shows, the first case that applies. The order counts:
// a swallowed battle file also has shown_ at 0, and would otherwise be told that nothing follows
// its correct-action line, which hides the cause.
void Checker::ScenarioCheck::outcome()
{
    if (stops_)
        return; // the game shows none of it, and says why
    if (swallowed_) {
        insert({1, 1}, Severity::Warning,
            QCoreApplication::translate("Checker",
                "the whole file is the battle's first line, which the game reads for the correct "
                "action and never shows: the scene shows no text, since %1; %2")
                .arg(cause(), fix()));
        return;
    }
    if (oneRow_) {
        insert({1, 1}, Severity::Warning,
            QCoreApplication::translate(
                "Checker", "the scene shows the whole file as one line, on one row, since %1; %2")
                .arg(cause(), fix()));
        return;
    }
    const bool joined = marker_ && marker_->to > marker_->from;
    if (shown_ == 0) {
        QString why;
        if (joined)
            why = QCoreApplication::translate("Checker",
                "the game reads %1 as one line, since %2, and the end marker on it ends the scene "
                "before anything shows; %3")
                      .arg(span(), cause(), fix());
        else if (marker_ && marker_->inText)
            why = QCoreApplication::translate("Checker",
                "the end marker stands within its first line with text, and none of that line is "
                "shown; put the marker on a line of its own");
        else if (marker_)
            why = QCoreApplication::translate("Checker", "the end marker on line %1 ends it before any line with text")
                      .arg(marker_->at.line);
        else if (battle_)
            why = QCoreApplication::translate("Checker", "the file holds nothing after the correct-action line");
        else
            why = QCoreApplication::translate("Checker", "its lines are blank");
        // Without a marker there is no line to point at, so the finding is for the whole file.
        insert(marker_ ? marker_->at : EditorPlace{0, 0}, Severity::Warning,
            QCoreApplication::translate("Checker", "the scene shows no text: %1").arg(why));
        return;
    }
    // Without a marker, or with one on a line of its own, the text before it shows in full and
    // there is nothing to add.
    if (!marker_ || !marker_->inText)
        return;
    QString message = QCoreApplication::translate("Checker",
        "the end marker stands within other text: the scene shows only the %1 before this line, "
        "and none of this one")
                          .arg(plural(shown_, QT_TRANSLATE_NOOP("Checker", "%1 line with text"),
                              QT_TRANSLATE_NOOP("Checker", "%1 lines with text")));
    if (joined)
        message += QCoreApplication::translate("Checker", "; the game reads %1 as one line, since %2; %3")
                       .arg(span(), cause(), fix());
    else
        message += QCoreApplication::translate(
            "Checker", "; put the marker on a line of its own to show the text before it");
    insert(marker_->at, Severity::Warning, message);
}

// Runs once, after the last line. outcome() comes first and sorts its finding in by place; the
// notes after it go to the end. The UTF-8 step must be last, as it replaces findings that the
// earlier steps have added.
void Checker::ScenarioCheck::ending()
{
    outcome();
    // The number counts the game's lines, while the two places named are the editor's lines.
    if (afterMarker_ > 0)
        add({firstAfterMarker_, 1}, Severity::Note,
            QCoreApplication::translate("Checker", "%1 after the end marker on line %2: never shown")
                .arg(plural(
                    afterMarker_, QT_TRANSLATE_NOOP("Checker", "%1 line"), QT_TRANSLATE_NOOP("Checker", "%1 lines")))
                .arg(markerLine_));
    // The kinds are only marked for translation here and translated when the note is made.
    for (const auto& [count, kind] :
        {std::pair{invalidCount_, QT_TRANSLATE_NOOP("Checker", "lines with invalid bytes")},
            std::pair{feedCount_, QT_TRANSLATE_NOOP("Checker", "lines with lone line feeds")},
            std::pair{wideCount_, QT_TRANSLATE_NOOP("Checker", "lines too wide")}})
        if (count > MaxPerKind)
            checker_.add(path_, 0, 0, Severity::Note,
                QCoreApplication::translate("Checker", "%1 more %2 are not listed")
                    .arg(count - MaxPerKind)
                    .arg(QCoreApplication::translate("Checker", kind)));
    // Japanese text in code page 932 is almost never valid UTF-8: its lead bytes are
    // UTF-8's continuation bytes. The other way round, UTF-8 often decodes without a
    // single invalid byte, as other characters.
    // What follows from that is summed up after it: converted, the file is another.
    if (looksUtf8()) {
        QList<Finding>& findings = checker_.report_.findings;
        // Moves the fatal findings to the front in their old order and leaves the others behind
        // them, from rest on. Errors must survive, since the report's exit status depends on them.
        const auto rest = std::stable_partition(
            findings.begin() + first_, findings.end(), [](const Finding& finding) { return finding.fatal(); });
        // Counted before the erase, which removes exactly these and makes the iterators invalid.
        const auto left = findings.end() - rest;
        findings.erase(rest, findings.end());
        QString message = QCoreApplication::translate("Checker",
            "the file looks like UTF-8 text, but the game reads code page 932 (Shift JIS) and shows "
            "other characters; to fix it, %1")
                              .arg(conversion());
        if (left > 0)
            message += QCoreApplication::translate(
                "Checker", "; %1 about it, which may follow from this, left out until then")
                           .arg(plural(left, QT_TRANSLATE_NOOP("Checker", "%1 more finding"),
                               QT_TRANSLATE_NOOP("Checker", "%1 more findings")));
        // Goes ahead of the errors that were kept: from one error and six other findings remain
        // this warning, which mentions the six, and then the error.
        findings.insert(first_, Finding{path_, 0, 0, Severity::Warning, message});
    }
}
