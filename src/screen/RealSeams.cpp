#include "RealSeams.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>
#include <cstdio>

namespace olvenna {

RealSeams::RealSeams(const GameDir& folder, QString startScene)
    : random(clockSeed())
    , audio(API定義用::openMixerDevice(folder.fd()))
    , folder_(folder)
    , startScene_(std::move(startScene))
{
}

void RealSeams::report(const QString& message)
{
    std::fprintf(stderr, "olvenna: %s\n", qPrintable(message));
    QMessageBox::critical(nullptr, QCoreApplication::translate("Report", "Olvenna"), message);
}

Seams RealSeams::seams()
{
    return Seams{
        RunSeams{folder_, random, *audio, startScene_},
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
