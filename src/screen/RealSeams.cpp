#include "RealSeams.h"

#include "base/Terminal.h"
#include "fonts.h"
#include "layout.h"
#include "music/MixerDevice.h"
#include "wayland.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace olvenna {

RealSeams::RealSeams(const GameDir& folder, QString startScene)
    : random(clockSeed())
    , audio(openMixerDevice(folder.fd()))
    , folder_(folder)
    , startScene_(std::move(startScene))
{
}

namespace {

// The share of Qt's logical pixels that a window's unit covers on `screen`: below 1 where the
// compositor's output has more logical pixels in Qt's record than the mode at its scale gives
// (mutter's physical layout). Asked of the compositor once for each geometry and scale factor
// the screen has.
double windowUnitsPerPixel(const QScreen& screen)
{
    static QRect askedFor;
    static qreal askedAt = 0;
    static double share = 1;
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return 1;
    if (screen.geometry() == askedFor && screen.devicePixelRatio() == askedAt)
        return share;
    askedFor = screen.geometry();
    askedAt = screen.devicePixelRatio();
    share = 1;
    for (const WaylandOutput& output : waylandOutputs()) {
        if (output.place != askedFor.topLeft() || output.mode.isEmpty())
            continue;
        const double seen = double(output.mode.width()) / output.scale;
        if (seen < askedFor.width() - 1)
            share = seen / askedFor.width();
        break;
    }
    return share;
}

Screen screenOf(const QWidget* window)
{
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return Screen{};
    const QRect geometry = screen->geometry();
    const QRect available = screen->availableGeometry();
    const double share = windowUnitsPerPixel(*screen);
    if (share == 1)
        return Screen{geometry.width(), available};
    auto scaled = [share](int pixels) { return int(std::lround(pixels * share)); };
    return Screen{scaled(geometry.width()),
        QRect(scaled(available.x()), scaled(available.y()), scaled(available.width()), scaled(available.height()))};
}

// The game's window, where one is shown: the report's size follows the screen it stands on.
const QWidget* gameWindow()
{
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowType() == Qt::Window)
            return widget;
    return nullptr;
}

// The style's critical icon is a small fixed picture: drawn instead at the size asked, in the
// screen's own pixels, a white cross on a red disc.
QPixmap criticalIcon(int side, qreal ratio)
{
    QPixmap icon(QSize(side, side) * ratio);
    icon.setDevicePixelRatio(ratio);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(204, 0, 0));
    painter.drawEllipse(QRectF(0.5, 0.5, side - 1.0, side - 1.0));
    QPen cross(Qt::white, side / 8.0, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(cross);
    const double in = side * 0.3, out = side * 0.7;
    painter.drawLine(QPointF(in, in), QPointF(out, out));
    painter.drawLine(QPointF(out, in), QPointF(in, out));
    return icon;
}

} // namespace

std::unique_ptr<QDialog> RealSeams::reportBox(const QString& message, const Screen& screen)
{
    // A box of its own rather than a QMessageBox, which keeps its text within 500 pixels
    // whatever its size: at four times the text, the report would be a narrow column.
    const double scale = screen.width > 0 ? std::max(1.0, textScale(layoutUnit(screen))) : 1.0;
    auto scaled = [scale](int pixels) { return int(std::lround(pixels * scale)); };
    auto box = std::make_unique<QDialog>();
    box->setWindowTitle(QCoreApplication::translate("Report", "Olvenna"));
    box->setFont(reportFont(scale));

    auto* icon = new QLabel(box.get());
    icon->setPixmap(criticalIcon(scaled(box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box.get())),
        box->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignTop);
    auto* text = new QLabel(message, box.get());
    text->setObjectName(QStringLiteral("text"));
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setWordWrap(true);
    // As wide as the text, up to 500 pixels at the 1024-pixel size (a message box's own width),
    // and never wider than most of the screen; longer text wraps.
    const int widest
        = std::min(scaled(500), screen.available.isValid() ? screen.available.width() * 9 / 10 : scaled(500));
    text->setMinimumWidth(std::min(widest, QFontMetrics(box->font()).horizontalAdvance(message) + 1));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, box.get());
    QObject::connect(buttons, &QDialogButtonBox::accepted, box.get(), &QDialog::accept);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setIcon(QIcon()); // the style's is drawn at its own small size
    ok->setMinimumWidth(scaled(80));

    auto* row = new QHBoxLayout;
    row->setSpacing(scaled(12));
    row->addWidget(icon);
    row->addWidget(text, 1);
    auto* column = new QVBoxLayout(box.get());
    column->setContentsMargins(scaled(12), scaled(12), scaled(12), scaled(12));
    column->setSpacing(scaled(12));
    column->addLayout(row);
    column->addWidget(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);

    // Ctrl+C copies the report, title and text, to paste where it helps.
    QDialog* shown = box.get();
    auto* copy = new QShortcut(QKeySequence::Copy, shown);
    QObject::connect(copy, &QShortcut::activated, shown,
        [shown, message] { QGuiApplication::clipboard()->setText(shown->windowTitle() + u'\n' + message + u'\n'); });
    return box;
}

void RealSeams::report(const QString& message)
{
    writeToTerminal(stderr, QStringLiteral("olvenna: ") + message + u'\n');
    reportBox(message, screenOf(gameWindow()))->exec();
}

void RealSeams::AfterPaint::post(std::function<void()> job)
{
    // Queued behind the update the load asked for, which paints the scene.
    QMetaObject::invokeMethod(
        &queue_, [this, job = std::move(job)]() mutable { thread_.post(std::move(job)); }, Qt::QueuedConnection);
}

Seams RealSeams::seams()
{
    return Seams{
        RunSeams{folder_, random, *audio, startScene_, {}, &ahead},
        // The screen the window stands on, each time the layout asks.
        [](const QWidget& window) { return screenOf(&window); },
        [](const QString& message) {
            report(message);
            // Queued, so that it also ends a program whose event loop has not started yet.
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
        },
    };
}

} // namespace olvenna
