#pragma once
// The game's one window: it shows a run (game/Run.h) and wires Qt's events to the handlers.
// It holds the controls and places them; the game's state and rules live in the run, which it
// reads through const accessors when told what changed.
#include "PictureBox.h"
#include "Seams.h"
#include "Shape.h"
#include "TextRow.h"
#include "Timer.h"
#include "game/Run.h"

#include <QAction>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QMenu>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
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
    void fatal(const QString& message) override;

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
    QSize layoutSize(const Screen& screen) const;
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
    QSize inDevicePixels(QSize size) const;
    // Once the window manager has answered: whether the window really has the size the layout
    // asks for, and if not, the same size asked for again.
    void checkSize();
    // The last line of the scene's text is shown: nothing but the end marker is left.
    bool textEnded() const;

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
    std::array<QAction*, 5> speedmenu;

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
