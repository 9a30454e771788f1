// olvenna-check [-q] [FOLDER]: says what the game will do with a game folder, one finding a line.
#include "Checker.h"
#include "Finding.h"
#include "Report.h"

#include "base/Failure.h"
#include "base/GameDir.h"
#include "base/Terminal.h"
#include "game/language.h"

#include <QGuiApplication>
#include <cstdio>

using namespace olvenna;

namespace {

// QT_TRANSLATE_NOOP only marks the text for extraction and leaves a plain pointer, because no
// translation is installed yet when this constant is initialised. The lookup happens later, in
// translated().
const char* const usage = QT_TRANSLATE_NOOP("Check", "usage: olvenna-check [-q] [FOLDER]\n");

// The English text is itself the lookup key, so a reworded line shows untranslated until the
// translations are updated to match.
const char* const help = QT_TRANSLATE_NOOP("Check",
    "usage: olvenna-check [-q] [FOLDER]\n"
    "\n"
    "Checks a game folder (\"txt\", \"img\" and \"bgm.wav\") the way the game reads it, and\n"
    "prints one line a finding, as PATH:LINE:COLUMN: SEVERITY: MESSAGE, then a summary.\n"
    "FOLDER is by default the folder that holds this program. The folder is only read.\n"
    "\n"
    "  error    the game stops with a fatal error (a missing or unreadable file, a pipe or\n"
    "           device in place of one, a picture that does not decode, a line over 1 MiB,\n"
    "           a correct-action number outside 0 to 255); a missing file is told with the\n"
    "           files beside it that look meant for it, and the command that puts each in place\n"
    "  warning  the game plays on, but not as meant (a scene that shows less than its file\n"
    "           holds, invalid code page 932 bytes, lone LF line ends, lines wider than a\n"
    "           text row, a battle's first line that is not 0, 1 or 2, distorted pictures,\n"
    "           a bgm.wav that the game plays silent)\n"
    "  note     worth knowing (names in another letter case, what each battle's first line\n"
    "           gives, text after the end marker, picture sizes, the music's format, the files\n"
    "           the game never reads)\n"
    "\n"
    "  -q, --quiet  print only the errors and warnings\n"
    "  -h, --help   show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "The folder's format, and how to convert a text saved on Linux: man 5 olvenna-folder.\n"
    "\n"
    "Exit status: 0 when the game plays the folder without a fatal error, 1 when it stops\n"
    "with one, 2 when the folder could not be checked or the command line is wrong.\n");

// The context must stay "Check", as in the macros above. When no translation is found, the source
// text comes back unchanged.
QString translated(const char* text) { return QCoreApplication::translate("Check", text); }

} // namespace

// Arguments are handled strictly left to right, and the first one that settles the run ends it:
// "--help --bad" prints the help and returns 0, while "--bad --help" returns 2.
int main(int argc, char** argv)
{
    keepTerminalEncoding();
    // Fonts are all it needs of a screen; without a display it measures them offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor reads QT_QPA_PLATFORM, so the variable has to be set before this line. It
    // also takes the options Qt knows, such as -platform, out of argc and argv, so the loop below
    // sees only what is left.
    QGuiApplication app(argc, argv);
    // Comes before the loop because the help and the error messages there are already translated.
    installTranslation();

    // The folder's path is kept as the bytes it was given in, never decoded.
    QByteArray folder;
    // Cleared by "--", after which every argument counts as a folder: "-- -q" checks a folder
    // named "-q".
    bool options = true;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (options && (argument == "--help" || argument == "-h")) {
            writeToTerminal(stdout, translated(help));
            return 0;
        }
        if (options && argument == "--version") {
            // A failed write turns into status 1 here, whereas the help returns 0 regardless.
            return writeToTerminal(stdout, QStringLiteral("olvenna-check " OLVENNA_VERSION "\n")) ? 0 : 1;
        }
        if (options && (argument == "--quiet" || argument == "-q")) {
            quiet = true;
        } else if (options && argument == "--") {
            options = false;
        } else if (options && argument.startsWith('-') && argument.size() > 1) {
            // A lone "-" is too short to get here and is taken as a folder name. The argument is
            // decoded only for display in this message.
            writeToTerminal(stderr,
                QCoreApplication::translate("Check", "olvenna-check: unknown option \"%1\"")
                        .arg(echoedArgument(fromTerminal(argument)))
                    + u'\n' + translated(usage));
            return 2;
        } else if (!folder.isEmpty()) {
            writeToTerminal(stderr,
                QCoreApplication::translate("Check", "olvenna-check: one folder at a time") + u'\n'
                    + translated(usage));
            return 2;
        } else {
            folder = argument;
        }
    }
    // Also true when the only folder given was an empty string, which then means the default
    // folder too.
    if (folder.isEmpty()) {
        try {
            folder = programFolder();
        } catch (const Failure& failure) {
            writeToTerminal(stderr, QStringLiteral("olvenna-check: ") + failure.message() + u'\n');
            return 2;
        }
    }

    const Report report = checkFolder(folder);
    // The report has a reason for not running, so that goes to stderr in place of findings and
    // summary, even with -q.
    if (!report.cannotRun.isEmpty()) {
        writeToTerminal(stderr, QStringLiteral("olvenna-check: ") + report.cannotRun + u'\n');
        return report.exitStatus();
    }
    // Findings keep the report's order and go out in a single write.
    QString findings;
    for (const Finding& finding : report.findings)
        if (!quiet || finding.severity != Severity::Note)
            findings += finding.text() + u'\n';
    // With -q, a report of one warning and one note prints just the warning's line.
    if (!quiet)
        findings += QStringLiteral("olvenna-check: ") + report.summary() + u'\n';
    writeToTerminal(stdout, findings);
    // The status comes from the whole report, so hiding notes with -q does not change it.
    return report.exitStatus();
}
