#pragma once
// The command line, read before the application exists, so that --help and --version need no
// display and a wrong command line opens no window.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace olvenna {

struct CommandLine {
    // The game folder's path exactly as the file system spells it, made absolute; empty when
    // none was given, which plays the program's own folder.
    QByteArray folder;
    // The scene the run starts at; empty for the opening.
    QString scene;
    // For authors: the scene on screen loads again when its files change on disk.
    bool watch = false;
    // The music's level for this run, 0 to 100, and whether it starts muted; unset, the kept
    // choices stand.
    std::optional<int> volume;
    bool mute = false;
    // Set when the program ends at once with this status after printing `message`: to
    // standard output for 0, to standard error otherwise.
    std::optional<int> exitStatus;
    QString message;
};

// Reads the arguments as given to main(), the program's own name first.
CommandLine parseCommandLine(const QList<QByteArray>& arguments);
CommandLine parseCommandLine(int argc, const char* const* argv);

} // namespace olvenna
