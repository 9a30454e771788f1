// The Debian package as dpkg-buildpackage makes it from a clean copy of the source tree: its
// files and links, its control fields, its stripped programs and their debug symbols, lintian's
// verdict, the validators of the menu entry, the metadata and the manual pages, the pages as
// man shows them in English and in Japanese, and the installed programs finding the game
// beside them.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <unistd.h>

namespace {

struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run run(const QString& program, const QStringList& arguments, const QString& directory = QString(),
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(), int timeoutMs = 300'000)
{
    QProcess process;
    if (!directory.isEmpty())
        process.setWorkingDirectory(directory);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        result.err = program + QStringLiteral(" did not finish: ") + process.errorString();
        return result;
    }
    result.status = process.exitCode();
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

QString readLink(const QString& path)
{
    QByteArray target(4096, '\0');
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), target.data(), size_t(target.size()));
    return size < 0 ? QString() : QFile::decodeName(target.left(size));
}

// The manual pages, each with its section's folder; the Japanese ones in a folder of their own.
const QStringList ManualPages{QStringLiteral("man6/olvenna.6.gz"), QStringLiteral("man6/olvenna-check.6.gz"),
    QStringLiteral("man5/olvenna-folder.5.gz"), QStringLiteral("ja/man6/olvenna.6.gz"),
    QStringLiteral("ja/man6/olvenna-check.6.gz"), QStringLiteral("ja/man5/olvenna-folder.5.gz")};

// man under a locale, the Japanese one made for the tests; pages from `manPath` alone.
QProcessEnvironment manEnvironment(const QString& locale, const QString& manPath = QString())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (locale.startsWith(QLatin1String("ja")))
        environment.insert(QStringLiteral("LOCPATH"), QStringLiteral(LOCALES_DIR));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("LANG"), locale);
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.remove(QStringLiteral("MANWIDTH"));
    if (!manPath.isEmpty())
        environment.insert(QStringLiteral("MANPATH"), manPath);
    return environment;
}

bool isElf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
        && file.read(4)
        == QByteArray("\x7f"
                      "ELF");
}

// The end of a long output, enough to show why a build failed.
QString tail(const QString& text) { return text.right(6000); }

} // namespace

class PackageTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir scratch_;
    QString deb_;
    QString dbgsym_;
    QString root_;      // the package's files, unpacked
    QString debugRoot_; // the -dbgsym package's files, unpacked
    QString fields_;
    QString tree_;
    QString changes_;

private slots:
    void initTestCase()
    {
        QVERIFY(scratch_.isValid());
        // A copy of the source tree without its build folders (each holds a CMakeCache.txt) and
        // without git's data: the package must build from the sources alone, and the tree that
        // is tested is left as it was. dpkg-buildpackage writes the packages beside the copy.
        const QString tree = scratch_.filePath(QStringLiteral("olvenna"));
        QVERIFY(QDir().mkpath(tree));
        const Run copy = run(QStringLiteral("sh"),
            {QStringLiteral("-c"),
                QStringLiteral("tar -C \"$1\" --exclude=./.git --exclude-tag-all=CMakeCache.txt -cf - . "
                               "| tar -C \"$2\" -xf -"),
                QStringLiteral("sh"), QStringLiteral(OLVENNA_SOURCE_DIR), tree});
        QVERIFY2(copy.status == 0, qPrintable(copy.err));
        // Built as a user would, but with no build options of the caller's (nostrip, nocheck...)
        // and no more jobs than the machine, which the other tests share, spares.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DEB_BUILD_PROFILES"));
        environment.remove(QStringLiteral("MAKEFLAGS"));
        environment.insert(QStringLiteral("DEB_BUILD_OPTIONS"),
            QStringLiteral("parallel=%1").arg(std::clamp(QThread::idealThreadCount(), 1, 6)));
        // The source package too, as the README builds it.
        const Run build = run(QStringLiteral("dpkg-buildpackage"), {QStringLiteral("-us"), QStringLiteral("-uc")},
            tree, environment, 1'200'000);
        QVERIFY2(build.status == 0, qPrintable(tail(build.out + build.err)));
        tree_ = tree;
        const Run arch = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
        const QString suffix = QStringLiteral("_" OLVENNA_VERSION "_") + arch.out.trimmed() + QStringLiteral(".deb");
        QStringList debs = QDir(scratch_.path()).entryList({QStringLiteral("*.deb")}, QDir::Files, QDir::Name);
        QCOMPARE(debs, (QStringList{QStringLiteral("olvenna-dbgsym") + suffix, QStringLiteral("olvenna") + suffix}));
        changes_ = scratch_.filePath(QStringLiteral("olvenna_" OLVENNA_VERSION "_") + arch.out.trimmed()
            + QStringLiteral(".changes"));
        QVERIFY2(QFile::exists(changes_), qPrintable(changes_));
        QVERIFY(QFile::exists(scratch_.filePath(QStringLiteral("olvenna_" OLVENNA_VERSION ".dsc"))));
        deb_ = scratch_.filePath(QStringLiteral("olvenna") + suffix);
        dbgsym_ = scratch_.filePath(QStringLiteral("olvenna-dbgsym") + suffix);
        root_ = scratch_.filePath(QStringLiteral("root"));
        debugRoot_ = scratch_.filePath(QStringLiteral("debug-root"));
        for (const auto& [deb, root] : {std::pair{deb_, root_}, std::pair{dbgsym_, debugRoot_}}) {
            const Run unpack = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root});
            QVERIFY2(unpack.status == 0, qPrintable(unpack.err));
        }
        const Run fields = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb_});
        QVERIFY2(fields.status == 0, qPrintable(fields.err));
        fields_ = fields.out;
    }

    // Each entry: a file, an executable, a PNG of a size, or a relative link.
    void contents_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind");
        QTest::newRow("game on PATH") << "usr/games/olvenna"
                                      << "-> ../libexec/olvenna/olvenna";
        QTest::newRow("checker on PATH") << "usr/games/olvenna-check"
                                         << "-> ../libexec/olvenna/olvenna-check";
        QTest::newRow("game") << "usr/libexec/olvenna/olvenna"
                              << "program";
        QTest::newRow("checker") << "usr/libexec/olvenna/olvenna-check"
                                 << "program";
        QTest::newRow("texts beside the program") << "usr/libexec/olvenna/txt"
                                                  << "-> ../../share/games/olvenna/txt";
        QTest::newRow("pictures beside the program") << "usr/libexec/olvenna/img"
                                                     << "-> ../../share/games/olvenna/img";
        QTest::newRow("music beside the program") << "usr/libexec/olvenna/bgm.wav"
                                                  << "-> ../../share/games/olvenna/bgm.wav";
        QTest::newRow("opening text") << "usr/share/games/olvenna/txt/opn.txt"
                                      << "file";
        QTest::newRow("ending picture") << "usr/share/games/olvenna/img/end.jpg"
                                        << "file";
        QTest::newRow("music") << "usr/share/games/olvenna/bgm.wav"
                               << "file";
        QTest::newRow("menu entry") << "usr/share/applications/olvenna.desktop"
                                    << "file";
        QTest::newRow("metadata") << "usr/share/metainfo/io.github.olvenna.olvenna.metainfo.xml"
                                  << "file";
        QTest::newRow("game's manual") << "usr/share/man/man6/olvenna.6.gz"
                                       << "gzip";
        QTest::newRow("checker's manual") << "usr/share/man/man6/olvenna-check.6.gz"
                                          << "gzip";
        QTest::newRow("copyright") << "usr/share/doc/olvenna/copyright"
                                   << "file";
        QTest::newRow("changelog") << "usr/share/doc/olvenna/changelog.gz"
                                   << "gzip";
        QTest::newRow("lintian's overrides") << "usr/share/lintian/overrides/olvenna"
                                             << "file";
        QTest::newRow("the folder's format") << "usr/share/man/man5/olvenna-folder.5.gz"
                                             << "gzip";
        QTest::newRow("game's manual in Japanese") << "usr/share/man/ja/man6/olvenna.6.gz"
                                                   << "gzip";
        QTest::newRow("checker's manual in Japanese") << "usr/share/man/ja/man6/olvenna-check.6.gz"
                                                      << "gzip";
        QTest::newRow("the folder's format in Japanese") << "usr/share/man/ja/man5/olvenna-folder.5.gz"
                                                         << "gzip";
        QTest::newRow("README") << "usr/share/doc/olvenna/README.md.gz"
                                << "gzip";
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString name = QStringLiteral("%1x%1").arg(size);
            QTest::newRow(qPrintable(QStringLiteral("icon ") + name))
                << QStringLiteral("usr/share/icons/hicolor/%1/apps/olvenna.png").arg(name)
                << QStringLiteral("png ") + name;
        }
    }
    void contents()
    {
        QFETCH(QString, path);
        QFETCH(QString, kind);
        const QString file = root_ + u'/' + path;
        const QFileInfo info(file);
        if (kind.startsWith(QLatin1String("-> "))) {
            QVERIFY2(info.isSymLink(), qPrintable(path + QStringLiteral(" is no link")));
            QCOMPARE(readLink(file), kind.mid(3));
            QVERIFY2(info.exists(), qPrintable(path + QStringLiteral(" leads nowhere")));
            return;
        }
        QVERIFY2(info.isFile() && !info.isSymLink(), qPrintable(path + QStringLiteral(" is missing")));
        QVERIFY(info.size() > 0);
        if (kind == QLatin1String("program")) {
            QVERIFY(isElf(file) && info.isExecutable());
        } else if (kind == QLatin1String("gzip")) {
            QFile gz(file);
            QVERIFY(gz.open(QIODevice::ReadOnly));
            QCOMPARE(gz.read(2), QByteArray("\x1f\x8b"));
        } else if (kind.startsWith(QLatin1String("png "))) {
            const QImage icon(file, "PNG");
            QVERIFY2(!icon.isNull(), qPrintable(path + QStringLiteral(" is no PNG")));
            QCOMPARE(QStringLiteral("%1x%2").arg(icon.width()).arg(icon.height()), kind.mid(4));
        }
    }

    // Everything lies under /usr, and what depends on the architecture lies outside /usr/share.
    void layout()
    {
        QDirIterator entries(
            root_, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        int count = 0;
        while (entries.hasNext()) {
            const QString path = QDir(root_).relativeFilePath(entries.next());
            ++count;
            QVERIFY2(path == QLatin1String("usr") || path.startsWith(QLatin1String("usr/")), qPrintable(path));
            if (isElf(entries.filePath()) && !entries.fileInfo().isSymLink())
                QVERIFY2(path.startsWith(QLatin1String("usr/libexec/olvenna/")), qPrintable(path));
        }
        QVERIFY(count > 0);
    }

    void fields_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::newRow("name") << "^Package: olvenna$";
        QTest::newRow("version") << "^Version: " OLVENNA_VERSION "$";
        QTest::newRow("section") << "^Section: games$";
        QTest::newRow("maintainer") << "^Maintainer: .+ <[^@ ]+@[^@ ]+>$";
        // Read from the binaries...
        QTest::newRow("C library") << "^Depends: .*\\blibc6 \\(>= [0-9.]+\\)";
        QTest::newRow("Qt widgets") << "^Depends: .*\\blibqt6widgets6 \\(>= 6[0-9.]*\\)";
        QTest::newRow("audio output") << "^Depends: .*\\blibsdl2-2\\.0-0 \\(>= [0-9.]+\\)";
        QTest::newRow("sound files") << "^Depends: .*\\blibsndfile1 \\(>= [0-9.]+\\)";
        QTest::newRow("JPEG decoder") << "^Depends: .*\\blibjpeg62-turbo \\(>= [0-9.]+\\)";
        // ...and what only runs when loaded: the window system's plug-in, the window's font.
        QTest::newRow("platform plug-in") << "^Depends: .*\\bqt6-qpa-plugins\\b";
        QTest::newRow("font") << "^Depends: .*\\bfonts-ipafont-gothic\\b";
        QTest::newRow("Wayland plug-in") << "^Recommends: .*\\bqt6-wayland\\b";
        QTest::newRow("description") << "^Description: \\S.{0,78}\\n( \\S.{0,78}\\n)+";
    }
    void fields()
    {
        QFETCH(QString, pattern);
        QVERIFY2(QRegularExpression(pattern, QRegularExpression::MultilineOption).match(fields_).hasMatch(),
            qPrintable(fields_));
    }

    // Stripped programs, whose debug symbols the -dbgsym package holds under their build ids.
    void debugSymbols_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("game") << "usr/libexec/olvenna/olvenna";
        QTest::newRow("checker") << "usr/libexec/olvenna/olvenna-check";
    }
    void debugSymbols()
    {
        QFETCH(QString, path);
        const Run elf = run(QStringLiteral("readelf"),
            {QStringLiteral("--wide"), QStringLiteral("--section-headers"), QStringLiteral("--notes"),
                root_ + u'/' + path});
        QVERIFY2(elf.status == 0, qPrintable(elf.err));
        QVERIFY2(!QRegularExpression(QStringLiteral("\\] \\.(symtab|debug_info) ")).match(elf.out).hasMatch(),
            qPrintable(path + QStringLiteral(" is not stripped")));
        const QRegularExpressionMatch id
            = QRegularExpression(QStringLiteral("Build ID: ([0-9a-f]{3,})")).match(elf.out);
        QVERIFY2(id.hasMatch(), qPrintable(elf.out));
        const QString symbols = QStringLiteral("%1/usr/lib/debug/.build-id/%2/%3.debug")
                                    .arg(debugRoot_, id.captured(1).left(2), id.captured(1).mid(2));
        QVERIFY2(QFileInfo(symbols).isFile(), qPrintable(symbols + QStringLiteral(" is missing")));
    }

    // Debian's own checker, at its most pedantic, on the source and the binary packages:
    // nothing but what the package overrides, each override with its reason, and no override
    // left unused; no error or warning at all, and no note but those that one release's lintian
    // gives and the other's cannot (each with its reason).
    void lintian()
    {
        const Run lint = run(QStringLiteral("lintian"),
            {QStringLiteral("--pedantic"), QStringLiteral("--display-info"), QStringLiteral("--display-experimental"),
                QStringLiteral("--fail-on"), QStringLiteral("error,warning"), changes_});
        QVERIFY2(lint.status == 0, qPrintable(lint.out + lint.err));
        static const QStringList releaseNotes{
            // Debian 13's lintian knows policy 4.7; Debian 12's knows no later one than the
            // 4.6.2 the package declares, and would warn of a newer one.
            QStringLiteral("I: olvenna source: out-of-date-standards-version 4.6.2 "),
        };
        static const QRegularExpression finding(QStringLiteral("^[EWIPX]: "));
        QStringList found;
        for (const QString& line : lint.out.split(u'\n', Qt::SkipEmptyParts))
            if (finding.match(line).hasMatch()
                && std::none_of(releaseNotes.begin(), releaseNotes.end(),
                    [&](const QString& note) { return line.startsWith(note); }))
                found << line;
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // Where autopkgtest's null runner may install the package and what its tests need (as root
    // on a machine of its own, which CI and a fresh root are), the package's tests pass on it:
    // the checker on the bundled game, the game under Xvfb.
    void autopkgtest()
    {
        if (::geteuid() != 0 || qEnvironmentVariable("CI") != QLatin1String("true"))
            QSKIP("the null runner installs the package on this machine: run as root with CI=true only");
        if (QStandardPaths::findExecutable(QStringLiteral("autopkgtest")).isEmpty())
            QSKIP("autopkgtest is not installed (tools/setup --test installs it)");
        // The tests get the environment of a testbed, not this test's (its Qt platform is the
        // offscreen one).
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name : environment.keys())
            if (name.startsWith(QLatin1String("QT_")) || name == QLatin1String("SDL_AUDIODRIVER"))
                environment.remove(name);
        const QString output = scratch_.filePath(QStringLiteral("autopkgtest"));
        const Run test = run(QStringLiteral("autopkgtest"),
            {QStringLiteral("--output-dir"), output, deb_, tree_ + u'/', QStringLiteral("--"), QStringLiteral("null")},
            QString(), environment, 900'000);
        // What went wrong stands in the summary and in each test's own stderr.
        QString said;
        for (const QString& name : QDir(output).entryList({QStringLiteral("summary"), QStringLiteral("*-stderr")})) {
            QFile file(output + u'/' + name);
            if (file.open(QIODevice::ReadOnly))
                said += name + QStringLiteral(":\n") + QString::fromUtf8(file.readAll()).right(1500) + u'\n';
        }
        QVERIFY2(test.status == 0, qPrintable(said + test.err.right(1500)));
        for (const char* name : {"check-bundled-game", "plays-under-xvfb"})
            QVERIFY2(QRegularExpression(QStringLiteral("^%1 +PASS").arg(QLatin1String(name)),
                QRegularExpression::MultilineOption)
                         .match(test.out + test.err)
                         .hasMatch(),
                qPrintable(said));
    }

    // The copyright file is machine-readable and grants what LICENSE grants, to all of the files.
    void copyright()
    {
        QFile file(root_ + QStringLiteral("/usr/share/doc/olvenna/copyright"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.startsWith(
            QStringLiteral("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")));
        const QStringList paragraphs
            = text.trimmed().split(QRegularExpression(QStringLiteral("\n\n+")), Qt::SkipEmptyParts);
        QVERIFY2(
            paragraphs.contains(QStringLiteral("Files: *\nCopyright: 2026 The Olvenna developers\nLicense: Expat")),
            qPrintable(text));
        // The licence's own paragraph, unfolded: its text without the leading space, " ." for
        // an empty line.
        const auto expat = std::find_if(paragraphs.begin(), paragraphs.end(),
            [](const QString& paragraph) { return paragraph.startsWith(QStringLiteral("License: Expat\n")); });
        QVERIFY2(expat != paragraphs.end(), qPrintable(text));
        QStringList lines = expat->split(u'\n').mid(1);
        for (QString& line : lines)
            line = line == QLatin1String(" .") ? QString() : line.mid(1);
        QFile license(QStringLiteral(OLVENNA_SOURCE_DIR "/LICENSE"));
        QVERIFY(license.open(QIODevice::ReadOnly));
        const QString granted = QString::fromUtf8(license.readAll());
        QVERIFY(granted.startsWith(QStringLiteral("Copyright (c) 2026 The Olvenna developers\n\n")));
        QCOMPARE(lines.join(u'\n'), granted.mid(granted.indexOf(QStringLiteral("Permission"))).trimmed());
    }

    // The tools that desktops, software centres and man itself use, on the installed files.
    void validators_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments"); // %r stands for the unpacked root
        QTest::newRow("menu entry") << "desktop-file-validate"
                                    << QStringList{"%r/usr/share/applications/olvenna.desktop"};
        QTest::newRow("metadata, with the entry and icons")
            << "appstreamcli" << QStringList{"validate-tree", "--no-net", "--pedantic", "%r"};
        QTest::newRow("metadata file") << "appstreamcli"
                                       << QStringList{"validate", "--no-net", "--pedantic",
                                              "%r/usr/share/metainfo/io.github.olvenna.olvenna.metainfo.xml"};
        for (const QString& page : ManualPages)
            QTest::newRow(qPrintable(page))
                << "man" << QStringList{"--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", "%r/usr/share/man/" + page};
    }
    void validators()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        arguments.replaceInStrings(QStringLiteral("%r"), root_);
        // The project has no public homepage yet: AppStream 1.0 warns of that, which is lowered
        // to a note here, and lintian's validation overridden (debian/rules). AppStream 0.16
        // neither asks for one nor knows the finding's name.
        if (program == QLatin1String("appstreamcli")
            && !run(program, {QStringLiteral("--version")}).out.contains(QLatin1String("version: 0.")))
            arguments.insert(1, QStringLiteral("--override=url-homepage-missing=info"));
        const Run check = run(program, arguments);
        QVERIFY2(check.status == 0, qPrintable(check.out + check.err));
        QVERIFY2(check.err.isEmpty(), qPrintable(check.err));
        // Pedantic findings are printed, and still succeed: a clean report has none but these.
        static const QStringList known{
            // The homepage, which the project does not have yet (AppStream 1.0).
            QStringLiteral("url-homepage-missing"),
            // The developer's name in the tag that AppStream 1.0 asks for, which 0.16 (Debian
            // 12) does not know yet; its older tag 1.0 calls deprecated.
            QStringLiteral("unknown-tag developer"),
        };
        static const QRegularExpression reported(QStringLiteral("^ *[IWEP]: "));
        QStringList found;
        for (const QString& line : check.out.split(u'\n', Qt::SkipEmptyParts))
            if (reported.match(line).hasMatch()
                && std::none_of(known.begin(), known.end(), [&](const QString& finding) {
                       return line.trimmed().startsWith(QStringLiteral("I: ")) && line.endsWith(u' ' + finding);
                   }))
                found << line;
        QVERIFY2(found.isEmpty(), qPrintable(check.out));
        if (program == QLatin1String("desktop-file-validate"))
            QVERIFY2(check.out.isEmpty(), qPrintable(check.out));
    }

    // A manual page stands in the section of its folder; the menu entry names the icon and
    // the program that the package installs.
    void namesAgree()
    {
        for (const QString& page : ManualPages) {
            const QString section = page.section(u'.', -2, -2);
            const Run text = run(
                QStringLiteral("gzip"), {QStringLiteral("-dc"), root_ + QStringLiteral("/usr/share/man/") + page});
            QVERIFY(
                QRegularExpression(QStringLiteral("^\\.TH \\S+ ") + section + u' ', QRegularExpression::MultilineOption)
                    .match(text.out)
                    .hasMatch());
        }
        QFile entry(root_ + QStringLiteral("/usr/share/applications/olvenna.desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString desktop = QString::fromUtf8(entry.readAll());
        QVERIFY(desktop.contains(QStringLiteral("\nExec=olvenna\n")));
        QVERIFY(desktop.contains(QStringLiteral("\nIcon=olvenna\n")));
        QVERIFY(QRegularExpression(QStringLiteral("^Categories=(.*;)?Game;"), QRegularExpression::MultilineOption)
                    .match(desktop)
                    .hasMatch());
    }

    // The README installed is the player's and the author's, not the build's: it says how to
    // play, where the game is and how to write one, and nothing of building it.
    void readmeIsForThePlayer()
    {
        const Run readme = run(QStringLiteral("gzip"),
            {QStringLiteral("-dc"), root_ + QStringLiteral("/usr/share/doc/olvenna/README.md.gz")});
        QVERIFY2(readme.status == 0, qPrintable(readme.err));
        for (const char* said : {"/usr/games/olvenna", "/usr/share/games/olvenna", "olvenna --watch", "olvenna-check",
                 "F11", "cp -r /usr/share/games/olvenna"})
            QVERIFY2(readme.out.contains(QLatin1String(said)), said);
        for (const char* unsaid : {"cmake", "tools/setup", "build/"})
            QVERIFY2(!readme.out.contains(QLatin1String(unsaid)), unsaid);
    }

    // Each page as man shows it at a terminal, without a warning: in English under a C locale,
    // where the game's Japanese words are spelt out, and under a UTF-8 one, where they show;
    // in Japanese under a Japanese locale, its lines broken between characters.
    void manualsRender_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown"); // a piece of what man shows
        const struct {
            const char* page;
            const char* c;
            const char* utf8;
        } english[] = {
            {"man6/olvenna.6.gz", "settei (settings)", "設定 (settings)"},
            {"man6/olvenna-check.6.gz", "olvenna-folder(5)", "olvenna-folder(5)"},
            {"man5/olvenna-folder.5.gz", "0 for hohoemi (smile)", "0 for 微笑み (smile)"},
        };
        for (const auto& page : english) {
            QTest::addRow("%s, C", page.page) << page.page << "C" << QString::fromUtf8(page.c);
            QTest::addRow("%s, C.UTF-8", page.page) << page.page << "C.UTF-8" << QString::fromUtf8(page.utf8);
            QTest::addRow("%s, ja_JP.UTF-8", page.page) << page.page << "ja_JP.UTF-8" << QString::fromUtf8(page.utf8);
        }
        QTest::newRow("ja/man6/olvenna.6.gz") << "ja/man6/olvenna.6.gz"
                                              << "ja_JP.UTF-8" << QStringLiteral("作者向け。");
        QTest::newRow("ja/man6/olvenna-check.6.gz") << "ja/man6/olvenna-check.6.gz"
                                                    << "ja_JP.UTF-8" << QStringLiteral("エラーと警告だけを書きます。");
        QTest::newRow("ja/man5/olvenna-folder.5.gz")
            << "ja/man5/olvenna-folder.5.gz"
            << "ja_JP.UTF-8"
            << QStringLiteral("iconv -f UTF-8 -t CP932 story.txt > opn.new && sed -i 's/\\r*$/\\r/' opn.new && mv "
                              "opn.new txt/opn.txt");
    }
    void manualsRender()
    {
        QFETCH(QString, page);
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        const Run man = run(QStringLiteral("man"),
            {QStringLiteral("--warnings"), QStringLiteral("-l"), root_ + QStringLiteral("/usr/share/man/") + page},
            QString(), manEnvironment(locale));
        QVERIFY2(man.status == 0, qPrintable(man.err));
        QVERIFY2(man.err.isEmpty(), qPrintable(man.err));
        // Lines may break anywhere in Japanese text.
        const QRegularExpression blanks(QStringLiteral("\\s+"));
        QVERIFY2(QString(man.out).remove(blanks).contains(QString(shown).remove(blanks)), qPrintable(man.out));
    }

    // man finds each page by its name in the package's pages, the Japanese one under a
    // Japanese locale.
    void manFindsThePages_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("found"); // below the package's man folder
        QTest::newRow("the game") << "C.UTF-8" << QStringList{"olvenna"} << "man6/olvenna.6.gz";
        QTest::newRow("the format") << "C.UTF-8" << QStringList{"5", "olvenna-folder"} << "man5/olvenna-folder.5.gz";
        QTest::newRow("the game, in Japanese") << "ja_JP.UTF-8" << QStringList{"olvenna"} << "ja/man6/olvenna.6.gz";
        QTest::newRow("the checker, in Japanese")
            << "ja_JP.UTF-8" << QStringList{"olvenna-check"} << "ja/man6/olvenna-check.6.gz";
        QTest::newRow("the format, in Japanese")
            << "ja_JP.UTF-8" << QStringList{"5", "olvenna-folder"} << "ja/man5/olvenna-folder.5.gz";
    }
    void manFindsThePages()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, arguments);
        QFETCH(QString, found);
        const QString pages = root_ + QStringLiteral("/usr/share/man");
        const Run where = run(QStringLiteral("man"), QStringList{QStringLiteral("-w")} + arguments, QString(),
            manEnvironment(locale, pages));
        QVERIFY2(where.status == 0 && where.err.isEmpty(), qPrintable(where.err));
        QCOMPARE(where.out.trimmed(), pages + u'/' + found);
    }

    // Run through their links with no folder given, the programs find the game beside them.
    void programsFindTheGame()
    {
        const Run check = run(root_ + QStringLiteral("/usr/games/olvenna-check"), {}, scratch_.path());
        QVERIFY2(check.status == 0, qPrintable(check.out + check.err));
        QVERIFY2(check.out.contains(root_ + QStringLiteral("/usr/libexec/olvenna")), qPrintable(check.out));
        const Run version = run(root_ + QStringLiteral("/usr/games/olvenna"), {QStringLiteral("--version")});
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out, QStringLiteral("olvenna " OLVENNA_VERSION "\n"));
    }
};

QTEST_MAIN(PackageTest)
#include "test_package.moc"
