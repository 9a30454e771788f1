/*
 * Turns the program's arguments into a CommandLine: either an exit status with its message (help,
 * version or a usage error) or the settings for a run. The arguments are kept twice, as text for
 * Qt's parser and as raw bytes for the folder, and the two lists match index by index. Checks run
 * in a fixed order, and the first that fails decides the message.
 */
#include "commandline.h"

#include "base/GameDir.h"
#include "base/Terminal.h"
#include "scenario.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace olvenna {

namespace {

QString usage()
{
    return QCoreApplication::translate(
        "CommandLine", "usage: olvenna [--volume N] [--mute] [--watch] [--scene NAME] [FOLDER]\n");
}

// Qt's own reasons for a wrong command line, translated with the program's.
[[maybe_unused]] const char* const ParserErrors[] = {
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unknown option '%1'."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unknown options: %1."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Missing value after '%1'."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unexpected value after '%1'."),
};

// The first line repeats the one in usage(), and the ranges and scene names repeat what
// parseCommandLine() checks, so they change together. Translations are looked up by this whole
// text: after an edit to it, the old translation is no longer found.
QString helpText()
{
    return QCoreApplication::translate("CommandLine",
        "usage: olvenna [--volume N] [--mute] [--watch] [--scene NAME] [FOLDER]\n"
        "\n"
        "Plays the game folder FOLDER (\"txt\", \"img\" and \"bgm.wav\"); without it, the folder\n"
        "that holds the program. The folder is only read. Its format: man 5 olvenna-folder.\n"
        "\n"
        "  --volume N    the music's level for this run, 0 (silent) to 100 (the file's)\n"
        "  --mute        start with the music muted (M brings it back)\n"
        "  --scene NAME  start at scene NAME, as a run that reached it in play: opn, 0 to 5,\n"
        "                0_ to 5_, badend or end; both gauges are full\n"
        "  --watch       for authors: when the text or picture of the scene on screen, or\n"
        "                bgm.wav, changes on disk, the scene loads again\n"
        "  -h, --help    show this help and exit\n"
        "  --version     show the version and exit\n"
        "\n"
        "Keys: Space or Enter shows the next line, and once the last line shows it advances;\n"
        "N advances at any time, S opens the text speed; in a battle 1, 2 and 3 are the three\n"
        "actions in their order on screen, and the arrow keys with Enter choose among them;\n"
        "Tab and Shift+Tab move among the buttons, Escape leaves them; F11 is full screen.\n"
        "M turns the music off and on, - and + (or 9 and 0) make it softer and louder;\n"
        "Page Up and Page Down (or the wheel) look back at the scene's earlier lines.\n"
        "The text speed and the volume are kept for the next start in\n"
        "~/.config/olvenna/olvenna.ini.\n"
        "\n"
        "Exit status: 0 when the window is closed, 1 after a fatal error in the game folder,\n"
        "2 when the command line is wrong.\n");
}

// The options the parser did not know, as they were written, dashes and all, up to any "=";
// empty if none is found.
QString unknownOptions(const QStringList& arguments, const QStringList& names)
{
    // For "--foo=3 -x" with the unknown names foo and x, the result names "--foo, -x". An option
    // written twice is listed once.
    QStringList written;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // What follows a bare "--" is positional, even with a leading dash.
        if (argument == QLatin1String("--"))
            break;
        if (!argument.startsWith(u'-') || argument.size() < 2)
            continue;
        // Without an "=" indexOf() gives -1, and left() with a negative length returns the whole
        // argument.
        const QString option = argument.left(argument.indexOf(u'='));
        const QString name = option.mid(option.startsWith(QLatin1String("--")) ? 2 : 1);
        if (names.contains(name) && !written.contains(echoedArgument(option)))
            written << echoedArgument(option);
    }
    if (written.isEmpty())
        return QString();
    if (written.size() == 1)
        return QCoreApplication::translate("QCommandLineParser", "Unknown option '%1'.").arg(written.first());
    return QCoreApplication::translate("QCommandLineParser", "Unknown options: %1.")
        .arg(written.join(QStringLiteral(", ")));
}

CommandLine usageError(const QString& reason)
{
    CommandLine result;
    result.exitStatus = 2;
    result.message = QStringLiteral("olvenna: ") + reason + u'\n' + usage();
    return result;
}

QByteArray currentFolder()
{
    // Read as bytes: the current folder's name need not decode either.
    QByteArray buffer(4096, '\0');
    // The buffer doubles while the path does not fit. At 1 MiB it doubles a last time, and if 2
    // MiB are still too short the answer is empty, as for any other error; callers take empty as
    // failure.
    while (::getcwd(buffer.data(), size_t(buffer.size())) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1 << 20))
            return QByteArray();
        buffer.resize(buffer.size() * 2);
    }
    // Built from the C string, so the result ends at the path's NUL and not at the buffer's size.
    return QByteArray(buffer.constData());
}

} // namespace

CommandLine parseCommandLine(const QList<QByteArray>& arguments)
{
    // Decoded as the application would decode them. A name that does not decode becomes a
    // string that no longer names the file, so the folder's bytes are taken from argv below.
    QStringList decoded;
    for (const QByteArray& argument : arguments)
        decoded << fromTerminal(argument);
    if (decoded.isEmpty())
        decoded << QStringLiteral("olvenna");

    QCommandLineParser parser;
    // With this mode "-mute" means "--mute"; Qt's default would take it as the short options m, u,
    // t and e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version(QStringLiteral("version"), QString());
    const QCommandLineOption scene(QStringLiteral("scene"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption watch(QStringLiteral("watch"), QString());
    const QCommandLineOption volume(QStringLiteral("volume"), QString(), QStringLiteral("N"));
    const QCommandLineOption mute(QStringLiteral("mute"), QString());
    parser.addOption(volume);
    parser.addOption(mute);
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(scene);
    parser.addOption(watch);
    // parse() only reports a failure, where process() would print and end the program itself. An
    // unknown option fails here, so "--help --foo" is a usage error and shows no help.
    if (!parser.parse(decoded)) {
        // Qt names an unknown option without its dashes, which the player did write.
        const QStringList unknown = parser.unknownOptionNames();
        // Other failures, such as a missing value, have no unknown names and keep Qt's own text,
        // which also stands in when the search finds nothing.
        const QString reason = unknown.isEmpty() ? parser.errorText() : unknownOptions(decoded, unknown);
        return usageError(reason.isEmpty() ? parser.errorText() : reason);
    }

    CommandLine result;
    // Tested before the values are checked: "--help --volume 500" shows the help and exits with 0.
    if (parser.isSet(help)) {
        result.exitStatus = 0;
        result.message = helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.exitStatus = 0;
        result.message = QStringLiteral("olvenna " OLVENNA_VERSION "\n");
        return result;
    }
    result.watch = parser.isSet(watch);
    result.mute = parser.isSet(mute);
    if (parser.isSet(volume)) {
        // value() would quietly take the last of several; the whole list lets a repeated option be
        // refused. The same holds for the scene below.
        const QStringList values = parser.values(volume);
        if (values.size() > 1)
            return usageError(QCoreApplication::translate("CommandLine", "one --volume at a time"));
        bool ok = false;
        const int level = values.first().toInt(&ok);
        // Both ends are allowed: 0 and 100 pass, while "101", "-1" and "50%" are refused.
        if (!ok || level < 0 || level > 100)
            return usageError(
                QCoreApplication::translate("CommandLine", "--volume takes a whole number from 0 to 100, not \"%1\"")
                    .arg(echoedArgument(values.first())));
        result.volume = level;
    }
    if (parser.isSet(scene)) {
        const QStringList values = parser.values(scene);
        if (values.size() > 1)
            return usageError(QCoreApplication::translate("CommandLine", "one --scene at a time"));
        result.scene = values.first();
        // The match is exact, letter case included, so "OPN" is refused where "opn" passes.
        if (!sceneNames().contains(result.scene))
            return usageError(QCoreApplication::translate("CommandLine", "no scene is named \"%1\": the scenes are %2")
                                  .arg(echoedArgument(result.scene), sceneNames().join(QStringLiteral(", "))));
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return usageError(QCoreApplication::translate("CommandLine", "one folder at a time: \"%1\" is one too many")
                              .arg(echoedArgument(positional.at(1))));
    // The folder keeps its default value here, which is how a run without a folder argument is
    // told apart.
    if (positional.isEmpty())
        return result;

    // The first argument that decodes to the folder's string holds its bytes. Any other
    // argument that decodes alike is an option or the scene's name, both of which parsed only
    // because they are plain ASCII, which decodes without loss: its bytes are the same.
    QByteArray folder;
    // In "olvenna --scene 3 3" the folder is the last argument, but the search stops at the
    // scene's "3", whose bytes are the same.
    for (qsizetype i = 1; i < decoded.size(); ++i)
        if (decoded[i] == positional.first()) {
            folder = arguments[i];
            break;
        }
    // Reached by an argument of "", which counts as a positional one.
    if (folder.isEmpty())
        return usageError(QCoreApplication::translate("CommandLine", "the folder's name is empty"));
    // For messages only: decoding may lose bytes, so the file calls below use the raw name.
    const QString shown = echoedArgument(fromTerminal(folder));
    struct stat status {};
    // stat() follows links, so a link to a folder is accepted as a folder.
    if (::stat(folder.constData(), &status) != 0)
        return usageError(QStringLiteral("%1: %2").arg(shown, systemReason(errno)));
    if (!S_ISDIR(status.st_mode))
        return usageError(QCoreApplication::translate("CommandLine", "%1: not a folder").arg(shown));
    if (!folder.startsWith('/')) {
        const QByteArray current = currentFolder();
        if (current.isEmpty())
            return usageError(QCoreApplication::translate("CommandLine", "%1: the current folder cannot be read: %2")
                                  .arg(shown, systemReason(errno)));
        // Made absolute so that the path still holds if the current folder changes later. From
        // "/srv" the name "game" becomes "/srv/game"; from "/" it becomes "/game", without a
        // doubled slash.
        folder = current + (current.endsWith('/') ? "" : "/") + folder;
    }
    result.folder = folder;
    return result;
}

CommandLine parseCommandLine(int argc, const char* const* argv)
{
    // The bytes are copied undecoded, which keeps a folder name that is not valid text usable.
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return parseCommandLine(arguments);
}

} // namespace olvenna
