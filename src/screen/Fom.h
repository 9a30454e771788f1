#pragma once
// The game's one window: it shows a run (game/Run.h) and wires Qt's events to the handlers.
// It holds the controls and places them; the game's state and rules live in the run, which it
// reads through const accessors when told what changed.
#include "Announcement.h"
#include "LineImages.h"
#include "PictureBox.h"
#include "Seams.h"
#include "Shape.h"
#include "TextRow.h"
#include "Timer.h"
#include "game/Run.h"
#include "presentation/speed.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <deque>
#include <functional>
#include <optional>

namespace olvenna {

class Fom : public QWidget, private View {
    Q_OBJECT

public:
    explicit Fom(Seams seams);
    ~Fom() override;

    // Runs Form_Load, centres the window and shows it; Form_Activate follows once it is shown.
    void start();
    // The window becomes active: the first time only, this runs Form_Activate.
    void activate();

    const Run& run() const { return run_; }
    Run& run() { return run_; }

    // The form's Resize handler: sizes the window from its screen and places the controls.
    void Form_Resize();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The window moves the focus itself, only by its keys: Qt never hands it on to a button
    // unasked (when a focused button hides).
    bool focusNextPrevChild(bool) override { return true; }

private:
    // ---- the view the run drives
    void rowsChanged() override;
    void pictureChanged() override;
    void gaugesChanged() override;
    void buttonsChanged() override;
    void timersChanged() override;
    void popupSpeedMenu() override;
    void layOut() override { Form_Resize(); }
    QSize sceneArea() const override { return Pic->deviceSize(); }
    double sceneRatio() const override { return Pic->devicePixelRatioF(); }
    void volumeChanged() override;
    void fatal(const QString& message) override;
    // For authors: the failure the game went on from, over the scene area and on stderr.
    void reportChanged() override;
    void placeReport();

    // A slot that runs `handler` (a member of Run, or a callable taking the run) as the event
    // loop runs a handler: through the run's dispatch.
    template <class Handler>
    std::function<void()> on(Handler handler)
    {
        return [this, handler] { run_.dispatch([this, &handler] { std::invoke(handler, run_); }); };
    }
    TextRow* newRow(QList<TextRow*>& array, QColor color, const QString& caption, bool shadow);
    void paintHeldPicture();
    void placeBars();
    QSize frameSize() const;
    // Where a window of `outer` size, frame included, stands in the middle of the screen.
    static QPoint centred(const Screen& screen, QSize outer);
    // A window placed before its frame was known, and not moved since, centred again.
    void centreFramed(const Screen& screen);
    // The window's inside at the layout's size: 6 × 5 units, frame included, less the frame.
    QSize layoutSize() const;
    void setTextScale(double scale);
    void followScreen();
    // The window moved to another screen, its screen changed size, or the window was maximized,
    // made full screen or restored: laid out again for it, and the bars put back onto their
    // frames at once.
    void relayout();
    // A compositor's configure for the new state answered with a frame, however late it comes.
    void redrawAfterStateChange();
    // The scene area's device pixels may have changed: the run fits the held picture to them,
    // and the area paints it.
    void followSceneArea();
    // Runs the layout for an event of the window itself; also after a fatal failure, so that
    // the window keeps its size behind the report.
    void layOutForWindow();
    // Whether the window is in a state the layout may give its size to.
    bool sizable() const;
    // Asks for this size of the window's inside.
    void askForSize(QSize client);
    // Whether the window manager may still be resizing the window by its border: a pointer
    // button is held, or was at the last look.
    bool dragMayGoOn();
    // Sizes and frames between the window's pixels and the server's (device) pixels.
    QSize inDevicePixels(QSize size) const;
    QSize inWindowPixels(QSize device) const;
    QMargins inWindowPixels(const QMargins& device) const;
    // Once the window manager has answered: whether the window really has the size the layout
    // asks for, and if not, the same size asked for again.
    void checkSize();
    // The last line of the scene's text is shown: nothing but the end marker is left.
    bool textEnded() const;
    // A key for the window, wherever the focus is: true when it did something with it.
    bool playKey(const QKeyEvent& key);
    // The buttons, and those shown, in their order on screen: 設定, the actions, 押.
    std::array<QPushButton*, 5> buttons() const;
    QList<QPushButton*> shownButtons() const;
    // The focus moved `step` places on among `buttons`, from the focused one (or from none),
    // its ring shown.
    void moveFocus(const QList<QPushButton*>& buttons, int step);
    // The focus ring shows once a key has moved the focus, until the mouse is used.
    void setKeyed(bool keyed);
    // Tells a screen reader `message`; nothing when none listens.
    void announce(const QString& message);
    // The keys of the player's comforts: the music's volume and the look back. Whether the
    // key was one of them.
    bool comfortKey(const QKeyEvent& event);
    // The look back, a step at a time: `lines` earlier, or later below 0.
    void lookBack(int lines);
    // The mark that says the rows look back, and the note of the music's level: placed in the
    // scene area's corners, sized with the text.
    void placeNotes();

    Seams seams_;
    Run run_;
    // The lines the rows show, drawn once for all the rows they rise through.
    LineImages lineImages_;

    // ---- controls, in the window's declaration order
    QPushButton* BtlStrCom;
    QPushButton* SetCom;
    PictureBox* Pic;
    QList<TextRow*> lblBak;
    QList<TextRow*> Lbl;
    std::array<Shape*, 2> StrtesBak;
    std::array<Shape*, 2> Strtes;
    Timer LblTim;
    Timer TaiTime;
    Timer BtlTime;
    // The check of the window's real size, a little after each layout.
    QTimer sizeCheck_;
    int sizeAsked_ = 0; // checks in a row that found the size wrong
    int unframedChecks_ = 0; // checks that found the shown window not framed yet
    bool pointerWasHeld_ = false; // a pointer button was held at the last look
    std::array<QPushButton*, 3> Com;
    Shape* ClickMe;
    QMenu* menu;
    std::array<QAction*, TextSpeeds.size()> speedmenu;
    QLabel* reportBar_ = nullptr; // made at the first report
    // The player's comforts, over the scene area: the look back's mark, and the note of a new
    // volume, which fades a moment after the last key.
    QLabel* lookBackMark_;
    QLabel* volumeNote_;
    QTimer volumeNoteTime_;
    QPropertyAnimation* volumeNoteFade_;
    int wheelAngle_ = 0; // of the wheel's turn not yet a whole step

    // The last announcements, kept a while for a screen reader that reads them late.
    std::deque<Announcement*> announcements_;
    bool keyed_ = false;
    bool speedByKey_ = false; // the speed popup opens for the keys
    bool waiting_ = false;    // the wait before a battle, as last announced
    bool battling_ = false;   // a battle's round, as last announced

    bool shown_ = false;
    bool activated_ = false;
    QSize laidOutFrame_;
    std::optional<QMargins> frameAhead_; // the frame the window manager said it will give
    std::optional<QPoint> placedUnframed_; // where the start put the inside, its frame unknown
    double captionScale_ = 1;
    QMetaObject::Connection screenGeometry_;
    QMetaObject::Connection screenArea_;
};

} // namespace olvenna
