#pragma once
// The game's one window. It holds the whole state of a run and every control; its handlers
// are defined in the folders of their subsystems:
//   game/          Form_Load, Form_Activate, BtlStrCom_Click, Form_Unload, Reset, LoadScene
//   presentation/  LblTim_Timer, StopText, Pic_Click, Lbl_Click, lblBak_Click, SetCom_Click,
//                  speedmenu_Click, ShowPicture
//   battle/        ChangeGauge, ShowGauges, StartBattle, BtlTime_Timer, Com_Click,
//                  StartWait, TaiTime_Timer
//   screen/        the controls, the wiring of events to handlers, Form_Resize
//   music/         BgmTim_Timer
// Every handler is a plain member function; the wiring runs it through dispatch(), where a
// failure that nothing recovered from becomes the fatal report.
#include "Seams.h"
#include "game/Failure.h"
#include "game/TextFiles.h"
#include "game/scenario.h"
#include "music/共用関数.h"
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
#include <cstdint>
#include <memory>

class Fom : public QWidget {
public:
    explicit Fom(Seams seams);
    ~Fom() override;

    // Runs Form_Load, centres the window and shows it; Form_Activate follows once it is shown.
    void start();
    // The window becomes active: the first time only, this runs Form_Activate.
    void activate();

    // Runs a handler as the event loop does: a failure stops every timer and is reported.
    template <class Handler>
    void dispatch(Handler&& handler);
    bool isHalted() const { return halted_; }

    // ---- game state
    uint8_t correctAction = 0;
    std::array<int16_t, 3> gauge{};
    int16_t stageNo = 0;
    uint8_t sceneMode = 0;
    QString nextLine;
    QString curLine;
    int32_t fileNo = 0;
    QString appDir;
    QString txtDir;
    QString imgDir;

    // ---- the modules' state and the open files
    共用関数 bgm;
    TextFiles files;

    // ---- controls, in the window's declaration order
    Timer BgmTim;
    QPushButton* BtlStrCom;
    QPushButton* SetCom;
    PictureBox* E;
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

    // ---- game flow
    void Form_Load();
    void Form_Activate();
    void BtlStrCom_Click();
    void Form_Unload();
    void Reset();
    void StartAt(const QString& scene);
    void LoadScene(const QString& name, uint8_t mode);
    void LoadScene(int16_t stage, uint8_t mode);

    // ---- text and picture
    void LblTim_Timer();
    void StopText();
    void Pic_Click();
    void Lbl_Click(int16_t index);
    void lblBak_Click(int16_t index);
    void SetCom_Click();
    void speedmenu_Click(int16_t index);
    void ShowPicture(const QString& name);

    // ---- battle
    void ChangeGauge(int16_t amount, int index, bool replace);
    void ShowGauges(bool visible);
    // Puts the bar of a gauge above 0 onto its frame, as wide as its value.
    void DrawBar(int index);
    void StartBattle();
    void BtlTime_Timer();
    void Com_Click(int16_t index);
    void StartWait();
    void TaiTime_Timer();

    // ---- screen
    void Form_Resize();
    // The window moved to another screen, or its screen changed size: laid out again for it.
    void screenChanged();

    // ---- music
    void BgmTim_Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TextRow* newRow(QList<TextRow*>& array, QColor color, const QString& caption, bool shadow);
    void loadSceneFiles(const QString& name, uint8_t mode);
    void fatal(const QString& message);
    QSize frameSize() const;
    void setTextScale(double scale);
    void followScreen();
    // Lays out again, and puts the bars back onto their frames at once.
    void relayout();

    Seams seams_;
    bool shown_ = false;
    bool activated_ = false;
    bool halted_ = false;
    QSize laidOutFrame_;
    double captionScale_ = 1;
    QMetaObject::Connection screenGeometry_;
    QMetaObject::Connection screenArea_;
};

template <class Handler>
void Fom::dispatch(Handler&& handler)
{
    if (halted_)
        return;
    try {
        handler();
    } catch (const Failure& failure) {
        fatal(failure.message());
    } catch (const std::exception& error) {
        fatal(QString::fromLocal8Bit(error.what()));
    }
}
