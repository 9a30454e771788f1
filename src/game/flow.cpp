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
    if (seams_.startScene.isEmpty())
        Reset();
    else
        StartAt(seams_.startScene);
}

void Fom::Reset()
{
    BtlStrCom->hide();
    stageNo = -1;
    ChangeGauge(600, 0, true);
    ShowGauges(false);
    LoadScene(QStringLiteral("opn"), ModeWait);
}

// In place of the reset, for authors: the run stands at `scene` as a run that reached it in
// play would, with both gauges full. The bad ending keeps stage 0, as after losing the first
// battle; nothing reads the stage there before the reset.
void Fom::StartAt(const QString& scene)
{
    int16_t stage = 0;
    uint8_t mode = ModeWait;
    if (scene == QLatin1String("opn")) {
        stage = -1;
    } else if (scene == QLatin1String("end")) {
        stage = 6;
        mode = ModeRestart;
    } else if (scene == QLatin1String("badend")) {
        mode = ModeRestart;
    } else if ((scene.size() == 1 || (scene.size() == 2 && scene[1] == u'_')) && scene[0] >= u'0' && scene[0] <= u'5') {
        stage = int16_t(scene[0].unicode() - u'0');
        mode = scene.size() == 1 ? ModeBattle : ModeWait;
    } else {
        throw Failure(QStringLiteral("no scene is named \"%1\"").arg(scene));
    }
    BtlStrCom->hide();
    stageNo = stage;
    ChangeGauge(600, 0, true);
    ChangeGauge(600, 1, true);
    ShowGauges(false);
    LoadScene(scene, mode);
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
