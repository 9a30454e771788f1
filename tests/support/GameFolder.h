#pragma once
// A small game folder in a temporary directory; a run playing it with fake seams and a
// recording view; and the window playing it, for the tests of what the window itself does.
#include "fakes.h"
#include "game/Run.h"
#include "screen/Fom.h"

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QTemporaryDir>
#include <memory>

namespace olvenna {

class GameFolder {
public:
    GameFolder();
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;
    QString path() const { return dir_.path(); }
    // Writes txt/NAME.txt with these bytes (code page 932, line ends as given).
    void text(const QString& name, const QByteArray& bytes);
    // Writes img/NAME.jpg: a picture of one colour, or with a mark in each corner.
    void picture(const QString& name, QSize size = QSize(64, 48), QColor color = Qt::darkBlue);
    // Every scene of the game: its picture, and a text of `lines` lines "NAME k"; battle
    // scenes start with the correct-action line `action`.
    void complete(int lines = 3, const QByteArray& action = "0");
    void remove(const QString& relative);
    // Moves the game into a folder of this name, made from these very bytes inside the
    // temporary folder, and gives the new folder's path.
    QByteArray moveInto(const QByteArray& name);

private:
    QTemporaryDir dir_;
    QByteArray moved_;
};

// The rows' captions, top to bottom.
QStringList captions(const std::vector<Label>& rows);

// A run with no window.
struct Game {
    explicit Game(const QString& folder, const QString& startScene = QString(), FileMemory memory = {},
        Choices choices = {}, ChoiceStore* store = nullptr);
    explicit Game(const QByteArray& folder, const QString& startScene = QString(), FileMemory memory = {},
        Choices choices = {}, ChoiceStore* store = nullptr);
    GameDir dir;
    ScriptedRandom random;
    RecordingSound sound;
    FatalRecorder fatal;
    RecordingView view{fatal};
    ManualWorker ahead; // the next scenes' pictures are decoded when a test runs its jobs
    Run run;
    // Load, then activate, each as the event loop would run it.
    void startUp();
    // Ticks the scroller until the text stops (at most `limit` ticks); returns the ticks run.
    int scrollToEnd(int limit = 1000);
    QStringList rows() const { return captions(run.text().Lbl()); }
};

// The window on a run, with fake seams, on a screen `screenWidth` pixels wide and three
// quarters as high.
struct Window {
    explicit Window(const QString& folder, int screenWidth = 1024, const QString& startScene = QString());
    explicit Window(const QByteArray& folder, int screenWidth = 1024, const QString& startScene = QString());
    GameDir dir;
    // The screen the window's seam answers with; a test may change it, as a move to another
    // screen or a change of resolution would.
    Screen screen;
    ScriptedRandom random;
    RecordingSound sound;
    FatalRecorder fatal;
    ManualWorker ahead;
    std::unique_ptr<Fom> fom;
    Run& run() const { return fom->run(); }
    void startUp();
    int scrollToEnd(int limit = 1000);
    QStringList rows() const { return captions(fom->run().text().Lbl()); }
    // A control of the window by its object name ("Lbl3", "Com0", "BtlStrCom", "LblTim" ...).
    template <class T = QWidget>
    T* control(const QString& name) const
    {
        T* found = fom->findChild<T*>(name);
        if (!found)
            qFatal("the window has no %s named %s", T::staticMetaObject.className(), qPrintable(name));
        return found;
    }
};

// What a window system delivers for a double click: press, release, double click, release.
void doubleClick(QWidget* widget);

// The picture at `path`, loaded as the game loads a scene picture, at full size.
QImage loadPictureFile(const QString& path);

// A RIFF WAVE file of 16-bit PCM silence.
QByteArray pcmWav(int rate, int channels, int frames);

// Code page 932 bytes of UTF-8 text.
QByteArray sjis(const QString& text);

} // namespace olvenna
