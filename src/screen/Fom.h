#pragma once
// The game's one window: it shows a run (game/Run.h) and wires Qt's events to the run's
// handlers. It holds the controls and places them (the layout, layout.cpp); the game's state
// and rules live in the run.
#include "Seams.h"
#include "game/Run.h"
#include "PictureBox.h"
#include "Shape.h"
#include "TextRow.h"
#include "Timer.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <array>

namespace olvenna {

class Fom : public QWidget, public View {
    Q_OBJECT

public:
    explicit Fom(Seams seams);
    ~Fom() override;

    // Runs Form_Load, centres the window and shows it; Form_Activate follows once it is shown.
    void start();
    // The window becomes active: the first time only, this runs Form_Activate.
    void activate();

    Run run;

    // ---- controls, in the window's declaration order
    Timer BgmTim;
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
    std::array<QPushButton*, 3> Com;
    Shape* ClickMe;
    QMenu* menu;
    std::array<QAction*, 5> speedmenu;

    // ---- screen
    void Form_Resize();

    // ---- the view the run drives
    void rowsChanged() override;
    void pictureChanged() override;
    void gaugesChanged() override;
    void buttonsChanged() override;
    void timersChanged() override;
    void popupSpeedMenu() override;
    void layOut() override { Form_Resize(); }
    QSize sceneArea() const override { return Pic->size(); }
    void fatal(const QString& message) override;

    // The window moved to another screen, or its screen changed size: laid out again for it.
    void screenChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TextRow* newRow(QList<TextRow*>& array, QColor color, const QString& caption, bool shadow);
    void placeBars();
    QSize frameSize() const;
    void setTextScale(double scale);
    void followScreen();
    // Lays out again, and puts the bars back onto their frames at once.
    void relayout();

    Seams seams_;
    bool shown_ = false;
    bool activated_ = false;
    QSize laidOutFrame_;
    double captionScale_ = 1;
    QMetaObject::Connection screenGeometry_;
    QMetaObject::Connection screenArea_;
};

} // namespace olvenna
