// The real program in a real X server with a window manager, or as a Wayland client under
// weston, played with real clicks and checked by the pixels of screenshots. The steps of the good run follow one
// another in one process: each goes on from where the one before left the game.
#include "base/Places.h"
#include "presentation/speed.h"
#include "screen/fonts.h"
#include "screen/layout.h"
#include "support/GameFolder.h"
#include "xsession.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

using namespace olvenna;

namespace {

// ---- the test game: pictures told apart by their colours

// The opening is four coloured quadrants, so that a picture cut off or not stretched shows.
const QColor OpeningTopLeft(200, 40, 40);
const QColor OpeningTopRight(40, 160, 40);
const QColor OpeningBottomLeft(40, 40, 200);
const QColor OpeningBottomRight(220, 140, 0);
const QColor BattleScene0(130, 70, 20); // its correct action is 1, "泣き声"
const QColor Victory0(0, 90, 60);
const QColor BattleScene1(100, 110, 20); // its correct action is 7: none
const QColor BadEnding(110, 0, 110);
const QColor Victory0Edited(210, 190, 30); // what an author paints over it while the game watches

const QColor ButtonFace(192, 255, 255);

// A closed window goes at once, and the program ends a few milliseconds later. The sanitizer
// build (this test is built with the game's flags) checks for leaks as it exits, which takes
// it about a second, and far longer on a loaded machine: it is given more time for that.
constexpr int WindowGoneMs = 5000;
#ifdef __SANITIZE_ADDRESS__
constexpr int ProgramEndsMs = 60'000;
#else
constexpr int ProgramEndsMs = 5000;
#endif

// The opening's lines, and its k-th line, from 1, as testGame() writes them.
constexpr int OpeningLines = 8;
QString openingLine(int k)
{
    return QString(k % 3 + 4, QChar(0x25A0)) + QStringLiteral(" はじまり ") + QString::number(k);
}

// How many of the opening's lines have risen, as `risen` reads them from the screen (-1: the
// window is not there); waiting up to `timeoutMs` for `lines` of them.
bool risenTo(const std::function<int()>& risen, int lines, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (risen() < lines && waited.elapsed() < timeoutMs)
        QThread::msleep(30);
    return risen() >= lines;
}

// Space brings the opening's next lines, one a press; the last is left to the text's own timer,
// so that a press never falls after it (it would be a press of 押). Empty, or what went wrong.
QString riseToTheEnd(const XSession& session, const std::function<int()>& risen)
{
    for (int shown = risen(); shown < OpeningLines - 1; shown = risen()) {
        session.key(QStringLiteral("space"));
        if (!risenTo(risen, shown + 1, 5000))
            return QStringLiteral("Space did not bring line %1").arg(shown + 1);
    }
    if (!risenTo(risen, OpeningLines, 3 * TextSpeeds.back().interval))
        return QStringLiteral("the opening's last line did not rise");
    return {};
}

std::unique_ptr<GameFolder> testGame()
{
    auto folder = std::make_unique<GameFolder>();
    folder->complete();
    QImage opening(64, 48, QImage::Format_RGB32);
    QPainter painter(&opening);
    painter.fillRect(0, 0, 32, 24, OpeningTopLeft);
    painter.fillRect(32, 0, 32, 24, OpeningTopRight);
    painter.fillRect(0, 24, 32, 24, OpeningBottomLeft);
    painter.fillRect(32, 24, 32, 24, OpeningBottomRight);
    painter.end();
    if (!opening.save(folder->path() + QStringLiteral("/img/opn.jpg"), "JPEG", 95))
        qFatal("cannot write the opening's picture");
    folder->picture(QStringLiteral("0"), QSize(64, 48), BattleScene0);
    folder->picture(QStringLiteral("0_"), QSize(64, 48), Victory0);
    folder->picture(QStringLiteral("1"), QSize(64, 48), BattleScene1);
    folder->picture(QStringLiteral("badend"), QSize(64, 48), BadEnding);
    // Short lines of solid squares: many pixels of the text colour, well clear of the corners.
    QByteArray opening_text;
    for (int k = 1; k <= OpeningLines; ++k)
        opening_text += sjis(openingLine(k)) + "\r\n";
    folder->text(QStringLiteral("opn"), opening_text);
    folder->text(QStringLiteral("0"), "1\r\n" + sjis(QStringLiteral("■■■ たたかい 0")) + "\r\n");
    folder->text(QStringLiteral("0_"), sjis(QStringLiteral("■■■ かち 0")) + "\r\n");
    folder->text(QStringLiteral("1"), "7\r\n" + sjis(QStringLiteral("■■■ たたかい 1")) + "\r\n");
    folder->text(QStringLiteral("badend"), sjis(QStringLiteral("■■■ まけ")) + "\r\n");
    return folder;
}

// Copies the built program (and its music) into the game's folder, as a player has it.
void installProgram(const QString& folder)
{
    const QString program = QStringLiteral(OLVENNA_PROGRAM);
    if (!QFile::copy(program, folder + QStringLiteral("/olvenna")))
        qFatal("cannot copy %s", qPrintable(program));
    QFile::copy(QFileInfo(program).path() + QStringLiteral("/bgm.wav"), folder + QStringLiteral("/bgm.wav"));
}

// ---- where the layout puts things on the screen, for a window whose inside is `client`

// The layout's table in pixels of the screen, in floating point as the window places them.
struct Places {
    QRect client;
    QRectF window(const QRectF& units) const
    {
        const double x = client.width() / places::WindowUnits.width(),
                     y = client.height() / places::WindowUnits.height();
        return QRectF(client.x() + units.x() * x, client.y() + units.y() * y, units.width() * x, units.height() * y);
    }
    QRectF window(double left, double top, double width, double height) const
    {
        return window(QRectF(left, top, width, height));
    }
    QRectF pic() const { return window(places::Pic); }
    QRectF scene(const QRectF& units) const
    {
        const QRectF area = pic();
        const double x = area.width() / places::SceneUnits.width(), y = area.height() / places::SceneUnits.height();
        return QRectF(area.x() + units.x() * x, area.y() + units.y() * y, units.width() * x, units.height() * y);
    }
    QRectF row(int i) const { return scene(places::Lbl(i)); }
    QRectF setCom() const { return window(places::SetCom); }
    QRectF com(int i) const { return window(places::Com(i)); }
    QRectF btlStrCom() const { return window(places::BtlStrCom); }
    QRectF gaugeFrame(int i) const { return scene(places::StrtesBak(i)); }
};

QPoint centre(const QRectF& r) { return r.center().toPoint(); }

QRect inset(const QRectF& r, int by)
{
    return QRect(int(std::ceil(r.left())) + by, int(std::ceil(r.top())) + by, int(r.width()) - 2 * by - 1,
        int(r.height()) - 2 * by - 1);
}

// ---- pixels

bool isCyan(QRgb p) { return qRed(p) <= 80 && qGreen(p) >= 200 && qBlue(p) >= 200; }
bool isWhite(QRgb p) { return qRed(p) >= 235 && qGreen(p) >= 235 && qBlue(p) >= 235; }
bool isPink(QRgb p) { return qRed(p) >= 235 && qGreen(p) >= 170 && qGreen(p) <= 215 && qBlue(p) >= 235; }
bool isDark(QRgb p) { return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100; }

int count(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& is)
{
    int n = 0;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += is(image.pixel(x, y));
    return n;
}

QColor mean(const QImage& image, const QRect& area)
{
    const QRect r = area & image.rect();
    long long red = 0, green = 0, blue = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            red += qRed(p);
            green += qGreen(p);
            blue += qBlue(p);
        }
    const long long n = std::max<long long>(1, (long long)r.width() * r.height());
    return QColor(int(red / n), int(green / n), int(blue / n));
}

bool near(QColor a, QColor b, int tolerance = 30)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// A patch of 12 × 12 pixels just inside each corner of the scene area.
QList<QRect> cornerPatches(const Places& at)
{
    const QRect area = inset(at.pic(), 0);
    return {QRect(area.left() + 4, area.top() + 4, 12, 12), QRect(area.right() - 16, area.top() + 4, 12, 12),
        QRect(area.left() + 4, area.bottom() - 16, 12, 12), QRect(area.right() - 16, area.bottom() - 16, 12, 12)};
}

bool showsOpening(const QImage& shot, const Places& at)
{
    const QList<QRect> corners = cornerPatches(at);
    const QColor colours[] = {OpeningTopLeft, OpeningTopRight, OpeningBottomLeft, OpeningBottomRight};
    for (int i = 0; i < 4; ++i)
        if (!near(mean(shot, corners[i]), colours[i]))
            return false;
    return true;
}

int distance(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Where the opening's quadrants meet, as seen along one line of the scene area: the first
// pixel nearer to the second colour than to the first.
int boundary(const QImage& shot, QPoint from, QPoint step, int steps, QColor first, QColor second)
{
    QPoint p = from;
    for (int i = 0; i < steps; ++i, p += step)
        if (distance(shot.pixelColor(p), second) < distance(shot.pixelColor(p), first))
            return i;
    return -1;
}

// The whole picture, stretched over the whole scene area: the quadrants meet in its middle.
QString openingMisplaced(const QImage& shot, const Places& at)
{
    const QRect area = inset(at.pic(), 0);
    const int across = boundary(shot, QPoint(area.left(), area.top() + area.height() / 4), QPoint(1, 0), area.width(),
        OpeningTopLeft, OpeningTopRight);
    const int down = boundary(shot, QPoint(area.left() + area.width() / 4, area.top()), QPoint(0, 1), area.height(),
        OpeningTopLeft, OpeningBottomLeft);
    if (std::abs(across - area.width() / 2) <= 4 && std::abs(down - area.height() / 2) <= 4)
        return QString();
    return QStringLiteral("the quadrants meet at %1,%2 in a scene area of %3 × %4")
        .arg(across)
        .arg(down)
        .arg(area.width())
        .arg(area.height());
}

bool showsPicture(const QImage& shot, const Places& at, QColor colour)
{
    for (const QRect& corner : cornerPatches(at))
        if (!near(mean(shot, corner), colour))
            return false;
    return true;
}

int cyanInRow(const QImage& shot, const Places& at, int row) { return count(shot, inset(at.row(row), 1), isCyan); }

// Rows holding text, top row first, as a string of '#' and '.'.
QString textRows(const QImage& shot, const Places& at)
{
    QString rows;
    for (int i = 0; i < places::RowCount; ++i)
        rows += cyanInRow(shot, at, i) >= 20 ? u'#' : u'.';
    return rows;
}

// A shown button is its light face with a dark caption; a hidden one leaves the window black.
bool showsButton(const QImage& shot, const QRectF& place)
{
    const QRect face(int(place.left()) + 5, int(place.top()) + 5, 10, 6);
    const QRect caption = inset(place, int(place.height() / 4));
    return near(mean(shot, face), ButtonFace, 20) && count(shot, caption, isDark) >= 15;
}

bool isBlack(const QImage& shot, const QRectF& place) { return near(mean(shot, inset(place, 2)), Qt::black, 12); }

// Whether each edge of `frame` is drawn as a line of the colour, to within two pixels.
bool outlined(const QImage& shot, const QRectF& frame, const std::function<bool(QRgb)>& is)
{
    const QRect f = frame.toRect();
    auto horizontal = [&](int y) {
        int best = 0;
        for (int dy = -2; dy <= 2; ++dy)
            best = std::max(best, count(shot, QRect(f.left() + 4, y + dy, f.width() - 8, 1), is));
        return best >= (f.width() - 8) * 9 / 10;
    };
    auto vertical = [&](int x) {
        int best = 0;
        for (int dx = -2; dx <= 2; ++dx)
            best = std::max(best, count(shot, QRect(x + dx, f.top() + 4, 1, f.height() - 8), is));
        return best >= (f.height() - 8) * 9 / 10;
    };
    return horizontal(f.top()) && horizontal(f.bottom()) && vertical(f.left()) && vertical(f.right());
}

// A bar lies on its frame: the only long lines of its colour near the frame are the frame's
// top and bottom edges, `line` pixels thick.
QString barOffFrame(const QImage& shot, const QRectF& frame, const std::function<bool(QRgb)>& is, int line = 1)
{
    const QRect f = frame.toRect();
    for (int y = f.top() - 15; y <= f.bottom() + 15; ++y) {
        const bool edge = (y >= f.top() - 1 && y <= f.top() + line) || (y >= f.bottom() - line && y <= f.bottom() + 1);
        if (!edge && count(shot, QRect(f.left() - 10, y, f.width() + 20, 1), is) >= f.width() / 2)
            return QStringLiteral("a line at %1, the frame spans %2 to %3").arg(y).arg(f.top()).arg(f.bottom());
    }
    return QString();
}

// The right end of a bar short of full stands inside its frame as a further upright line.
bool barShortOfFull(const QImage& shot, const QRectF& frame)
{
    const QRect f = frame.toRect();
    const QRect inside(f.left() + 4, f.top() + 4, f.width() - 8, f.height() - 8);
    for (int x = inside.left(); x <= inside.right(); ++x)
        if (count(shot, QRect(x, inside.top(), 1, inside.height()), isWhite) >= inside.height() * 9 / 10)
            return true;
    return false;
}

// The box of the text's cyan pixels in one row.
QRect inkInRow(const QImage& shot, const Places& at, int row)
{
    const QRect r = inset(at.row(row), 1) & shot.rect();
    QRect ink;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (isCyan(shot.pixel(x, y)))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// Pixels of the scene area that belong to no part of the opening's picture: the picture's
// colours, and the blends where they meet, are all far from black. Rows holding text (with
// their black shadows) are left out.
QString foreignInSceneArea(const QImage& shot, const Places& at)
{
    const QString rows = textRows(shot, at);
    auto holdsText = [&](int i) { return i >= 0 && i < rows.size() && rows[i] == u'#'; };
    const QRect area = inset(at.pic(), 1);
    int dark = 0;
    QPoint first;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int row = int((y - at.pic().top()) * places::RowCount / at.pic().height());
        if (holdsText(row) || holdsText(row - 1))
            continue;
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (qRed(p) < 70 && qGreen(p) < 70 && qBlue(p) < 70 && dark++ == 0)
                first = QPoint(x, y);
        }
    }
    if (dark == 0)
        return QString();
    return QStringLiteral("%1 dark pixels in the scene area, the first at %2,%3 (client %4,%5)")
        .arg(dark)
        .arg(first.x())
        .arg(first.y())
        .arg(first.x() - at.client.x())
        .arg(first.y() - at.client.y());
}

// What became of a program: still running, its exit status or the signal that ended it, and
// what it wrote to its standard error.
QString whatBecameOf(QProcess& process, QByteArray& errors)
{
    errors += process.readAllStandardError();
    QString state;
    if (process.state() != QProcess::NotRunning)
        state = QStringLiteral("still running (pid %1)").arg(process.processId());
    else if (process.exitStatus() == QProcess::CrashExit)
        state = QStringLiteral("ended by signal %1 (%2)")
                    .arg(process.exitCode())
                    .arg(QString::fromLocal8Bit(strsignal(process.exitCode())));
    else
        state = QStringLiteral("ended with status %1").arg(process.exitCode());
    return QStringLiteral("the game is %1; its standard error:\n%2")
        .arg(state, errors.isEmpty() ? QStringLiteral("(nothing)") : QString::fromLocal8Bit(errors));
}

// The opening alone, with no text over it, in a game of its own: for the window's size and
// shape, where text rising over the picture would only be in the way.
std::unique_ptr<GameFolder> silentGame()
{
    auto folder = testGame();
    folder->text(QStringLiteral("opn"), QByteArray());
    return folder;
}

// A folder of kept choices in the game's folder whose text speed is the slowest (a line every
// two seconds: the opening's eight lines rise for sixteen). Its path, for XDG_CONFIG_HOME.
QString slowestTextChoice(const GameFolder& folder)
{
    const QString home = folder.path() + QStringLiteral("/config");
    QDir().mkpath(home + QStringLiteral("/olvenna"));
    QFile ini(home + QStringLiteral("/olvenna/olvenna.ini"));
    if (!ini.open(QIODevice::WriteOnly)
        || ini.write("[text]\nspeed=" + QByteArray::number(TextSpeeds.back().interval) + '\n') < 0)
        qFatal("cannot write %s", qPrintable(ini.fileName()));
    return home;
}

// A picture with detail in every pixel: dark noise from a fixed seed, never as light as the
// gauges' outlines.
void noisePicture(const QString& path, QSize size)
{
    QImage noise(size, QImage::Format_RGB32);
    quint32 seed = 19;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, qRgb(int(seed >> 8) % 150, int(seed >> 16) % 150, int(seed >> 24) % 150));
        }
    if (!noise.save(path, "JPEG", 90))
        qFatal("cannot write %s", qPrintable(path));
}

// The share of the 2 × 2 blocks of `area` whose four pixels are one colour, at the alignment
// (of the four) that has most of them: nearly all for a picture painted at half the device's
// pixels and doubled, one in nine at two thirds and stretched by 1.5.
double sameColourBlocks(const QImage& shot, const QRect& area)
{
    const QRect r = area & shot.rect();
    double most = 0;
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            int same = 0, blocks = 0;
            for (int y = r.top() + dy; y < r.bottom(); y += 2)
                for (int x = r.left() + dx; x < r.right(); x += 2, ++blocks) {
                    const QRgb p = shot.pixel(x, y);
                    same += shot.pixel(x + 1, y) == p && shot.pixel(x, y + 1) == p && shot.pixel(x + 1, y + 1) == p;
                }
            most = std::max(most, double(same) / std::max(1, blocks));
        }
    return most;
}

// How thick the line of the colour is that crosses the point's column at `at`, in pixels.
int thickness(const QImage& shot, QPoint at, const std::function<bool(QRgb)>& is)
{
    int top = at.y(), bottom = at.y();
    while (top - 1 >= 0 && is(shot.pixel(at.x(), top - 1)))
        --top;
    while (bottom + 1 < shot.height() && is(shot.pixel(at.x(), bottom + 1)))
        ++bottom;
    return is(shot.pixel(at)) ? bottom - top + 1 : 0;
}

// The first pixel along a line from `from` by `step` that is not black, within `steps`; -1 if
// none.
int firstLit(const QImage& shot, QPoint from, QPoint step, int steps)
{
    QPoint p = from;
    for (int i = 0; i < steps; ++i, p += step)
        if (shot.rect().contains(p) && !isDark(shot.pixel(p)))
            return i;
    return -1;
}

// What is wrong with the picture's shape in a window whose inside is `client`, the layout
// standing at `at`: the lit run across the scene area's middle and down it, from the window's
// edges, must begin at the scene area's edges and be as long as each other. Empty when the
// picture is square where the scene area is.
QString pictureShapeFault(const QImage& shot, const QRect& client, const Places& at)
{
    const QRectF area = at.pic();
    const int middleY = int(area.center().y()), middleX = int(area.center().x());
    const int left = client.left() + firstLit(shot, QPoint(client.left(), middleY), QPoint(1, 0), client.width());
    // From just right of the scene area, where the button column is black at its middle.
    const int right
        = int(area.right()) + 3 - firstLit(shot, QPoint(int(area.right()) + 3, middleY), QPoint(-1, 0), client.width());
    const int top = client.top() + firstLit(shot, QPoint(middleX, client.top()), QPoint(0, 1), client.height());
    const int bottom
        = client.bottom() - firstLit(shot, QPoint(middleX, client.bottom()), QPoint(0, -1), client.height());
    const int across = right - left + 1, down = bottom - top + 1;
    if (std::abs(left - area.left()) <= 2 && std::abs(top - area.top()) <= 2 && std::abs(across - down) <= 3
        && std::abs(down - area.height()) <= 3)
        return QString();
    return QStringLiteral("the picture spans %1,%2 to %3,%4 (%5 × %6) for a scene area at %7,%8 of %9 × %10")
        .arg(left)
        .arg(top)
        .arg(right)
        .arg(bottom)
        .arg(across)
        .arg(down)
        .arg(area.left())
        .arg(area.top())
        .arg(area.width())
        .arg(area.height());
}

void saveShot(const QImage& shot, const char* name)
{
    const QString dir = qEnvironmentVariable("OLVENNA_E2E_SHOTS");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        shot.save(dir + u'/' + QLatin1String(name) + QStringLiteral(".png"));
}

// A program a step starts for itself, killed when the step ends, however it ends.
struct OwnProgram {
    QProcess process;
    QByteArray errors; // what it wrote to its standard error so far
    OwnProgram() = default;
    OwnProgram(const OwnProgram&) = delete;
    OwnProgram& operator=(const OwnProgram&) = delete;
    ~OwnProgram()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

// ---- under weston

// The window's outside on weston's screen: the rows and columns where many pixels are not the
// background (the pointer's, even at a scale of 2, are too few). Empty where no window stands.
QRect windowOnBackground(const QImage& shot)
{
    auto lit = [&](int x, int y) { return shot.pixel(x, y) != XSession::WestonBackground; };
    QRect found;
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int x = 0; x < shot.width(); ++x) {
        int n = 0;
        for (int y = 0; y < shot.height() && n <= 150; ++y)
            n += lit(x, y);
        if (n > 150) {
            left = left < 0 ? x : left;
            right = x;
        }
    }
    for (int y = 0; y < shot.height(); ++y) {
        int n = 0;
        for (int x = 0; x < shot.width() && n <= 150; ++x)
            n += lit(x, y);
        if (n > 150) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    if (left >= 0 && top >= 0)
        found = QRect(QPoint(left, top), QPoint(right, bottom));
    return found;
}

// What Qt's own decoration adds around a window's inside on Wayland, in its logical pixels:
// the borders and the title bar.
const QMargins QtDecoration(3, 30, 3, 3);

// The layout shown over the inside `client` (fitted, where it is maximized or full screen):
// both buttons at their places, the picture lit over its whole scene area, into each corner;
// fitted, the window black beside it.
bool showsLayout(const QImage& shot, const QRect& client, bool fitted)
{
    const Places at{fitted ? fittedLayout(client.size()).translated(client.topLeft()) : client};
    const QRect area = at.pic().toRect();
    auto lit = [&](const QRect& patch) { return !near(mean(shot, patch), Qt::black, 30); };
    const QRect corner(0, 0, 8, 8);
    const bool corners = lit(corner.translated(area.topLeft() + QPoint(3, 3)))
        && lit(corner.translated(area.topRight() + QPoint(-10, 3)))
        && lit(corner.translated(area.bottomLeft() + QPoint(3, -10)))
        && lit(corner.translated(area.bottomRight() + QPoint(-10, -10)));
    const int beside = area.left() - client.left();
    const bool blackBeside = beside < 12 || isBlack(shot, QRectF(client.left() + 2, area.center().y(), beside - 6, 40));
    return showsButton(shot, at.setCom()) && showsButton(shot, at.btlStrCom()) && lit(inset(at.pic(), 12)) && corners
        && blackBeside;
}

} // namespace

class EndToEndTest : public QObject {
    Q_OBJECT

public:
    explicit EndToEndTest(XSession& x) : x(x) {}

private:
    XSession& x;
    std::unique_ptr<GameFolder> folder;
    QProcess game;
    qulonglong window = 0;
    QElapsedTimer clock;
    qint64 openingShown = -1; // when the opening's picture was first on the screen
    bool onTrack = true;      // every step of the run so far went as it should

    QByteArray gameErrors; // what the game wrote to its standard error so far

    Places places() const { return Places{x.clientRect(window)}; }

    // The steps that start a program of their own first stop the shared game, if a failed step
    // left it running.
    void stopSharedGame()
    {
        if (game.state() != QProcess::NotRunning) {
            game.kill();
            game.waitForFinished(5000);
        }
    }

    // Screenshots until one satisfies `wanted`, for at most `timeoutMs`.
    std::optional<QImage> waitFor(
        const std::function<bool(const QImage&, const Places&)>& wanted, int timeoutMs, int pollMs = 30)
    {
        return waitFor(x, window, wanted, timeoutMs, pollMs);
    }
    static std::optional<QImage> waitFor(const XSession& session, qulonglong window,
        const std::function<bool(const QImage&, const Places&)>& wanted, int timeoutMs, int pollMs = 30)
    {
        QElapsedTimer waited;
        waited.start();
        QImage shot;
        do {
            const Places at{session.clientRect(window)};
            shot = session.grab();
            if (wanted(shot, at))
                return shot;
            QThread::msleep(pollMs);
        } while (waited.elapsed() < timeoutMs);
        saveShot(shot, "timed-out");
        return std::nullopt;
    }

    void startGame(QProcess& process, const QString& dir) { startGame(x, process, dir); }
    // `scale`, when given, is the scale factor Qt is told (QT_SCALE_FACTOR); `configHome`, the
    // folder the game keeps its choices in (XDG_CONFIG_HOME), else one of the session's own.
    static void startGame(const XSession& session, QProcess& process, const QString& dir,
        const QStringList& arguments = {}, const QString& scale = QString(), const QString& configHome = QString())
    {
        QProcessEnvironment environment = session.environment();
        if (!scale.isEmpty())
            environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        if (!configHome.isEmpty())
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(dir);
        process.start(dir + QStringLiteral("/olvenna"), arguments);
        QVERIFY2(process.waitForStarted(5000), qPrintable(process.errorString()));
    }

    // The window's outer size, frame included, once the window manager has framed it and the
    // size is `good`, within `timeoutMs`; else as it is then.
    static QSize framedSize(
        const XSession& session, qulonglong window, const std::function<bool(QSize)>& good, int timeoutMs = 10'000)
    {
        QElapsedTimer waited;
        waited.start();
        QSize outer;
        do {
            const QMargins frame = session.frameExtents(window);
            outer = session.clientRect(window).marginsAdded(frame).size();
            if (!frame.isNull() && good(outer))
                break;
            QThread::msleep(50);
        } while (waited.elapsed() < timeoutMs);
        return outer;
    }
    static bool layoutSize1024(QSize outer) { return outer == QSize(614, 512); }

    // The window's inside, read again while xwininfo cannot tell, so that a read that failed
    // (an X tool not started or timed out on a loaded machine) never passes for a window of
    // 0 × 0 at 0,0; empty, with why in `problem`, when no read succeeded within 5 s.
    static QRect readClient(const XSession& session, qulonglong window, QString& problem)
    {
        QElapsedTimer waited;
        waited.start();
        do {
            const QRect client = session.clientRect(window, &problem);
            if (client.isValid())
                return client;
            QThread::msleep(50);
        } while (waited.elapsed() < 5000);
        return QRect();
    }

    // The game's visible windows, waiting until there are `n` of them.
    QList<qulonglong> windowsOf(QProcess& process, int n, int timeoutMs = 10'000)
    {
        return windowsOf(x, process, n, timeoutMs);
    }
    static QList<qulonglong> windowsOf(const XSession& session, QProcess& process, int n, int timeoutMs = 10'000)
    {
        QElapsedTimer waited;
        waited.start();
        QList<qulonglong> windows;
        do {
            windows = session.windowsOf(process.processId());
            if (windows.size() >= n)
                break;
            QThread::msleep(30);
        } while (waited.elapsed() < timeoutMs && process.state() == QProcess::Running);
        return windows;
    }

    static void closeWindow(const XSession& session, qulonglong id)
    {
        // The window manager's own close, as a player's alt+F4: a polite request to the window.
        session.tool(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(id)});
        session.key(QStringLiteral("alt+F4"));
    }

    // Waits for a program asked to close to take its windows away, then to end; one that does
    // not is shown with its threads' stacks, then killed. Empty when it ended.
    static QString waitForEnd(const XSession& session, QProcess& process, QByteArray& errors)
    {
        QElapsedTimer waited;
        waited.start();
        // On a loaded machine the manager may let a press of alt+F4 go by: a player presses it
        // again, and so does this, twice at most; a program that ignores the close still fails.
        int asked = 1;
        while (process.state() == QProcess::Running && waited.elapsed() < WindowGoneMs) {
            const QList<qulonglong> windows = session.windowsOf(process.processId());
            if (windows.isEmpty())
                break;
            if (waited.elapsed() > asked * WindowGoneMs / 3 && asked < 3) {
                ++asked;
                std::fprintf(stderr, "the window was still shown %lld ms after alt+F4: pressed again\n",
                    static_cast<long long>(waited.elapsed()));
                closeWindow(session, windows.first());
            }
            QThread::msleep(50);
        }
        QString late;
        if (process.state() == QProcess::Running && !session.windowsOf(process.processId()).isEmpty())
            late = QStringLiteral("its window was still shown %1 s after it was closed").arg(WindowGoneMs / 1000);
        else if (!process.waitForFinished(ProgramEndsMs))
            late = QStringLiteral("the program had not ended %1 s after its window closed").arg(ProgramEndsMs / 1000);
        if (late.isEmpty())
            return QString();
        const QString stacks = XSession::stacks(process.processId());
        const QString what = whatBecameOf(process, errors);
        process.kill();
        process.waitForFinished(5000);
        return QStringLiteral("%1; %2\nits threads:\n%3").arg(late, what, stacks);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(x.waitForWindowManager(10'000), "openbox did not take the screen");
        QCOMPARE(x.grab().size(), QSize(1024, 768));
        folder = testGame();
        installProgram(folder->path());
        clock.start();
        startGame(game, folder->path());
        const QList<qulonglong> windows = windowsOf(game, 1);
        QCOMPARE(windows.size(), 1);
        window = windows.first();
        const auto shot = waitFor([](const QImage& s, const Places& at) { return showsOpening(s, at); }, 10'000);
        openingShown = clock.elapsed();
        QVERIFY2(shot, "the opening's picture never covered the scene area");
    }

    void cleanup()
    {
        if (!QTest::currentTestFailed())
            return;
        // The steps of the good run share its game; the others have programs of their own.
        const QLatin1String step(QTest::currentTestFunction());
        const bool ownProgram = step == QLatin1String("screenSizes") || step == QLatin1String("scaleFactors")
            || step == QLatin1String("dragsSnapBack") || step == QLatin1String("maximizedAndFullScreen")
            || step == QLatin1String("brokenFolderReportsFatal") || step == QLatin1String("watchFollowsEdits")
            || step == QLatin1String("choicesKeptForTheNextStart") || step == QLatin1String("underWeston")
            || step == QLatin1String("underGnomeAndKde");
        if (ownProgram || !onTrack)
            return;
        std::fprintf(stderr, "%s\n", qPrintable(whatBecameOf(game, gameErrors)));
        onTrack = false;
    }

    void cleanupTestCase()
    {
        if (game.state() != QProcess::NotRunning) {
            game.kill();
            game.waitForFinished(5000);
        }
    }

    void windowTitleAndSize()
    {
        QCOMPARE(x.windowsNamed(QStringLiteral("^Olvenna$")), QList<qulonglong>{window});
        QCOMPARE(x.title(window), QStringLiteral("Olvenna"));
        // The outer size counts the frame, which the window learns only once it is framed.
        QElapsedTimer waited;
        waited.start();
        QSize outer;
        do {
            const QMargins frame = x.frameExtents(window);
            outer = x.clientRect(window).marginsAdded(frame).size();
            if (!frame.isNull() && outer == QSize(614, 512))
                break;
            QThread::msleep(50);
        } while (waited.elapsed() < 3000);
        QVERIFY2(!x.frameExtents(window).isNull(), "the window manager did not frame the window");
        QCOMPARE(outer, QSize(614, 512));
        // Centred on the screen, frame included.
        const QRect frameRect = x.clientRect(window).marginsAdded(x.frameExtents(window));
        QVERIFY2(std::abs(frameRect.center().x() - 512) <= 2 && std::abs(frameRect.center().y() - 384) <= 2,
            qPrintable(QStringLiteral("the frame stands at %1,%2").arg(frameRect.x()).arg(frameRect.y())));
    }

    // The first tick shows the empty line, the second (two seconds in) the first line.
    void openingPictureAndFirstLine()
    {
        if (!onTrack)
            QSKIP("an earlier step of the run failed");
        const auto shot = waitFor([](const QImage& s, const Places& at) { return cyanInRow(s, at, 10) >= 20; }, 5000);
        const qint64 after = clock.elapsed() - openingShown;
        QVERIFY2(shot, "no text came into the bottom row");
        saveShot(*shot, "opening");
        const Places at = places();
        QVERIFY(showsOpening(*shot, at));
        const QString misplaced = openingMisplaced(*shot, at);
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
        QCOMPARE(textRows(*shot, at), QStringLiteral("..........#"));
        QVERIFY2(
            after >= 1500 && after <= 3000, qPrintable(QStringLiteral("the first line came after %1 ms").arg(after)));
        // The picture stays within the scene area: the button column below the buttons is black.
        QVERIFY(isBlack(*shot, at.window(5, 2, 1, 2.4)));
        QVERIFY(showsButton(*shot, at.setCom()));
        QVERIFY(showsButton(*shot, at.btlStrCom()));
        for (int i = 0; i < 3; ++i)
            QVERIFY(isBlack(*shot, at.com(i)));
    }

    void clickBringsNextLine()
    {
        if (!onTrack)
            QSKIP("an earlier step of the run failed");
        const Places at = places();
        QElapsedTimer sinceClick;
        sinceClick.start();
        x.click(at.scene(QRectF(0.5, 2.5, 0, 0)).topLeft().toPoint());
        const auto shot = waitFor([](const QImage& s, const Places& p) { return cyanInRow(s, p, 9) >= 20; }, 2000, 10);
        QVERIFY2(shot, "the lines did not move up");
        // Well before the timer's next tick, a second after the first line.
        QVERIFY2(sinceClick.elapsed() < 500, qPrintable(QStringLiteral("after %1 ms").arg(sinceClick.elapsed())));
        QCOMPARE(textRows(*shot, at), QStringLiteral(".........##"));
    }

    // The popup opens at the pointer; "オフ" then stops the timer's ticks, and clicks go on.
    void speedPopupAtPointer()
    {
        if (!onTrack)
            QSKIP("an earlier step of the run failed");
        const Places at = places();
        const QPoint press = centre(at.setCom()) + QPoint(-9, 3);
        x.click(press);
        const QList<qulonglong> windows = windowsOf(game, 2, 3000);
        QCOMPARE(windows.size(), 2);
        const qulonglong popup = windows.first() == window ? windows.last() : windows.first();
        const QRect menu = x.clientRect(popup);
        QCOMPARE(x.pointer(), press);
        QVERIFY2((menu.topLeft() - press).manhattanLength() <= 1,
            qPrintable(QStringLiteral("the popup opened at %1,%2").arg(menu.x()).arg(menu.y())));
        saveShot(x.grab(), "popup");

        // The first of the five entries is "オフ".
        x.click(QPoint(menu.center().x(), menu.top() + menu.height() / 10));
        QTRY_COMPARE_WITH_TIMEOUT(x.windowsOf(game.processId()).size(), 1, 2000);
        const QImage before = x.grab().copy(inset(at.pic(), 0));
        QThread::msleep(1600);
        const QImage after = x.grab().copy(inset(at.pic(), 0));
        QVERIFY2(before == after, "the text moved on with the speed off");
        x.click(centre(at.scene(QRectF(1, 4.5, 0, 0))));
        const auto shot = waitFor([](const QImage& s, const Places& p) { return cyanInRow(s, p, 8) >= 20; }, 1000, 10);
        QVERIFY2(shot, "a click did not bring a line with the speed off");
        QCOMPARE(textRows(*shot, at), QStringLiteral("........###"));
    }

    void advanceToBattleScene()
    {
        if (!onTrack)
            QSKIP("an earlier step of the run failed");
        // Space brings the rest of the opening's eight lines, one a press, as clicks do; once
        // the last line is shown it presses 押.
        x.tool(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
        for (int shown = 4; shown <= 8; ++shown) {
            x.key(QStringLiteral("space"));
            const QString rows = QString(places::RowCount - shown, u'.') + QString(shown, u'#');
            const auto line
                = waitFor([&rows](const QImage& s, const Places& at) { return textRows(s, at) == rows; }, 2000, 10);
            QVERIFY2(line, qPrintable(QStringLiteral("Space did not bring line %1").arg(shown)));
        }
        QVERIFY(showsButton(x.grab(), places().btlStrCom()));
        x.key(QStringLiteral("space"));
        // The text is hidden at once and the opening's picture stays through the wait.
        const auto waiting = waitFor(
            [](const QImage& s, const Places& at) { return textRows(s, at) == QStringLiteral("..........."); }, 1000,
            10);
        QVERIFY2(waiting, "the text stayed after the advance");
        QVERIFY(showsOpening(*waiting, places()) || showsPicture(*waiting, places(), BattleScene0));
        const auto scene
            = waitFor([](const QImage& s, const Places& at) { return showsPicture(s, at, BattleScene0); }, 10'000);
        QVERIFY2(scene, "the battle scene did not come after the wait");
        saveShot(*scene, "battle-scene");
        const Places at = places();
        QVERIFY(showsButton(*scene, at.btlStrCom()));
        for (int i = 0; i < 3; ++i)
            QVERIFY(isBlack(*scene, at.com(i)));
        QVERIFY(!outlined(*scene, at.gaugeFrame(0), isWhite));
    }

    void rightActionWinsBattle()
    {
        if (!onTrack)
            QSKIP("an earlier step of the run failed");
        x.click(centre(places().btlStrCom()));
        const auto battle = waitFor([](const QImage& s, const Places& at) { return showsButton(s, at.com(1)); }, 2000);
        QVERIFY2(battle, "the action buttons did not appear");
        saveShot(*battle, "battle");
        const Places at = places();
        for (int i = 0; i < 3; ++i)
            QVERIFY2(showsButton(*battle, at.com(i)), qPrintable(QStringLiteral("action button %1").arg(i)));
        QVERIFY2(outlined(*battle, at.gaugeFrame(0), isWhite), "the player's gauge is not outlined in white");
        QVERIFY2(outlined(*battle, at.gaugeFrame(1), isPink), "the opponent's gauge is not outlined in pink");
        for (int i = 0; i < 2; ++i) {
            const QString off = barOffFrame(*battle, at.gaugeFrame(i), i == 0 ? isWhite : isPink);
            QVERIFY2(off.isEmpty(), qPrintable(QStringLiteral("gauge %1: %2").arg(i).arg(off)));
        }
        QVERIFY(isBlack(*battle, at.btlStrCom()));

        // The bonus takes at least 50 a click: twelve clicks on the right action always win.
        bool won = false;
        for (int clicks = 0; clicks < 12 && !won; ++clicks) {
            x.click(centre(at.com(1)));
            QThread::msleep(60);
            won = showsPicture(x.grab(), at, Victory0);
        }
        const auto victory
            = waitFor([](const QImage& s, const Places& p) { return showsPicture(s, p, Victory0); }, 1000);
        QVERIFY2(victory, "twelve clicks on the right action did not win the battle");
        saveShot(*victory, "victory");
        for (int i = 0; i < 3; ++i)
            QVERIFY(isBlack(*victory, at.com(i)));
        QVERIFY(!outlined(*victory, at.gaugeFrame(1), isPink));
    }

    // Battle 1 names no right action; left alone, the opponent's attacks empty the player's gauge.
    void lostBattleReachesBadEnding()
    {
        if (!onTrack)
            QSKIP("an earlier step of the run failed");
        x.click(centre(places().btlStrCom()));
        const auto scene
            = waitFor([](const QImage& s, const Places& at) { return showsPicture(s, at, BattleScene1); }, 10'000);
        QVERIFY2(scene, "the second battle scene did not come");
        x.click(centre(places().btlStrCom()));
        QVERIFY(waitFor([](const QImage& s, const Places& at) { return showsButton(s, at.com(0)); }, 2000));

        bool shrank = false;
        const auto end = waitFor(
            [&shrank](const QImage& s, const Places& at) {
                if (!shrank && barShortOfFull(s, at.gaugeFrame(0))) {
                    shrank = true;
                    saveShot(s, "losing");
                }
                return showsPicture(s, at, BadEnding);
            },
            100'000, 200);
        QVERIFY2(end, "the bad ending did not come");
        QVERIFY2(shrank, "the player's bar never shrank");
        saveShot(*end, "bad-ending");

        // Its advance button restarts the game.
        x.click(centre(places().btlStrCom()));
        QVERIFY2(waitFor([](const QImage& s, const Places& at) { return showsOpening(s, at); }, 3000),
            "the bad ending did not lead to the opening");
    }

    void closeEndsProcess()
    {
        if (!onTrack)
            QSKIP("an earlier step of the run failed");
        closeWindow(x, window);
        const QString stuck = waitForEnd(x, game, gameErrors);
        QVERIFY2(stuck.isEmpty(), qPrintable(stuck));
        QVERIFY2(game.exitStatus() == QProcess::NormalExit && game.exitCode() == 0,
            qPrintable(whatBecameOf(game, gameErrors)));
    }

    void screenSizes_data();
    void screenSizes();
    void scaleFactors_data();
    void scaleFactors();
    void dragsSnapBack_data();
    void dragsSnapBack();
    void maximizedAndFullScreen_data();
    void maximizedAndFullScreen();
    void underWeston_data();
    void underWeston();
    void underGnomeAndKde_data();
    void underGnomeAndKde();

    // A folder without the opening's picture: the report is a second window, in the player's
    // language, nothing moves behind it, and closing it ends the program with a failure status
    // naming the file.
    void brokenFolderReportsFatal_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");  // the report's
        QTest::addColumn<QString>("report"); // its text, and the line on standard error
        QTest::newRow("English") << "C.UTF-8"
                                 << "Olvenna"
                                 << "img/opn.jpg: cannot open the file (No such file or directory)";
        QTest::newRow("Japanese") << "ja_JP.UTF-8"
                                  << "Olvenna - エラー"
                                  << "img/opn.jpg を開けません（ファイルが見つかりません）";
    }
    void brokenFolderReportsFatal()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, report);
        stopSharedGame();
        auto broken = testGame();
        broken->remove(QStringLiteral("img/opn.jpg"));
        installProgram(broken->path());
        QProcess program;
        QProcessEnvironment environment = x.environment();
        environment.insert(QStringLiteral("LANG"), language);
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(broken->path());
        program.start(broken->path() + QStringLiteral("/olvenna"), {});
        QVERIFY2(program.waitForStarted(5000), qPrintable(program.errorString()));
        const QList<qulonglong> windows = windowsOf(program, 2);
        QCOMPARE(windows.size(), 2);
        auto area = [&](qulonglong w) { return x.clientRect(w).width() * x.clientRect(w).height(); };
        const qulonglong box = area(windows[0]) < area(windows[1]) ? windows[0] : windows[1];
        const qulonglong main = box == windows[0] ? windows[1] : windows[0];
        QCOMPARE(x.title(main), QStringLiteral("Olvenna"));
        QCOMPARE(x.title(box), title);
        // Behind the report the window keeps the layout's size, frame included.
        QCOMPARE(framedSize(x, main, layoutSize1024, 5000), QSize(614, 512));

        QThread::msleep(300);
        const QImage before = x.grab();
        saveShot(before, "fatal");
        QThread::msleep(2000);
        QVERIFY2(x.grab() == before, "something moved behind the report");
        QCOMPARE(program.state(), QProcess::Running);

        x.tool(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(box)});
        // The box's own copy of what it says, its title and text among its lines.
        x.key(QStringLiteral("ctrl+c"));
        QStringList boxText;
        for (int attempt = 0; attempt < 50 && !boxText.contains(report); ++attempt) {
            QThread::msleep(100);
            boxText = x.tool(QStringLiteral("xclip"),
                           {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"),
                               QStringLiteral("-target"), QStringLiteral("UTF8_STRING")})
                          .split(u'\n');
        }
        QVERIFY2(boxText.contains(report) && boxText.contains(title), qPrintable(boxText.join(u'\n')));
        x.key(QStringLiteral("Return"));
        QByteArray programErrors;
        const QString stuck = waitForEnd(x, program, programErrors);
        QVERIFY2(stuck.isEmpty(), qPrintable(stuck));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY(program.exitCode() != 0);
        const QString errors = QString::fromLocal8Bit(programErrors + program.readAllStandardError());
        // Named within the game folder, as the folder holds it.
        QVERIFY2(errors.contains(QStringLiteral("olvenna: ") + report + u'\n'), qPrintable(errors));
    }

    // For authors: with --watch, a line of the scene on screen changed in place, then its
    // picture saved by rename in another colour; the screen follows each within a second.
    void watchFollowsEdits()
    {
        stopSharedGame();
        auto folder = testGame();
        installProgram(folder->path());
        OwnProgram own;
        QProcess& program = own.process;
        QByteArray& errors = own.errors;
        program.setProcessEnvironment(x.environment());
        program.setWorkingDirectory(folder->path());
        program.start(folder->path() + QStringLiteral("/olvenna"),
            {QStringLiteral("--watch"), QStringLiteral("--scene"), QStringLiteral("0_")});
        QVERIFY2(program.waitForStarted(5000), qPrintable(program.errorString()));
        auto failed = [&](const QString& what) { return qPrintable(what + u'\n' + whatBecameOf(program, errors)); };
        const QList<qulonglong> windows = windowsOf(program, 1);
        QVERIFY2(windows.size() == 1, failed(QStringLiteral("no window")));
        const qulonglong id = windows.first();
        auto shows = [&](const std::function<bool(const QImage&, const Places&)>& wanted, int timeoutMs) {
            return waitFor(x, id, wanted, timeoutMs, 20);
        };

        const auto before
            = shows([](const QImage& s,
                        const Places& at) { return showsPicture(s, at, Victory0) && cyanInRow(s, at, 10) >= 20; },
                10'000);
        QVERIFY2(before, failed(QStringLiteral("the scene and its first line never showed")));
        const int oldWidth = inkInRow(*before, Places{x.clientRect(id)}, 10).width();

        // A line three times as long, written over the file in place.
        QElapsedTimer edited;
        folder->text(QStringLiteral("0_"), sjis(QString(9, QChar(0x25A0)) + QStringLiteral(" かち 0")) + "\r\n");
        edited.start();
        const auto restarted = shows(
            [](const QImage& s, const Places& at) { return textRows(s, at) == QStringLiteral("..........."); }, 1000);
        QVERIFY2(restarted, failed(QStringLiteral("the scene did not load again within a second of the edit")));
        QVERIFY2(edited.elapsed() <= 1000, qPrintable(QStringLiteral("it took %1 ms").arg(edited.elapsed())));
        const auto newLine = shows([](const QImage& s, const Places& at) { return cyanInRow(s, at, 10) >= 20; }, 5000);
        QVERIFY2(newLine, failed(QStringLiteral("the changed line never showed")));
        saveShot(*newLine, "watch-text");
        const int newWidth = inkInRow(*newLine, Places{x.clientRect(id)}, 10).width();
        QVERIFY2(newWidth > oldWidth * 3 / 2,
            qPrintable(QStringLiteral("the line is %1 pixels wide, it was %2").arg(newWidth).arg(oldWidth)));

        // The picture, as an editor saves it: a new file renamed over the old one.
        const QString picture = folder->path() + QStringLiteral("/img/0_.jpg");
        QImage repainted(64, 48, QImage::Format_RGB32);
        repainted.fill(Victory0Edited);
        QVERIFY(repainted.save(picture + QStringLiteral(".new"), "JPEG", 95));
        edited.restart();
        QVERIFY(::rename(QFile::encodeName(picture + QStringLiteral(".new")).constData(),
                    QFile::encodeName(picture).constData())
            == 0);
        const auto recoloured
            = shows([](const QImage& s, const Places& at) { return showsPicture(s, at, Victory0Edited); }, 1000);
        QVERIFY2(recoloured, failed(QStringLiteral("the new picture did not show within a second")));
        QVERIFY2(edited.elapsed() <= 1000, qPrintable(QStringLiteral("it took %1 ms").arg(edited.elapsed())));
        saveShot(*recoloured, "watch-picture");

        closeWindow(x, id);
        const QString stuck = waitForEnd(x, program, errors);
        QVERIFY2(stuck.isEmpty(), qPrintable(stuck));
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
            qPrintable(whatBecameOf(program, errors)));
    }

    // The player's keys: two steps down and M mute the music as SDL's disk driver records it,
    // and are kept; the next start is muted from its first sound and writes nothing.
    void choicesKeptForTheNextStart()
    {
        stopSharedGame();
        auto folder = testGame();
        installProgram(folder->path());
        QTemporaryDir config;
        const QString settings = config.filePath(QStringLiteral("olvenna/olvenna.ini"));
        // Starts the game on the disk driver, writing to `recording`, and gives its window.
        auto start = [&](OwnProgram& own, const QString& recording) -> qulonglong {
            QProcessEnvironment environment = x.environment();
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
            environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
            environment.insert(QStringLiteral("SDL_DISKAUDIOFILE"), recording);
            own.process.setProcessEnvironment(environment);
            own.process.setWorkingDirectory(folder->path());
            own.process.start(folder->path() + QStringLiteral("/olvenna"), {});
            if (!own.process.waitForStarted(5000))
                return 0;
            const QList<qulonglong> windows = windowsOf(own.process, 1);
            return windows.isEmpty() ? 0 : windows.first();
        };
        auto size = [](const QString& path) { return QFileInfo(path).size(); };
        auto recordedAtLeast = [&](const QString& path, qint64 bytes) {
            QElapsedTimer waited;
            waited.start();
            while (size(path) < bytes && waited.elapsed() < 10'000)
                QThread::msleep(20);
            return size(path) >= bytes;
        };
        constexpr qint64 FrameBytes = 4;                // 16-bit stereo
        constexpr qint64 PassBytes = 2048 * FrameBytes; // one pass of the audio callback
        auto silentFrom = [](const QString& path, qint64 from) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            const QByteArray bytes = file.readAll();
            return bytes.size() > from && std::all_of(bytes.begin() + from, bytes.end(), [](char c) { return c == 0; });
        };

        const QString first = config.filePath(QStringLiteral("first.raw"));
        {
            OwnProgram own;
            const qulonglong id = start(own, first);
            QVERIFY2(id != 0, qPrintable(whatBecameOf(own.process, own.errors)));
            QVERIFY2(recordedAtLeast(first, 4 * PassBytes), "the music did not play");
            QVERIFY2(!silentFrom(first, 0), "the music played silent before any key");
            x.tool(QStringLiteral("xdotool"),
                {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(id)});
            for (const char* key : {"minus", "minus", "m"})
                x.key(QLatin1String(key));
            // The settings are written in the handler that sets the gain: from then on, after
            // the pass that was under way and the ramp, the recording is silent.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(settings)
                    && QSettings(settings, QSettings::IniFormat).value(QStringLiteral("music/muted")).toString()
                        == QLatin1String("true"),
                10'000);
            const qint64 muted = size(first) + 2 * PassBytes;
            QVERIFY(recordedAtLeast(first, muted + 4 * PassBytes));
            QVERIFY2(silentFrom(first, muted), "the music was heard after M");
            closeWindow(x, id);
            const QString stuck = waitForEnd(x, own.process, own.errors);
            QVERIFY2(stuck.isEmpty(), qPrintable(stuck));
        }
        const QSettings kept(settings, QSettings::IniFormat);
        QCOMPARE(kept.value(QStringLiteral("music/volume")).toInt(), 80);
        QCOMPARE(kept.value(QStringLiteral("text/speed")).toInt(), 1000);

        QFile file(settings);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        file.close();
        const QDateTime writtenAt = QFileInfo(settings).lastModified();
        const QString second = config.filePath(QStringLiteral("second.raw"));
        {
            OwnProgram own;
            const qulonglong id = start(own, second);
            QVERIFY2(id != 0, qPrintable(whatBecameOf(own.process, own.errors)));
            QVERIFY2(recordedAtLeast(second, 8 * PassBytes), "the music did not play");
            QVERIFY2(silentFrom(second, 0), "the muted music was heard at the start");
            closeWindow(x, id);
            const QString stuck = waitForEnd(x, own.process, own.errors);
            QVERIFY2(stuck.isEmpty(), qPrintable(stuck));
            QVERIFY2(!own.errors.contains("olvenna:"), own.errors.constData());
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), written);
        QCOMPARE(QFileInfo(settings).lastModified(), writtenAt);
    }
};

// The window on the screens people have, each in an X server of its size: it fits the screen,
// the scene area shows the picture and nothing else before the first line, and the text is as
// tall and as wide as the layout's unit makes it.
void EndToEndTest::screenSizes_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024 × 768") << QSize(1024, 768);
    QTest::newRow("1366 × 768") << QSize(1366, 768);
    QTest::newRow("1920 × 1080") << QSize(1920, 1080);
    QTest::newRow("3840 × 2160") << QSize(3840, 2160);
}

void EndToEndTest::screenSizes()
{
    QFETCH(QSize, screen);
    XSession session;
    const QString error = session.start(screen);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(session.waitForWindowManager(10'000), "openbox did not take the screen");
    QCOMPARE(session.grab().size(), screen);
    const Screen expected{screen.width(), QRect(QPoint(0, 0), screen)};
    const QSize outer = outerWindowSize(expected);

    auto folder = testGame();
    installProgram(folder->path());
    OwnProgram own;
    QProcess& program = own.process;
    QByteArray& errors = own.errors;
    startGame(session, program, folder->path());
    auto failed = [&](const QString& what) { return qPrintable(what + u'\n' + whatBecameOf(program, errors)); };
    const QList<qulonglong> windows = windowsOf(session, program, 1, 20'000);
    QVERIFY2(windows.size() == 1, failed(QStringLiteral("no window")));
    const qulonglong id = windows.first();

    // Before the first line: the picture, and nothing over it (the empty first line shows
    // nothing; rows that already hold text are left out with their shadows).
    const auto opening = waitFor(
        session, id, [](const QImage& s, const Places& at) { return showsOpening(s, at); }, 20'000);
    QVERIFY2(opening, failed(QStringLiteral("the opening's picture never covered the scene area")));
    saveShot(*opening, qPrintable(QStringLiteral("opening-%1x%2").arg(screen.width()).arg(screen.height())));
    const QString foreign = foreignInSceneArea(*opening, Places{session.clientRect(id)});
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign));

    // The window, frame included, has the layout's size and lies on the screen.
    QElapsedTimer waited;
    waited.start();
    QRect frame;
    do {
        frame = session.clientRect(id).marginsAdded(session.frameExtents(id));
        if (!session.frameExtents(id).isNull() && frame.size() == outer)
            break;
        QThread::msleep(100);
    } while (waited.elapsed() < 10'000);
    QCOMPARE(frame.size(), outer);
    QVERIFY2(QRect(QPoint(0, 0), screen).contains(frame),
        qPrintable(QStringLiteral("the window spans %1,%2 to %3,%4")
                       .arg(frame.left())
                       .arg(frame.top())
                       .arg(frame.right())
                       .arg(frame.bottom())));

    // The line in the bottom row, drawn as the test draws it in the default font, magnified by
    // the unit. A large screen takes long to read back, and a loaded machine longer: the text
    // may have risen by then, and the rows that hold text tell which line is at the bottom.
    const auto line = waitFor(
        session, id, [](const QImage& s, const Places& at) { return cyanInRow(s, at, 10) >= 20; }, 10'000, 100);
    QVERIFY2(line, failed(QStringLiteral("no text came into the bottom row")));
    const Places at{session.clientRect(id)};
    const QRect ink = inkInRow(*line, at, 10);
    const QString bottom = openingLine(int(textRows(*line, at).count(u'#')));
    const double scale = textScale(layoutUnit(expected));
    // Across, the line is laid out at the 1024-pixel size and magnified; down, its glyphs are
    // as tall as in the font at the magnified size (at 16 pixels hinting makes them taller).
    const int across = QFontMetrics(defaultFont()).tightBoundingRect(bottom).width();
    const int down = QFontMetrics(scaledFont(scale)).tightBoundingRect(bottom).height();
    const QString sizes = QStringLiteral("the line is %1 × %2 pixels, not %3 × %4 (scale %5)")
                              .arg(ink.width())
                              .arg(ink.height())
                              .arg(across * scale)
                              .arg(down)
                              .arg(scale);
    QVERIFY2(std::abs(ink.height() - down) <= 2 + 0.04 * down, qPrintable(sizes));
    QVERIFY2(std::abs(ink.width() - across * scale) <= 2 + 0.02 * across * scale, qPrintable(sizes));

    closeWindow(session, id);
    const QString stuck = waitForEnd(session, program, errors);
    QVERIFY2(stuck.isEmpty(), qPrintable(stuck));
    QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
        qPrintable(whatBecameOf(program, errors)));
}

// At a scale factor, on the screens that have one: the picture has the screen's own detail
// (few 2 × 2 blocks of one colour in a region without text, where a picture doubled has them
// all), and in a battle both gauges' frames are drawn whole, their bars on them, the outline
// as thick as the layout's unit makes it.
void EndToEndTest::scaleFactors_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("scale");
    QTest::newRow("2560 × 1440 at 1.5") << QSize(2560, 1440) << "1.5";
    QTest::newRow("2560 × 1440 at 2") << QSize(2560, 1440) << "2";
    QTest::newRow("3840 × 2160 at 1.5") << QSize(3840, 2160) << "1.5";
    QTest::newRow("3840 × 2160 at 2") << QSize(3840, 2160) << "2";
}

void EndToEndTest::scaleFactors()
{
    QFETCH(QSize, screen);
    QFETCH(QString, scale);
    const double factor = scale.toDouble();
    XSession session;
    const QString error = session.start(screen);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(session.waitForWindowManager(10'000), "openbox did not take the screen");

    auto folder = testGame();
    noisePicture(folder->path() + QStringLiteral("/img/0.jpg"), QSize(1600, 1600));
    installProgram(folder->path());
    OwnProgram own;
    QProcess& program = own.process;
    QByteArray& errors = own.errors;
    startGame(session, program, folder->path(), {QStringLiteral("--scene"), QStringLiteral("0")}, scale);
    auto failed = [&](const QString& what) { return qPrintable(what + u'\n' + whatBecameOf(program, errors)); };
    const QList<qulonglong> windows = windowsOf(session, program, 1, 20'000);
    QVERIFY2(windows.size() == 1, failed(QStringLiteral("no window")));
    const qulonglong id = windows.first();

    // The window's outer size in device pixels: the layout's, in the window's pixels, times
    // the scale factor (the frame's width rounds to whole pixels of the window's).
    const Screen logical{int(std::lround(screen.width() / factor)),
        QRect(0, 0, int(std::lround(screen.width() / factor)), int(std::lround(screen.height() / factor)))};
    const QSizeF outer = QSizeF(outerWindowSize(logical)) * factor;
    auto fits = [&](QSize framed) {
        return std::abs(framed.width() - outer.width()) <= 2 * factor + 1
            && std::abs(framed.height() - outer.height()) <= 2 * factor + 1;
    };
    const QSize framed = framedSize(session, id, fits);
    const QRect client = session.clientRect(id);
    QVERIFY2(fits(framed),
        failed(QStringLiteral("the window is %1 × %2, not %3 × %4")
                   .arg(framed.width())
                   .arg(framed.height())
                   .arg(outer.width())
                   .arg(outer.height())));

    // The picture, before any line: its upper half holds no text.
    const Places at{client};
    const QRect region = inset(at.scene(QRectF(0.5, 0.5, 9, 4)), 0);
    const auto shown = waitFor(
        session, id, [&region](const QImage& s, const Places&) { return !near(mean(s, region), Qt::black, 30); },
        20'000, 200);
    QVERIFY2(shown, failed(QStringLiteral("the picture never showed")));
    saveShot(*shown, qPrintable(QStringLiteral("scale-%1-%2x%3").arg(scale).arg(screen.width()).arg(screen.height())));
    const double same = sameColourBlocks(*shown, region);
    QVERIFY2(same < 0.02, qPrintable(QStringLiteral("%1 % of the 2 × 2 blocks are one colour").arg(same * 100)));

    // The battle: both frames whole, their bars on them, outlines as thick as the unit makes them.
    session.click(centre(at.btlStrCom()));
    const auto battle = waitFor(
        session, id, [](const QImage& s, const Places& p) { return showsButton(s, p.com(1)); }, 10'000, 200);
    QVERIFY2(battle, failed(QStringLiteral("the battle did not start")));
    saveShot(*battle,
        qPrintable(QStringLiteral("scale-%1-%2x%3-battle").arg(scale).arg(screen.width()).arg(screen.height())));
    const double line = textScale(layoutUnit(logical)) * factor;
    for (int i = 0; i < 2; ++i) {
        const auto is = i == 0 ? isWhite : isPink;
        const QRectF frame = at.gaugeFrame(i);
        QVERIFY2(outlined(*battle, frame, is),
            qPrintable(QStringLiteral("gauge %1 is not outlined on all four edges").arg(i)));
        const QString off = barOffFrame(*battle, frame, is, int(std::lround(line)));
        QVERIFY2(off.isEmpty(), qPrintable(QStringLiteral("gauge %1: %2").arg(i).arg(off)));
        const int thick
            = thickness(*battle, QPoint(int(frame.center().x()), int(std::lround(frame.top() + line / 2))), is);
        QVERIFY2(std::abs(thick - line) <= 0.6,
            qPrintable(QStringLiteral("gauge %1's outline is %2 pixels thick, not %3").arg(i).arg(thick).arg(line)));
    }

    closeWindow(session, id);
    const QString stuck = waitForEnd(session, program, errors);
    QVERIFY2(stuck.isEmpty(), qPrintable(stuck));
}

// Ten drags of a corner or border by a hand under openbox, at different paces, outwards and
// back: each ends with the window at the layout's size, the picture over its whole scene area.
// After a drag of the left or top border that edge stays where the window manager left it, the
// game asking for its size alone. A resize that
// a program asks for snaps back as well.
void EndToEndTest::dragsSnapBack_data()
{
    // Mostly at a scale factor of 2 (a window of the same size on this screen), where a drag's
    // end outran the window manager's answers most often.
    QTest::addColumn<QString>("edge");
    QTest::addColumn<int>("scale");
    QTest::newRow("bottom-right corner") << "bottom-right" << 1;
    QTest::newRow("bottom-right corner at 2") << "bottom-right" << 2;
    QTest::newRow("right border at 2") << "right" << 2;
    QTest::newRow("bottom border at 2") << "bottom" << 2;
    QTest::newRow("left border at 2") << "left" << 2;
    QTest::newRow("top border at 2") << "top" << 2;
    QTest::newRow("asked for by a program") << "program" << 1;
}

void EndToEndTest::dragsSnapBack()
{
    QFETCH(QString, edge);
    QFETCH(int, scale);
    stopSharedGame();
    auto folder = silentGame();
    installProgram(folder->path());
    OwnProgram own;
    QProcess& program = own.process;
    QByteArray& errors = own.errors;
    startGame(x, program, folder->path(), {}, QString::number(scale));
    const QList<qulonglong> windows = windowsOf(program, 1);
    QVERIFY2(windows.size() == 1, qPrintable(whatBecameOf(program, errors)));
    const qulonglong id = windows.first();
    // The layout's size, once the window knows its frame; at 2 the frame's width rounds to
    // whole pixels of the window's.
    auto near614
        = [](QSize outer) { return std::abs(outer.width() - 614) <= 4 && std::abs(outer.height() - 512) <= 4; };
    const QSize outer = framedSize(x, id, near614);
    QVERIFY2(
        near614(outer), qPrintable(QStringLiteral("the window is %1 × %2").arg(outer.width()).arg(outer.height())));
    QVERIFY(waitFor(
        x, id, [](const QImage& s, const Places& at) { return showsOpening(s, at); }, 10'000));
    QString unread;
    const QSize size = readClient(x, id, unread).size();
    QVERIFY2(!size.isEmpty(), qPrintable(unread));
    const QSize screen = x.grab().size();
    // Kept 30 pixels from the screen's edges, where openbox would hold the border at the edge.
    const QRect reach = QRect(QPoint(0, 0), screen).adjusted(30, 30, -30, -30);

    SizeWatch watch(x, id);
    // Each pace out and back: how far, in how many steps, how far apart in time. (openbox takes
    // the first step or two as the start of the drag: a drag here has three at least.)
    struct Pace {
        int distance;
        int steps;
        int pauseMs;
    };
    const Pace paces[] = {{200, 10, 20}, {-200, 4, 0}, {320, 25, 5}, {-120, 3, 40}, {60, 3, 30}, {-60, 12, 10},
        {260, 3, 5}, {-260, 8, 15}, {150, 40, 0}, {-150, 6, 60}};
    for (int i = 0; i < 10; ++i) {
        const Pace& pace = paces[i];
        const QRect before = readClient(x, id, unread);
        QVERIFY2(before.isValid(), qPrintable(QStringLiteral("before drag %1: %2").arg(i + 1).arg(unread)));
        const QMargins frame = x.frameExtents(id);
        QPoint from, direction;
        if (edge == QLatin1String("bottom-right")) {
            from = QPoint(before.right() + frame.right(), before.bottom() + frame.bottom());
            direction = QPoint(4, 3);
        } else if (edge == QLatin1String("right")) {
            from = QPoint(before.right() + frame.right(), before.center().y());
            direction = QPoint(4, 0);
        } else if (edge == QLatin1String("bottom")) {
            from = QPoint(before.center().x(), before.bottom() + frame.bottom());
            direction = QPoint(0, 4);
        } else if (edge == QLatin1String("left")) {
            from = QPoint(before.left() - frame.left(), before.center().y());
            direction = QPoint(-4, 0);
        } else if (edge == QLatin1String("top")) {
            from = QPoint(before.center().x(), before.top() - frame.top());
            direction = QPoint(0, -4);
        }
        const QPoint to = from + direction * pace.distance / 4;
        const QPoint moved
            = QPoint(std::clamp(to.x(), reach.left(), reach.right()), std::clamp(to.y(), reach.top(), reach.bottom()))
            - from;
        const QString what = QStringLiteral("drag %1 (%2 pixels in %3 steps %4 ms apart)")
                                 .arg(i + 1)
                                 .arg(pace.distance)
                                 .arg(pace.steps)
                                 .arg(pace.pauseMs);
        std::optional<QImage> shot;
        QList<QRect> frames; // the manager's frame through the drag that took, and after it
        // On a loaded machine openbox may miss a quick drag whole (its steps come at once, and
        // it ends before openbox has begun it): the window never changes size, and the drag is
        // made again. One it took, even for a moment, counts as it ended.
        for (int tries = 0; tries < 3; ++tries) {
            watch.sizes();
            watch.frames();
            if (edge == QLatin1String("program")) {
                // xdotool's windowsize: a program's request, as another program or a script makes it.
                x.tool(QStringLiteral("xdotool"),
                    {QStringLiteral("windowsize"), QString::number(id), QString::number(size.width() + pace.distance),
                        QString::number(size.height() + pace.distance / 2)});
            } else {
                x.drag(from, from + moved, pace.steps, pace.pauseMs);
            }
            shot = waitFor(
                x, id,
                [&](const QImage& s, const Places& at) {
                    return at.client.size() == size && showsOpening(s, at) && openingMisplaced(s, at).isEmpty()
                        && showsButton(s, at.btlStrCom());
                },
                5000, 50);
            const QList<QSize> seen = watch.sizes();
            frames = watch.frames();
            if (std::any_of(seen.begin(), seen.end(), [&](QSize s) { return s != size; }))
                break;
            std::fprintf(stderr, "%s: the window never changed size; made again\n", qPrintable(what));
        }
        const QRect after = readClient(x, id, unread);
        QVERIFY2(after.isValid(), qPrintable(QStringLiteral("%1: %2").arg(what, unread)));
        if (!shot)
            saveShot(x.grab(), "drag-timed-out");
        QVERIFY2(shot,
            qPrintable(
                QStringLiteral("%1: the window's inside is %2 × %3 at %4,%5, not %6 × %7, or the picture does not fill "
                               "its scene area\n%8")
                    .arg(what)
                    .arg(after.width())
                    .arg(after.height())
                    .arg(after.x())
                    .arg(after.y())
                    .arg(size.width())
                    .arg(size.height())
                    .arg(whatBecameOf(program, errors))));
        // The game asks for its size alone, so the manager keeps the frame's top left corner
        // where the drag left it: the edge dragged on the left or at the top stays where the
        // manager last put it, the others hold the window where it stood. Where that is the
        // manager's say, not the pointer's: how many of a quick drag's last steps it applies
        // is its own affair. openbox keeps a window that grows by its own request on the
        // screen, moving it where it would stand out past an edge (as after a drag of the top
        // border downwards), and moves one that a program makes larger than the screen.
        if (edge == QLatin1String("program"))
            continue;
        const QSize framed = after.marginsAdded(frame).size();
        QPoint left = before.marginsAdded(frame).topLeft();
        for (const QRect& f : frames)
            if (f.size() != framed)
                left = f.topLeft(); // the last frame the drag gave, before the game's size
        QRect expected(left, framed);
        expected.moveRight(std::min(expected.right(), screen.width() - 1));
        expected.moveBottom(std::min(expected.bottom(), screen.height() - 1));
        const QPoint corner = after.marginsAdded(frame).topLeft();
        QStringList told;
        for (const QRect& f : frames)
            told << QStringLiteral("%1×%2+%3+%4").arg(f.width()).arg(f.height()).arg(f.x()).arg(f.y());
        QVERIFY2((corner - expected.topLeft()).manhattanLength() <= 2,
            qPrintable(QStringLiteral("%1: the frame went from %2,%3 to %4,%5, not to %6,%7, where the manager "
                                      "left its corner (its frames: %8)")
                           .arg(what)
                           .arg(before.x() - frame.left())
                           .arg(before.y() - frame.top())
                           .arg(corner.x())
                           .arg(corner.y())
                           .arg(expected.x())
                           .arg(expected.y())
                           .arg(told.join(QStringLiteral(", ")))));
    }
    QCOMPARE(program.state(), QProcess::Running);
    closeWindow(x, id);
    const QString stuck = waitForEnd(x, program, errors);
    QVERIFY2(stuck.isEmpty(), qPrintable(stuck));
}

// Maximized and full screen (the window manager's, and F11's), the layout stands at the largest
// unit that fits, centred on black, the picture square and over its whole scene area; back to
// normal, the layout's size and places return.
void EndToEndTest::maximizedAndFullScreen_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the window manager's maximize") << "maximize";
    QTest::newRow("the window manager's full screen") << "full screen";
    QTest::newRow("F11") << "F11";
}

void EndToEndTest::maximizedAndFullScreen()
{
    QFETCH(QString, how);
    auto folder = silentGame();
    installProgram(folder->path());
    OwnProgram own;
    QProcess& program = own.process;
    QByteArray& errors = own.errors;
    startGame(x, program, folder->path());
    const QList<qulonglong> windows = windowsOf(program, 1);
    QVERIFY2(windows.size() == 1, qPrintable(whatBecameOf(program, errors)));
    const qulonglong id = windows.first();
    QCOMPARE(framedSize(x, id, layoutSize1024), QSize(614, 512));
    const QRect normal = x.clientRect(id);
    QVERIFY(waitFor(
        x, id, [](const QImage& s, const Places& at) { return showsOpening(s, at); }, 10'000));

    auto change = [&](bool enter) {
        if (how == QLatin1String("F11")) {
            x.tool(QStringLiteral("xdotool"),
                {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(id)});
            x.key(QStringLiteral("F11"));
            return QString();
        }
        const QStringList states = how == QLatin1String("maximize")
            ? QStringList{QStringLiteral("MAXIMIZED_VERT"), QStringLiteral("MAXIMIZED_HORZ")}
            : QStringList{QStringLiteral("FULLSCREEN")};
        return x.setState(id, enter, states);
    };
    const QString asked = change(true);
    QVERIFY2(asked.isEmpty(), qPrintable(asked));
    // The whole width of the screen, and its whole height full screen.
    const bool full = how != QLatin1String("maximize");
    const auto big = waitFor(
        x, id,
        [full](const QImage& s, const Places& at) {
            if (at.client.width() != s.width() || (full && at.client.height() != s.height()))
                return false;
            const QRect content = fittedLayout(at.client.size()).translated(at.client.topLeft());
            return showsOpening(s, Places{content});
        },
        5000, 50);
    QVERIFY2(big,
        qPrintable(QStringLiteral("the window did not fill the screen with the layout in its middle; it is %1 (%2)")
                       .arg(x.states(id).join(u' '))
                       .arg(QStringLiteral("%1 × %2").arg(x.clientRect(id).width()).arg(x.clientRect(id).height()))));
    saveShot(*big, qPrintable(QStringLiteral("fitted-%1").arg(how).replace(u' ', u'-')));
    const QRect client = x.clientRect(id);
    const Places at{fittedLayout(client.size()).translated(client.topLeft())};
    const QString misplaced = openingMisplaced(*big, at);
    QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
    const QString shape = pictureShapeFault(*big, client, at);
    QVERIFY2(shape.isEmpty(), qPrintable(shape));
    QVERIFY(showsButton(*big, at.setCom()));
    QVERIFY(showsButton(*big, at.btlStrCom()));

    const QString left = change(false);
    QVERIFY2(left.isEmpty(), qPrintable(left));
    const auto back = waitFor(
        x, id,
        [&normal](const QImage& s, const Places& p) {
            return p.client.size() == normal.size() && showsOpening(s, p) && openingMisplaced(s, p).isEmpty();
        },
        5000, 50);
    QVERIFY2(back,
        qPrintable(QStringLiteral("the normal layout did not come back: the inside is %1 × %2, not %3 × %4")
                       .arg(x.clientRect(id).width())
                       .arg(x.clientRect(id).height())
                       .arg(normal.width())
                       .arg(normal.height())));
    QCOMPARE(x.clientRect(id).marginsAdded(x.frameExtents(id)).size(), QSize(614, 512));
    closeWindow(x, id);
    const QString stuck = waitForEnd(x, program, errors);
    QVERIFY2(stuck.isEmpty(), qPrintable(stuck));
}

// Under weston, a Wayland client that sets its own size: the layout's size at start, back to
// it after weston's own resizes outwards and inwards, from the bottom-right and the top-left;
// maximized from its decoration's button and full screen by F11, the layout fitted in the
// middle, and back. At 2 the picture has the screen's own pixels; the gauges' outlines are
// whole and as thick as the unit makes them.
void EndToEndTest::underWeston_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("scale");
    QTest::newRow("1366 × 768 at 1") << QSize(1366, 768) << 1;
    QTest::newRow("2560 × 1440 at 2") << QSize(2560, 1440) << 2;
}

void EndToEndTest::underWeston()
{
    QFETCH(QSize, screen);
    QFETCH(int, scale);
    XSession session;
    const QString error = session.start(screen, XSession::Desktop::Weston, scale);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(session.waitForWindowManager(20'000),
        qPrintable(QStringLiteral("weston did not show its background:\n") + session.windowManagerLog()));

    auto folder = testGame();
    noisePicture(folder->path() + QStringLiteral("/img/0.jpg"), QSize(1600, 1600));
    installProgram(folder->path());
    OwnProgram own;
    QProcess& program = own.process;
    QByteArray& errors = own.errors;
    startGame(session, program, folder->path(), {QStringLiteral("--scene"), QStringLiteral("0")});

    // The layout's outside in the screen's pixels: in weston's logical ones, times the scale.
    const QSize logical = screen / scale;
    const QSize outer = outerWindowSize(Screen{logical.width(), QRect(QPoint(0, 0), logical)}) * scale;
    const QMargins decoration = QtDecoration * scale;
    auto sized = [&](const QRect& window) {
        return std::abs(window.width() - outer.width()) <= scale && std::abs(window.height() - outer.height()) <= scale;
    };
    QRect window;
    auto settles = [&](const std::function<bool(const QRect&)>& good, bool fitted, bool decorated = true) {
        QElapsedTimer waited;
        waited.start();
        QImage shot;
        do {
            shot = session.grab();
            window = windowOnBackground(shot);
            if (good(window) && showsLayout(shot, decorated ? window.marginsRemoved(decoration) : window, fitted))
                return std::optional<QImage>(shot);
            QThread::msleep(100);
        } while (waited.elapsed() < 20'000 && program.state() == QProcess::Running);
        saveShot(shot, "weston-timed-out");
        return std::optional<QImage>();
    };
    auto failed = [&](const QString& what) {
        return qPrintable(QStringLiteral("%1: the window stands at %2,%3, %4 × %5, not %6 × %7\n%8")
                              .arg(what)
                              .arg(window.x())
                              .arg(window.y())
                              .arg(window.width())
                              .arg(window.height())
                              .arg(outer.width())
                              .arg(outer.height())
                              .arg(whatBecameOf(program, errors)));
    };

    const auto shown = settles(sized, false);
    QVERIFY2(shown, failed(QStringLiteral("at start")));
    saveShot(*shown, qPrintable(QStringLiteral("weston-%1").arg(scale)));
    const Places at{window.marginsRemoved(decoration)};
    const double same = sameColourBlocks(*shown, inset(at.scene(QRectF(0.5, 0.5, 9, 4)), 0));
    QVERIFY2(same < 0.02, qPrintable(QStringLiteral("%1 % of the 2 × 2 blocks are one colour").arg(same * 100)));

    // weston's resize takes the edges of the third of the window the pointer is in.
    struct Resize {
        const char* what;
        QPointF from; // in the window's share of its size
        QPoint by;    // in weston's logical pixels
    };
    const Resize resizes[] = {{"outwards from the bottom-right", {0.85, 0.85}, {160, 60}},
        {"inwards from the bottom-right", {0.85, 0.85}, {-200, -150}},
        {"outwards from the top-left", {0.15, 0.15}, {-120, -40}},
        {"inwards from the top-left", {0.15, 0.15}, {150, 120}}};
    for (const Resize& resize : resizes) {
        const QPoint from
            = window.topLeft() + QPoint(int(window.width() * resize.from.x()), int(window.height() * resize.from.y()));
        session.westonResize(from, from + resize.by * scale, 8, 30);
        QVERIFY2(settles(sized, false), failed(QLatin1String(resize.what)));
    }

    // Maximized by the decoration's middle button, near the right end of the title bar.
    const QRect whole(QPoint(0, 0), screen);
    auto filling = [&](const QRect& w) { return w == whole; };
    auto maximizeButton = [&] { return window.topLeft() + QPoint(window.width() - 39 * scale, 14 * scale); };
    session.westonPointer(maximizeButton());
    session.tool(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
    const auto maximized = settles(filling, true);
    QVERIFY2(maximized, failed(QStringLiteral("maximized")));
    saveShot(*maximized, qPrintable(QStringLiteral("weston-%1-maximized").arg(scale)));
    session.westonPointer(maximizeButton());
    session.tool(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
    QVERIFY2(settles(sized, false), failed(QStringLiteral("restored")));

    // Full screen: no decoration, the whole screen.
    session.key(QStringLiteral("F11"));
    const auto full = settles(filling, true, false);
    QVERIFY2(full, failed(QStringLiteral("full screen")));
    saveShot(*full, qPrintable(QStringLiteral("weston-%1-full-screen").arg(scale)));
    session.key(QStringLiteral("F11"));
    QVERIFY2(settles(sized, false), failed(QStringLiteral("out of full screen")));

    // The battle: both gauges' frames whole, their outlines as thick as the unit makes them.
    const Places normal{window.marginsRemoved(decoration)};
    session.westonPointer(centre(normal.btlStrCom()));
    session.tool(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
    std::optional<QImage> battle;
    QElapsedTimer waited;
    waited.start();
    do {
        if (const QImage shot = session.grab(); showsButton(shot, normal.com(1)))
            battle = shot;
        else
            QThread::msleep(200);
    } while (!battle && waited.elapsed() < 10'000);
    QVERIFY2(battle, failed(QStringLiteral("the battle did not start")));
    saveShot(*battle, qPrintable(QStringLiteral("weston-%1-battle").arg(scale)));
    const double line = textScale(layoutUnit(Screen{logical.width(), QRect(QPoint(0, 0), logical)})) * scale;
    for (int i = 0; i < 2; ++i) {
        const auto is = i == 0 ? isWhite : isPink;
        const QRectF frame = normal.gaugeFrame(i);
        QVERIFY2(outlined(*battle, frame, is),
            qPrintable(QStringLiteral("gauge %1 is not outlined on all four edges").arg(i)));
        // (At 1 the line is a pixel and a third, blended into its neighbours: none is white.)
        if (scale == 1)
            continue;
        const int thick
            = thickness(*battle, QPoint(int(frame.center().x()), int(std::lround(frame.top() + line / 2))), is);
        QVERIFY2(std::abs(thick - line) <= 0.6,
            qPrintable(QStringLiteral("gauge %1's outline is %2 pixels thick, not %3").arg(i).arg(thick).arg(line)));
    }
    QCOMPARE(program.state(), QProcess::Running);
}

// What a Wayland client asked and was told of its window's size, read from its protocol log
// (WAYLAND_DEBUG=1): the sizes of its window geometry, and those the compositor configured
// (0 × 0 where it left the size to the client).
struct WaylandSizes {
    QList<QSize> asked;
    QList<QSize> configured;
    QString lastSerial;  // of the last configure the compositor sent
    bool answered = false; // the client acknowledged it and committed a frame after
};

WaylandSizes waylandSizes(const QByteArray& log)
{
    WaylandSizes sizes;
    // A request shows "-> " before the object, an event not; Debian 13's libwayland may write
    // more before it (the queue's name), and "#" for "@".
    static const QRegularExpression asked(
        QStringLiteral(R"(-> xdg_surface[@#]\d+\.set_window_geometry\(-?\d+, -?\d+, (\d+), (\d+)\))"));
    static const QRegularExpression configured(
        QStringLiteral(R"((?<!-> )xdg_toplevel[@#]\d+\.configure\((\d+), (\d+), )"));
    static const QRegularExpression serial(QStringLiteral(R"((?<!-> )xdg_surface[@#]\d+\.configure\((\d+)\))"));
    static const QRegularExpression ack(QStringLiteral(R"(-> xdg_surface[@#]\d+\.ack_configure\((\d+)\))"));
    static const QRegularExpression commit(QStringLiteral(R"(-> wl_surface[@#]\d+\.commit\(\))"));
    bool acked = false;
    for (const QByteArray& line : log.split('\n')) {
        const QString text = QString::fromLatin1(line);
        if (const auto m = serial.match(text); m.hasMatch()) {
            sizes.lastSerial = m.captured(1);
            acked = sizes.answered = false;
        } else if (const auto a = ack.match(text); a.hasMatch()) {
            acked = a.captured(1) == sizes.lastSerial;
        } else if (acked && commit.match(text).hasMatch()) {
            sizes.answered = true;
        }
        if (const auto m = asked.match(text); m.hasMatch())
            sizes.asked << QSize(m.captured(1).toInt(), m.captured(2).toInt());
        else if (const auto c = configured.match(text); c.hasMatch())
            sizes.configured << QSize(c.captured(1).toInt(), c.captured(2).toInt());
    }
    return sizes;
}

// The scale factor the compositor last told of an output in a client's protocol log, 0 if none.
int toldOutputScale(const QByteArray& log)
{
    static const QRegularExpression told(QStringLiteral(R"((?<!-> )wl_output[@#]\d+\.scale\((\d+)\))"));
    int scale = 0;
    for (auto m = told.globalMatch(QString::fromLatin1(log)); m.hasNext();)
        scale = m.next().captured(1).toInt();
    return scale;
}

// Under mutter and KWin, on Wayland and as the X window manager, at scale 1 and 2: the
// layout's outer size at start, frame included, in place; on X11 maximized and restored, and
// while the text still rises and once it has ended F11 and F11 again, and maximized, F11, F11
// and restored, the window comes back where it stood, and a corner and a border drag each way
// (each one the manager took) leave it there; on Wayland, while the text still rises and once
// it has ended, F11 and F11 again, maximized and restored (by the compositor's own keys), and
// maximized, F11, F11 and restored bring back the layout's size, and under KWin so does a
// corner and a border drag each way, the window in place. A compositor that cannot run here
// skips its row, saying why.
void EndToEndTest::underGnomeAndKde_data()
{
    QTest::addColumn<int>("desktop");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("scale");
    // Qt told not to see the compositor's offer to draw the title bar, as the README tells a
    // player under KDE on Wayland (Qt 6.8 and later): Qt draws its own, which the game counts.
    QTest::addColumn<bool>("ownTitleBar");
    using D = XSession::Desktop;
    QTest::newRow("mutter on Wayland at 1") << int(D::MutterWayland) << QSize(1920, 1080) << 1 << false;
    QTest::newRow("mutter on Wayland at 2") << int(D::MutterWayland) << QSize(1920, 1080) << 2 << false;
    QTest::newRow("KWin on Wayland at 1") << int(D::KWinWayland) << QSize(1920, 1080) << 1 << false;
    QTest::newRow("KWin on Wayland at 2") << int(D::KWinWayland) << QSize(3840, 2160) << 2 << false;
    QTest::newRow("KWin on Wayland at 2, Qt's own title bar") << int(D::KWinWayland) << QSize(3840, 2160) << 2 << true;
    QTest::newRow("mutter on X11 at 1") << int(D::MutterX11) << QSize(1024, 768) << 1 << false;
    QTest::newRow("mutter on X11 at 2") << int(D::MutterX11) << QSize(1920, 1080) << 2 << false;
    QTest::newRow("KWin on X11 at 1") << int(D::KWinX11) << QSize(1024, 768) << 1 << false;
    QTest::newRow("KWin on X11 at 2") << int(D::KWinX11) << QSize(1920, 1080) << 2 << false;
}

void EndToEndTest::underGnomeAndKde()
{
    QFETCH(int, desktop);
    QFETCH(QSize, screen);
    QFETCH(int, scale);
    QFETCH(bool, ownTitleBar);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    if (ownTitleBar)
        QSKIP("this Qt cannot be told not to see the compositor's offer (QT_WAYLAND_DISABLED_INTERFACES, in Qt 6.8)");
#endif
    const auto kind = XSession::Desktop(desktop);
    const bool wayland = XSession::isWayland(kind);
    const bool mutter = kind == XSession::Desktop::MutterWayland || kind == XSession::Desktop::MutterX11;
    const QString program = mutter ? QStringLiteral("mutter")
        : wayland                  ? QStringLiteral("kwin_wayland")
                                   : QStringLiteral("kwin_x11");
    if (QStandardPaths::findExecutable(program).isEmpty())
        QSKIP(qPrintable(program + QStringLiteral(" is not installed (tools/setup --test installs it)")));
    XSession session;
    const QString error = session.start(screen, kind, scale);
    if (!error.isEmpty())
        QSKIP(qPrintable(QStringLiteral("%1 cannot run here: %2").arg(program, error)));
    if (!session.waitForWindowManager(20'000))
        QSKIP(qPrintable(QStringLiteral("%1 cannot run here: it did not take the screen in 20 s:\n%2")
                             .arg(program, session.windowManagerLog())));

    // Text rising over the opening, for F11 while it rises and once it has ended.
    auto folder = testGame();
    installProgram(folder->path());
    OwnProgram own;
    QProcess& game = own.process;
    QByteArray& errors = own.errors;
    // The screen as the player sees it, in the window's units; the layout's outside in them.
    const QSize logical = screen / scale;
    const QSize outer = outerWindowSize(Screen{logical.width(), QRect(QPoint(0, 0), logical)});
    // (Bytes that live to the end of the check that reads them.)
    auto fail = [&](const QString& what) { return (what + u'\n' + whatBecameOf(game, errors)).toLocal8Bit(); };

    if (wayland) {
        // (KWin draws its own title bar above the window geometry, which no Wayland protocol
        // lets the game count: a known gap, in the README, unless Qt is told not to see it.)
        QProcessEnvironment environment = session.environment();
        environment.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("1"));
        if (ownTitleBar)
            environment.insert(
                QStringLiteral("QT_WAYLAND_DISABLED_INTERFACES"), QStringLiteral("zxdg_decoration_manager_v1"));
        // The slowest text, so that the steps over a rising text are done before it ends.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), slowestTextChoice(*folder));
        game.setProcessEnvironment(environment);
        game.setWorkingDirectory(folder->path());
        game.start(folder->path() + QStringLiteral("/olvenna"), {});
        QVERIFY2(game.waitForStarted(5000), qPrintable(game.errorString()));
        QByteArray log;
        // The sizes told since `from` (protocol lines), once `settled` holds of them, and still
        // does a moment later (for a configure that would undo it).
        auto settlesWhen = [&](qsizetype from, const std::function<bool(const WaylandSizes&)>& settled) {
            QElapsedTimer waited;
            waited.start();
            WaylandSizes sizes;
            do {
                game.waitForReadyRead(100);
                log += game.readAllStandardError();
                sizes = waylandSizes(log.mid(from));
                if (!settled(sizes))
                    continue;
                QThread::msleep(300);
                log += game.readAllStandardError();
                sizes = waylandSizes(log.mid(from));
                if (settled(sizes))
                    break;
            } while (waited.elapsed() < 15'000 && game.state() == QProcess::Running);
            // What the game said last, for a failure's message.
            errors = log.right(4000);
            return sizes;
        };
        // Once the last geometry asked is `size`.
        auto settlesAt = [&](qsizetype from, QSize size) {
            return settlesWhen(from, [size](const WaylandSizes& sizes) {
                return !sizes.asked.isEmpty() && sizes.asked.last() == size && sizes.answered;
            });
        };
        // Once the window asked for the size last configured.
        auto settlesAtConfigured = [&](qsizetype from) {
            return settlesWhen(from, [](const WaylandSizes& sizes) {
                return !sizes.configured.isEmpty() && !sizes.configured.last().isEmpty() && !sizes.asked.isEmpty()
                    && sizes.asked.last() == sizes.configured.last() && sizes.answered;
            });
        };
        auto listed = [](const QList<QSize>& sizes) {
            QStringList out;
            for (const QSize s : sizes)
                out << QStringLiteral("%1 × %2").arg(s.width()).arg(s.height());
            return out.join(QStringLiteral(", "));
        };
        const WaylandSizes start = settlesAt(0, outer);
        // Else the sizes below are for another screen than the one asked.
        const int told = toldOutputScale(log);
        QVERIFY2(told == 0 || told == scale,
            fail(QStringLiteral("the compositor runs its output at scale %1, not %2").arg(told).arg(scale)));
        QVERIFY2(!start.asked.isEmpty() && start.asked.last() == outer,
            fail(QStringLiteral("at start the window asked for %1, not %2 × %3")
                     .arg(listed(start.asked))
                     .arg(outer.width())
                     .arg(outer.height())));
        // Told to draw its own title bar, the window is not decorated by the compositor (a
        // decoration's mode 2 is the compositor's).
        static const QRegularExpression serverSide(
            QStringLiteral(R"((?<!-> )zxdg_toplevel_decoration_v1[@#]\d+\.configure\(2\))"));
        QVERIFY2(!ownTitleBar || !serverSide.match(QString::fromLatin1(log)).hasMatch(),
            fail(QStringLiteral("the compositor draws the window's title bar")));
        // Never made larger than the layout, nor maximized, by the compositor.
        for (const QSize told : start.configured)
            QVERIFY2(told.isEmpty() || told == outer,
                fail(QStringLiteral("at start the compositor configured %1").arg(listed(start.configured))));
        // The inside's top-left corner on the screen, where the opening's top-left quadrant
        // begins.
        auto insideAt = [&] {
            QElapsedTimer waited;
            waited.start();
            do {
                const QImage shot = session.grab();
                for (int y = 0; y < shot.height(); ++y)
                    for (int x = 0; x < shot.width(); ++x)
                        if (near(QColor(shot.pixel(x, y)), OpeningTopLeft, 20))
                            return std::optional<QPoint>(QPoint(x, y));
                QThread::msleep(100);
            } while (waited.elapsed() < 5000);
            return std::optional<QPoint>();
        };
        // How many of the opening's lines have risen into the rows, read on the screen with the
        // window in place: its inside within the title bar and borders Qt draws, if it does.
        const QMargins drawn = kind == XSession::Desktop::KWinWayland && !ownTitleBar ? QMargins() : QtDecoration * scale;
        auto risen = [&] {
            const std::optional<QPoint> inside = insideAt();
            if (!inside)
                return -1;
            const Places at{QRect(*inside, (outer * scale).shrunkBy(drawn))};
            return int(textRows(session.grab(), at).count(u'#'));
        };
        // The steps while the text rises (still rising after them), then once it has ended.
        for (int round = 0; round < 2; ++round) {
            if (round == 1) {
                const int rising = risen();
                QVERIFY2(rising >= 0 && rising < OpeningLines,
                    fail(QStringLiteral("the text had ended before the steps over a rising text were done")));
                const QString ended = riseToTheEnd(session, risen);
                QVERIFY2(ended.isEmpty(), fail(ended));
                log += game.readAllStandardError();
            }
            const qsizetype from = log.size();
            session.key(QStringLiteral("F11"));
            const WaylandSizes full = settlesAt(from, logical);
            QVERIFY2(!full.asked.isEmpty() && full.asked.last() == logical,
                fail(QStringLiteral("F11 did not make the window full screen: it asked for %1")
                         .arg(listed(full.asked))));
            const qsizetype fullFrom = log.size();
            session.key(QStringLiteral("F11"));
            const WaylandSizes back = settlesAt(fullFrom, outer);
            const QString when = round == 0 ? QStringLiteral("text rising") : QStringLiteral("text ended");
            QVERIFY2(!back.asked.isEmpty() && back.asked.last() == outer,
                fail(QStringLiteral("after F11 and F11 (%1) the window asked for %2").arg(when, listed(back.asked))));
            // The last configure answered with a frame: else the compositor keeps the window as
            // it was.
            QVERIFY2(back.answered,
                fail(QStringLiteral("after F11 and F11 (%1) the configure %2 was not acknowledged with a new frame")
                         .arg(when, back.lastSerial)));
            // Maximized by the compositor's own key and restored, then maximized, F11, F11 and
            // restored: the layout's size again each time.
            const QString maximize = mutter ? QStringLiteral("super+Up") : QStringLiteral("super+Prior");
            const QString restore = mutter ? QStringLiteral("super+Down") : QStringLiteral("super+Prior");
            for (const bool throughFullScreen : {false, true}) {
                const QString steps = throughFullScreen ? QStringLiteral("maximized, F11, F11 and restored")
                                                        : QStringLiteral("maximized and restored");
                qsizetype at = log.size();
                session.key(maximize);
                const WaylandSizes large = settlesAtConfigured(at);
                QVERIFY2(!large.configured.isEmpty() && !large.configured.last().isEmpty()
                        && large.configured.last() != outer,
                    fail(QStringLiteral("%1 (%2): the compositor did not maximize the window (it configured %3)")
                             .arg(steps, when, listed(large.configured))));
                if (throughFullScreen) {
                    at = log.size();
                    session.key(QStringLiteral("F11"));
                    const WaylandSizes fullScreen = settlesAt(at, logical);
                    QVERIFY2(!fullScreen.asked.isEmpty() && fullScreen.asked.last() == logical,
                        fail(QStringLiteral("%1 (%2): F11 did not make the window full screen").arg(steps, when)));
                    at = log.size();
                    session.key(QStringLiteral("F11"));
                    const WaylandSizes again = settlesAtConfigured(at);
                    QVERIFY2(!again.configured.isEmpty() && again.configured.last() == large.configured.last(),
                        fail(QStringLiteral("%1 (%2): out of full screen the compositor configured %3, not the "
                                            "maximized size")
                                 .arg(steps, when, listed(again.configured))));
                }
                at = log.size();
                session.key(restore);
                const WaylandSizes restored = settlesAt(at, outer);
                QVERIFY2(!restored.asked.isEmpty() && restored.asked.last() == outer && restored.answered,
                    fail(QStringLiteral("%1 (%2): the window asked for %3").arg(steps, when, listed(restored.asked))));
            }
        }
        // Qt's own title bar stands over the inside, light where the screen is black.
        if (ownTitleBar) {
            const std::optional<QPoint> inside = insideAt();
            QVERIFY2(inside, fail(QStringLiteral("the opening's picture is nowhere on the screen")));
            const QImage shot = session.grab();
            saveShot(shot, "kwin-wayland-own-title-bar");
            QVERIFY2(!isDark(shot.pixel(*inside + QPoint(40, -10) * scale)),
                fail(QStringLiteral("the window has no title bar")));
        }
        // KWin's own frame has no side borders: its resize areas lie a few pixels outside the
        // window. A corner and a border drag each way: the compositor resized the window on its
        // way, and the window asked for the layout's size again and stands where it stood.
        if (kind == XSession::Desktop::KWinWayland && !ownTitleBar) {
            const std::optional<QPoint> inside = insideAt();
            QVERIFY2(inside, fail(QStringLiteral("the opening's picture is nowhere on the screen")));
            const QRect shown(*inside, outer * scale);
            const QPoint corner = shown.bottomRight() + QPoint(4, 4);
            const QPoint right(shown.right() + 4, shown.center().y());
            const struct {
                const char* what;
                QPoint from, by;
            } drags[] = {{"the corner outwards", corner, {120, 90}}, {"the corner inwards", corner, {-150, -100}},
                {"the right border outwards", right, {140, 0}}, {"the right border inwards", right, {-140, 0}}};
            for (const auto& drag : drags) {
                log += game.readAllStandardError();
                const qsizetype from = log.size();
                session.drag(drag.from, drag.from + drag.by * scale, 10, 30);
                const WaylandSizes dragged = settlesAt(from, outer);
                QVERIFY2(std::any_of(dragged.configured.begin(), dragged.configured.end(),
                             [&](QSize s) { return !s.isEmpty() && s != outer; }),
                    fail(QStringLiteral("%1: the compositor never resized the window (it configured %2)")
                             .arg(QLatin1String(drag.what), listed(dragged.configured))));
                QVERIFY2(!dragged.asked.isEmpty() && dragged.asked.last() == outer && dragged.answered,
                    fail(QStringLiteral("%1: the window asked for %2")
                             .arg(QLatin1String(drag.what), listed(dragged.asked))));
                const std::optional<QPoint> after = insideAt();
                QVERIFY2(after == inside,
                    fail(QStringLiteral("%1: the window's inside stands at %2,%3, not at %4,%5")
                             .arg(QLatin1String(drag.what))
                             .arg(after ? after->x() : -1)
                             .arg(after ? after->y() : -1)
                             .arg(inside->x())
                             .arg(inside->y())));
            }
        }
        QCOMPARE(game.state(), QProcess::Running);
        return;
    }

    // The slowest text, so that the steps over a rising text are done before it ends.
    startGame(session, game, folder->path(), {}, QString::number(scale), slowestTextChoice(*folder));
    const QList<qulonglong> windows = windowsOf(session, game, 1);
    QVERIFY2(windows.size() == 1, fail(QStringLiteral("no window")));
    const qulonglong id = windows.first();
    // In the server's pixels; at 2 the frame's width rounds to whole pixels of the window's.
    const QSize device = outer * scale;
    auto nearLayout = [&](QSize s) {
        return std::abs(s.width() - device.width()) <= 2 * scale && std::abs(s.height() - device.height()) <= 2 * scale;
    };
    // The layout's size once the window has its frame (KWin neither offers nor answers a
    // request for it ahead: the window learns it once framed).
    const QSize first = framedSize(session, id, nearLayout);
    QVERIFY2(nearLayout(first),
        fail(QStringLiteral("framed, the window is %1 × %2, not %3 × %4")
                 .arg(first.width())
                 .arg(first.height())
                 .arg(device.width())
                 .arg(device.height())));
    QVERIFY(waitFor(
        session, id, [](const QImage& s, const Places& at) { return showsOpening(s, at); }, 10'000));
    QString unread;
    const QRect normal = readClient(session, id, unread);
    QVERIFY2(normal.isValid(), qPrintable(unread));
    const QMargins frame = session.frameExtents(id);
    const QRect outside = normal.marginsAdded(frame);
    // In the middle of the screen, frame included.
    QVERIFY2(std::abs(outside.center().x() - screen.width() / 2) <= 2 * scale
            && std::abs(outside.center().y() - screen.height() / 2) <= 2 * scale,
        fail(QStringLiteral("the window stands at %1,%2, not in the middle").arg(outside.x()).arg(outside.y())));

    // The window back where and as it stood, within a pixel of the window's.
    auto backInPlace = [&](const QString& what) {
        QElapsedTimer waited;
        waited.start();
        QRect now;
        do {
            now = session.clientRect(id);
            if ((now.topLeft() - normal.topLeft()).manhattanLength() <= scale && now.size() == normal.size())
                return QString();
            QThread::msleep(100);
        } while (waited.elapsed() < 8000);
        return QStringLiteral("%1: the window is %2 × %3 at %4,%5, not %6 × %7 at %8,%9\n%10")
            .arg(what)
            .arg(now.width())
            .arg(now.height())
            .arg(now.x())
            .arg(now.y())
            .arg(normal.width())
            .arg(normal.height())
            .arg(normal.x())
            .arg(normal.y())
            .arg(whatBecameOf(game, errors));
    };

    // The rows holding text, read from the window's own pixels with the window in place; how
    // many of the opening's lines have risen into them; waiting up to `timeoutMs` for `lines`.
    auto rows = [&] {
        const QImage shot = session.grab(id);
        return textRows(shot, Places{shot.rect()});
    };
    auto risen = [&] { return int(rows().count(u'#')); };

    const QStringList maximized{QStringLiteral("MAXIMIZED_VERT"), QStringLiteral("MAXIMIZED_HORZ")};
    auto inState = [&](const QString& state, bool on) {
        QElapsedTimer waited;
        waited.start();
        do {
            if (session.states(id).contains(state) == on)
                return true;
            QThread::msleep(50);
        } while (waited.elapsed() < 5000);
        return false;
    };
    auto f11 = [&] {
        session.tool(
            QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(id)});
        session.key(QStringLiteral("F11"));
    };
    // F11 and back, then maximized, F11, F11 and restored; empty when the window came back
    // where it stood each time, else what went wrong.
    auto statesAndBack = [&](const QString& when) {
        auto fullScreen = [&](bool on) {
            f11();
            return inState(QStringLiteral("FULLSCREEN"), on) ? QString()
                : on ? QStringLiteral("F11 did not make the window full screen (%1)").arg(when)
                     : QStringLiteral("F11 again did not end full screen (%1)").arg(when);
        };
        QString wrong = fullScreen(true);
        if (wrong.isEmpty())
            wrong = fullScreen(false);
        if (wrong.isEmpty())
            wrong = backInPlace(QStringLiteral("F11 and F11 (%1)").arg(when));
        if (wrong.isEmpty()
            && (!session.setState(id, true, maximized).isEmpty() || !inState(QStringLiteral("MAXIMIZED_VERT"), true)))
            wrong = QStringLiteral("not maximized (%1)").arg(when);
        if (wrong.isEmpty())
            wrong = fullScreen(true);
        if (wrong.isEmpty())
            wrong = fullScreen(false);
        if (wrong.isEmpty() && !inState(QStringLiteral("MAXIMIZED_VERT"), true))
            wrong = QStringLiteral("out of full screen, the window is not maximized (%1)").arg(when);
        if (wrong.isEmpty()) {
            session.setState(id, false, maximized);
            wrong = backInPlace(QStringLiteral("maximized, F11, F11 and restored (%1)").arg(when));
        }
        return wrong;
    };

    // Maximized and back, then the states while the text rises: still rising after them.
    QVERIFY(session.setState(id, true, maximized).isEmpty());
    QVERIFY2(inState(QStringLiteral("MAXIMIZED_VERT"), true), "not maximized");
    session.setState(id, false, maximized);
    QString back = backInPlace(QStringLiteral("maximized and restored"));
    QVERIFY2(back.isEmpty(), qPrintable(back));
    back = statesAndBack(QStringLiteral("text rising"));
    QVERIFY2(back.isEmpty(), qPrintable(back));
    const int rising = risen();
    QVERIFY2(rising < OpeningLines,
        fail(QStringLiteral("the text had ended before the steps over a rising text were done")));

    // The resize areas of mutter and of KWin's own title-bar-only frame lie a few pixels
    // outside the visible frame.
    const QPoint corner = outside.bottomRight() + QPoint(4, 4);
    const QPoint right(outside.right() + 4, outside.center().y());
    const struct {
        const char* what;
        QPoint from, by;
    } drags[] = {{"the corner outwards", corner, {120, 90}}, {"the corner inwards", corner, {-150, -100}},
        {"the right border outwards", right, {140, 0}}, {"the right border inwards", right, {-140, 0}}};
    // Held: the corner follows the pointer, and the window's top-left stays where it stood.
    QStringList held{QStringLiteral("mousemove"), QString::number(corner.x()), QString::number(corner.y()),
        QStringLiteral("sleep"), QStringLiteral("0.05"), QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int i = 1; i <= 10; ++i)
        held << QStringLiteral("mousemove") << QString::number(corner.x() + 12 * i)
             << QString::number(corner.y() + 9 * i) << QStringLiteral("sleep") << QStringLiteral("0.03");
    session.tool(QStringLiteral("xdotool"), held);
    QThread::msleep(500);
    const QRect during = session.clientRect(id);
    session.tool(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
    const QPoint reached = corner + QPoint(120, 90);
    QVERIFY2(during.topLeft() == normal.topLeft()
            && std::abs(during.marginsAdded(frame).right() + 4 - reached.x()) <= 4 * scale,
        fail(QStringLiteral("held at %1,%2, the window is %3 × %4 at %5,%6")
                 .arg(reached.x())
                 .arg(reached.y())
                 .arg(during.width())
                 .arg(during.height())
                 .arg(during.x())
                 .arg(during.y())));
    const QString released = backInPlace(QStringLiteral("the held corner released"));
    QVERIFY2(released.isEmpty(), qPrintable(released));
    // Each drag took (the manager resized the window on its way), and left the window in place.
    SizeWatch watch(session, id);
    for (const auto& drag : drags) {
        watch.sizes();
        session.drag(drag.from, drag.from + drag.by, 10, 30);
        const QString moved = backInPlace(QLatin1String(drag.what));
        QVERIFY2(moved.isEmpty(), qPrintable(moved));
        const QList<QSize> seen = watch.sizes();
        QVERIFY2(std::any_of(seen.begin(), seen.end(), [&](QSize s) { return s != normal.size(); }),
            fail(QStringLiteral("%1: the window manager never resized the window").arg(QLatin1String(drag.what))));
    }

    // The rest of the opening brought, then the states once more over the text that has ended,
    // which stays so.
    session.tool(
        QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(id)});
    const QString ended = riseToTheEnd(session, risen);
    QVERIFY2(ended.isEmpty(), fail(ended));
    back = statesAndBack(QStringLiteral("text ended"));
    QVERIFY2(back.isEmpty(), qPrintable(back));
    // (Drawn again a moment after the window came back.)
    QElapsedTimer drawn;
    drawn.start();
    QString shown;
    bool opening = false;
    do {
        const QImage last = session.grab(id);
        shown = textRows(last, Places{last.rect()});
        opening = showsOpening(last, Places{last.rect()});
    } while (!(opening && shown.count(u'#') == OpeningLines) && drawn.elapsed() < 3000);
    QVERIFY2(opening && shown.count(u'#') == OpeningLines,
        fail(QStringLiteral("the opening's text did not stay ended: its rows are %1").arg(shown)));
    QCOMPARE(game.state(), QProcess::Running);
}

int main(int argc, char** argv)
{
    // The server comes first: the application connects to its display.
    XSession session;
    const QString error = session.start();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "test_e2e: %s\n", qPrintable(error));
        return 1;
    }
    qputenv("DISPLAY", session.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    EndToEndTest test(session);
    return QTest::qExec(&test, argc, argv);
}

#include "test_e2e.moc"
