#include "battle/Random.h"
#include "game/Failure.h"
#include "game/GameDir.h"
#include "music/API定義用.h"
#include "screen/Fom.h"
#include "screen/fonts.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setFont(defaultFont());

    const auto report = [](const QString& message) {
        std::fprintf(stderr, "olvenna: %s\n", qPrintable(message));
        QMessageBox::critical(nullptr, QStringLiteral("Olvenna"), message);
    };
    GameDir folder;
    try {
        folder = GameDir::open(programFolder());
    } catch (const Failure& failure) {
        report(failure.message());
        return 1;
    }

    ClockRandom random;
    const auto audio = API定義用::openMixerDevice(folder.fd());
    const QScreen* screen = QGuiApplication::primaryScreen();

    Seams seams;
    seams.programDir = &folder;
    seams.random = &random;
    seams.screen = Screen{screen->geometry().width(), screen->availableGeometry()};
    seams.audio = audio.get();
    seams.fatal = [report](const QString& message) {
        report(message);
        // Queued, so that it also ends a program whose event loop has not started yet.
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    };

    Fom fom(std::move(seams));
    fom.start();
    return app.exec();
}
