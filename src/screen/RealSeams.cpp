#include "RealSeams.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>

RealSeams::RealSeams(QString programDir)
    : random(clockSeed()), audio(API定義用::openMixerDevice()), programDir_(std::move(programDir))
{
}

Seams RealSeams::seams()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return Seams{
        RunSeams{programDir_, random, *audio},
        Screen{screen->geometry().width(), screen->availableGeometry()},
        [](const QString& message) {
            std::fprintf(stderr, "olvenna: %s\n", qPrintable(message));
            QMessageBox::critical(nullptr, QStringLiteral("Olvenna"), message);
            // Queued, so that it also ends a program whose event loop has not started yet.
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
        },
    };
}
