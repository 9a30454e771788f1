// Start-up, the reset to the opening, the advance button and the shutdown.
#include "game/Run.h"

#include <QCoreApplication>

namespace olvenna {

void Run::Form_Load()
{
    // Every file is opened relative to the game folder's handle, so these name no path of
    // their own: the folder's path is never decoded, joined or quoted.
    appDir = QString();
    txtDir = QStringLiteral("txt/");
    imgDir = QStringLiteral("img/");
    bgm.bgmEnabled = -1;
    QString music = QStringLiteral("bgm.wav");
    try {
        music = seams_.folder.find(music);
    } catch (const Failure&) {
        // Two names in other cases and none exact: neither is chosen, and the game plays silent.
    }
    bgm.MidiOpen(appDir + music);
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
    if (seams_.startScene.isEmpty())
        Reset();
    else
        StartAt(seams_.startScene);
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

// The bad ending keeps stage 0, as after losing the first battle; nothing reads the stage
// there before the reset.
void Run::StartAt(const QString& scene)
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
        throw Failure(QCoreApplication::translate("Flow", "no scene is named \"%1\"").arg(scene));
    }
    BtlStrCom.visible = false;
    view_.buttonsChanged();
    stageNo = stage;
    ChangeGauge(600, 0, true);
    ChangeGauge(600, 1, true);
    ShowGauges(false);
    LoadScene(scene, mode);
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

} // namespace olvenna
