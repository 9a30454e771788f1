#include "base/Failure.h"
#include "base/GameDir.h"
#include "base/Terminal.h"
#include "game/commandline.h"
#include "game/language.h"
#include "game/Settings.h"
#include "music/MixerDevice.h"
#include "screen/Fom.h"
#include "screen/RealSeams.h"
#include "screen/SceneWatcher.h"
#include "screen/display.h"
#include "screen/fonts.h"

#include <QApplication>
#include <cstdio>
#include <future>
#include <optional>

using namespace olvenna;

int main(int argc, char** argv)
{
    keepTerminalEncoding();
    // Before any thread: it sets the environment.
    nameSoundStream();
    CommandLine command;
    {
        // What comes before the window (the command line, a missing display) is told
        // in the player's language too, through a bare application that needs no display.
        int coreArgc = 1;
        QCoreApplication core(coreArgc, argv);
        installTranslation();
        command = parseCommandLine(argc, argv);
        if (command.exitStatus) {
            std::FILE* stream = *command.exitStatus == 0 ? stdout : stderr;
            // Help that could not be written (a full disk, a closed pipe) is no success.
            if (!writeToTerminal(stream, command.message))
                return *command.exitStatus == 0 ? 1 : *command.exitStatus;
            return *command.exitStatus;
        }

        // Without a display Qt aborts; the player gets one line and a failure status instead.
        if (const QString problem = displayProblem(); !problem.isEmpty()) {
            writeToTerminal(stderr, QStringLiteral("olvenna: ") + problem + u'\n');
            return 1;
        }
    }
    // The font configuration is read while Qt connects to the display, not before: the first
    // frame waits for both.
    std::future<JapaneseFont> japaneseFont = std::async(std::launch::async, findJapaneseFont);

    // The command line is read: none of it is Qt's (a folder named like one of its options
    // must stay a folder).
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    installTranslation();
    if (const QString missing = missingJapaneseFont(japaneseFont.get()); !missing.isEmpty())
        writeToTerminal(stderr, QCoreApplication::translate("Start", "olvenna: warning: %1").arg(missing) + u'\n');
    app.setFont(defaultFont());

    GameDir folder;
    try {
        folder = GameDir::open(command.folder.isEmpty() ? programFolder() : command.folder);
    } catch (const Failure& failure) {
        RealSeams::report(failure.message());
        return 1;
    }

    // The player's choices of the last run; the command line's level is this run's.
    Settings settings;
    Choices choices = settings.read();
    if (command.volume)
        choices.volume = *command.volume;
    if (command.mute)
        choices.muted = true;
    RealSeams real(folder, command.scene);
    Seams seams = real.seams();
    seams.run.choices = choices;
    seams.run.store = &settings;
    Fom fom(std::move(seams));
    // For authors: the scene on screen follows its files, and a file that breaks is reported
    // in the window while the game goes on. Made before the first scene loads, so that what it
    // loads is what the watcher compares with.
    std::optional<SceneWatcher> watcher;
    if (command.watch) {
        fom.run().keepGoingOnFailure();
        watcher.emplace(folder, fom.run(), [](const QString& problem) {
            writeToTerminal(stderr, QCoreApplication::translate("Start", "olvenna: warning: %1").arg(problem) + u'\n');
        });
    }
    fom.start();
    return app.exec();
}
