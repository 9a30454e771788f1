#include "RealSeams.h"

#include "base/Terminal.h"
#include "music/MixerDevice.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QWidget>
#include <cstdio>

namespace olvenna {

RealSeams::RealSeams(const GameDir& folder, QString startScene)
    : random(clockSeed())
    , audio(openMixerDevice(folder.fd()))
    , folder_(folder)
    , startScene_(std::move(startScene))
{
}

void RealSeams::report(const QString& message)
{
    writeToTerminal(stderr, QStringLiteral("olvenna: ") + message + u'\n');
    QMessageBox box(QMessageBox::Critical, QCoreApplication::translate("Report", "Olvenna"), message, QMessageBox::Ok);
    // Ctrl+C copies the report, title and text, to paste where it helps (Qt does this on
    // Windows only).
    const QShortcut copy(QKeySequence::Copy, &box,
        [&box] { QGuiApplication::clipboard()->setText(box.windowTitle() + u'\n' + box.text() + u'\n'); });
    box.exec();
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
        [](const QWidget& window) {
            const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
            return Screen{screen->geometry().width(), screen->availableGeometry()};
        },
        [](const QString& message) {
            report(message);
            // Queued, so that it also ends a program whose event loop has not started yet.
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
        },
    };
}

} // namespace olvenna
