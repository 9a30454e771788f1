// Start-up, the reset to the opening, the advance button and the shutdown.
#include "screen/Fom.h"

void Fom::Form_Load()
{
    // Every file is opened relative to the game folder's handle, so these name no path of
    // their own: the folder's path is never decoded, joined or quoted.
    appDir = QString();
    txtDir = QStringLiteral("txt/");
    imgDir = QStringLiteral("img/");
    bgm.bgmEnabled = -1;
    QString music = QStringLiteral("bgm.wav");
    try {
        music = seams_.programDir->find(music);
    } catch (const Failure&) {
        // Two names in other cases and none exact: neither is chosen, and the game plays silent.
    }
    bgm.MidiOpen(appDir + music);
    bgm.MidiPlay();
    // The random source was seeded from the clock when it was made, before it was handed in.
    for (int i = 1; i <= 10; ++i) {
        newRow(lblBak, lblBak[0]->color(), lblBak[0]->text(), true)->setGeometry(lblBak[0]->geometry());
        lblBak[i]->show();
        newRow(Lbl, Lbl[0]->color(), Lbl[0]->text(), false)->setGeometry(Lbl[0]->geometry());
        Lbl[i]->show();
    }
    speedmenu_Click(2);
    Form_Resize();
}

void Fom::Form_Activate()
{
    Reset();
}

void Fom::Reset()
{
    BtlStrCom->hide();
    stageNo = -1;
    ChangeGauge(600, 0, true);
    ShowGauges(false);
    LoadScene(QStringLiteral("opn"), ModeWait);
}

void Fom::BtlStrCom_Click()
{
    for (int i = 0; i < Lbl.size(); ++i) {
        Lbl[i]->hide();
        lblBak[i]->hide();
    }
    BtlStrCom->hide();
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

void Fom::Form_Unload()
{
    files.close(fileNo);
    bgm.MidiClose();
}
