// Start-up, the reset to the opening, the advance button and the shutdown.
#include "game/Run.h"

void Run::Form_Load()
{
    appDir = seams_.programDir;
    if (!appDir.endsWith(u'/'))
        appDir += u'/';
    txtDir = appDir + QStringLiteral("txt/");
    imgDir = appDir + QStringLiteral("img/");
    bgm.bgmEnabled = -1;
    bgm.MidiOpen(appDir + QStringLiteral("bgm.wav"));
    bgm.MidiPlay();
    // The random source was seeded from the clock when it was made, before it was handed in.
    // A new row is a copy of element 0, hidden until it is shown.
    for (int i = 1; i <= 10; ++i) {
        lblBak.push_back(Label{lblBak[0].caption, false});
        lblBak[size_t(i)].visible = true;
        Lbl.push_back(Label{Lbl[0].caption, false});
        Lbl[size_t(i)].visible = true;
    }
    view_.rowsChanged();
    speedmenu_Click(2);
    view_.layOut();
}

void Run::Form_Activate()
{
    Reset();
}

void Run::Reset()
{
    BtlStrCom.visible = false;
    view_.buttonsChanged();
    stageNo = -1;
    ChangeGauge(600, 0, true);
    ShowGauges(false);
    LoadScene(QStringLiteral("opn"), ModeWait);
}

void Run::BtlStrCom_Click()
{
    for (size_t i = 0; i < Lbl.size(); ++i) {
        Lbl[i].visible = false;
        lblBak[i].visible = false;
    }
    view_.rowsChanged();
    BtlStrCom.visible = false;
    view_.buttonsChanged();
    switch (sceneMode) {
    case ModeWait:
        StartWait();
        break;
    case ModeBattle:
        StartBattle();
        break;
    case ModeRestart:
        Reset();
        break;
    default:
        break;
    }
}

void Run::Form_Unload()
{
    files.close(fileNo);
    bgm.MidiClose();
}
