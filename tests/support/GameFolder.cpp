#include "GameFolder.h"

#include "game/scenario.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringEncoder>
#include <QTest>

GameFolder::GameFolder()
{
    QDir(dir_.path()).mkpath(QStringLiteral("txt"));
    QDir(dir_.path()).mkpath(QStringLiteral("img"));
}

void GameFolder::text(const QString& name, const QByteArray& bytes)
{
    QFile file(dir_.filePath(QStringLiteral("txt/") + name + QStringLiteral(".txt")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

void GameFolder::picture(const QString& name, QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    if (!image.save(dir_.filePath(QStringLiteral("img/") + name + QStringLiteral(".jpg")), "JPEG", 95))
        qFatal("cannot write the picture %s", qPrintable(name));
}

void GameFolder::complete(int lines, const QByteArray& action)
{
    for (const QString& name : sceneNames()) {
        picture(name);
        const bool battle = name.size() == 1 && name[0].isDigit();
        QByteArray bytes = battle ? action + "\r\n" : QByteArray();
        for (int k = 1; k <= lines; ++k)
            bytes += (name + u' ' + QString::number(k)).toLatin1() + "\r\n";
        text(name, bytes);
    }
}

void GameFolder::remove(const QString& relative)
{
    QFile::remove(dir_.filePath(relative));
}

Game::Game(const QString& folder, int screenWidth)
    : screen{screenWidth, QRect(0, 0, screenWidth, screenWidth * 3 / 4)}
{
    Seams seams;
    seams.programDir = folder;
    seams.random = &random;
    seams.screen = [this](const QWidget&) { return screen; };
    seams.audio = &sound;
    seams.fatal = [this](const QString& message) { fatal.reports << message; };
    fom = std::make_unique<Fom>(std::move(seams));
}

void Game::startUp()
{
    fom->dispatch([this] { fom->Form_Load(); });
    fom->activate();
}

int Game::scrollToEnd(int limit)
{
    int ticks = 0;
    while (fom->LblTim.isEnabled() && ticks < limit) {
        fom->dispatch([this] { fom->LblTim_Timer(); });
        ++ticks;
    }
    return ticks;
}

QStringList Game::rows() const
{
    QStringList rows;
    for (const TextRow* row : fom->Lbl)
        rows << row->text();
    return rows;
}

QByteArray sjis(const QString& text)
{
    QStringEncoder encoder("windows-31j");
    return encoder.encode(text);
}

void doubleClick(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
    QTest::mouseDClick(widget, Qt::LeftButton); // sends the double-click event alone
    QTest::mouseRelease(widget, Qt::LeftButton);
}
