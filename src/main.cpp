#include "battle/Random.h"
#include "music/API定義用.h"
#include "screen/Fom.h"
#include "screen/display.h"
#include "screen/fonts.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv)
{
    // Without a display Qt aborts; the player gets one line and a failure status instead.
    if (const QString problem = displayProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "olvenna: %s\n", qPrintable(problem));
        return 1;
    }
    if (const QString missing = missingJapaneseFont(); !missing.isEmpty())
        std::fprintf(stderr, "olvenna: warning: %s\n", qPrintable(missing));
    QApplication app(argc, argv);
    app.setFont(defaultFont());

    ClockRandom random;
    const auto audio = API定義用::openMixerDevice();

    Seams seams;
    seams.programDir = QCoreApplication::applicationDirPath(); // symbolic links resolved
    seams.random = &random;
    // The screen the window stands on, each time the layout asks.
    seams.screen = [](const QWidget& window) {
        const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
        return Screen{screen->geometry().width(), screen->availableGeometry()};
    };
    seams.audio = audio.get();
    seams.fatal = [](const QString& message) {
        std::fprintf(stderr, "olvenna: %s\n", qPrintable(message));
        QMessageBox::critical(nullptr, QStringLiteral("Olvenna"), message);
        // Queued, so that it also ends a program whose event loop has not started yet.
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    };

    Fom fom(std::move(seams));
    fom.start();
    return app.exec();
}
