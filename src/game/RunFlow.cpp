// Start-up, the reset to the opening, the advance button and the shutdown.
#include "game/Run.h"

#include "battle/Battle.h"
#include "battle/gauges.h"
#include "presentation/speed.h"

#include <QCoreApplication>

namespace olvenna {

namespace {

// The scenes the handlers load: after the wait of stage `stage`, and after its battle.
QString battleScene(int16_t stage) { return QString::number(stage); }
QString victoryScene(int16_t stage) { return QString::number(stage) + u'_'; }
const QString BadEnding = QStringLiteral("badend");
const QString Opening = QStringLiteral("opn");

} // namespace

void Run::Form_Load()
{
    // Every file is opened relative to the game folder's handle (txtDir, imgDir): the folder's
    // path is never decoded, joined or quoted.
    bgm_.setBgmFlag(SharedProcedures::FlagTrue);
    // The player's level before the first sound, so that the music never starts louder.
    volume_.set(seams_.choices.volume, seams_.choices.muted);
    openMusic();
    // The random source was seeded from the clock when it was made, before it was handed in.
    text_.createRows();
    // The speed the game starts at, unless the player chose another in an earlier run.
    text_.speedmenu_Click(seams_.choices.speed);
    view_.layOut();
}

void Run::openMusic()
{
    QString music = QStringLiteral("bgm.wav");
    try {
        music = seams_.folder.find(music);
    } catch (const Failure&) {
        // Two names in other cases and none exact: neither is chosen, and the game plays silent.
    }
    bgm_.MidiOpen(music);
    bgm_.MidiPlay();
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
    showAdvance(false);
    stageNo_ = -1;
    battle_->ChangeGauge(FullGauge, 0, true);
    battle_->ShowGauges(false);
    LoadScene(Opening, ModeWait);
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
    showAdvance(false);
    stageNo_ = stage;
    battle_->ChangeGauge(FullGauge, 0, true);
    battle_->ChangeGauge(FullGauge, 1, true);
    battle_->ShowGauges(false);
    LoadScene(scene, mode);
}

void Run::BtlStrCom_Click()
{
    text_.hideRows();
    showAdvance(false);
    switch (sceneMode_) {
    case ModeWait:
        // The wait is the battle's; the stage it leads to, the run's.
        stageNo_ = add16(stageNo_, 1);
        battle_->StartWait();
        break;
    case ModeBattle:
        battle_->StartBattle();
        break;
    case ModeRestart:
        Reset();
        break;
    default:
        break;
    }
}

void Run::waitOver() { LoadScene(battleScene(stageNo_), ModeBattle); }

void Run::battleLost() { LoadScene(BadEnding, ModeRestart); }

void Run::battleWon() { LoadScene(victoryScene(stageNo_), ModeWait); }

QStringList Run::followingScenes() const
{
    if (halted_ || scene_.isEmpty())
        return {};
    switch (sceneMode_) {
    case ModeWait: // the advance moves to the next stage, whose wait ends in its battle scene
        return {sceneNamed(battleScene(add16(stageNo_, 1)))};
    case ModeBattle:
        return {sceneNamed(victoryScene(stageNo_)), BadEnding};
    case ModeRestart:
        return {Opening};
    default: // the advance does nothing
        return {};
    }
}

void Run::Form_Unload()
{
    text_.closeScenario();
    picture_.dropPrepared();
    bgm_.MidiClose();
}

} // namespace olvenna
