#include "Run.h"

#include "battle/Battle.h"
#include "game/ChoiceStore.h"
#include "presentation/speed.h"

namespace olvenna {

Run::Run(RunSeams seams, View& view)
    : seams_(std::move(seams))
    , view_(view)
    , battle_(std::make_unique<Battle>(view, seams_.random, static_cast<BattleFlow&>(*this)))
    , text_(view, seams_.memory)
    , picture_(view, seams_.folder, seams_.memory, seams_.ahead)
    , bgm_(seams_.audio)
    , volume_(seams_.audio)
{
}

Run::~Run() = default;

void Run::TaiTime_Timer() { battle_->TaiTime_Timer(); }

void Run::BtlTime_Timer() { battle_->BtlTime_Timer(); }

void Run::Com_Click(int16_t index) { battle_->Com_Click(index); }

void Run::showAdvance(bool visible)
{
    BtlStrCom_.visible = visible;
    view_.buttonsChanged();
}

void Run::halt(const QString& message)
{
    // The report may run an event loop of its own: nothing may tick behind it.
    halted_ = true;
    battle_->halt();
    text_.halt();
    bgm_.halt();
    picture_.dropPrepared();
    view_.timersChanged();
    view_.fatal(message);
}

void Run::report(const QString& message)
{
    // What failed may fail again on every tick (a line too long for the scroller): the text
    // stands until the next load, which starts it again.
    text_.halt();
    picture_.dropPrepared();
    view_.timersChanged();
    setReport(message);
}

void Run::setReport(const QString& message)
{
    if (loadReport_ == message)
        return;
    loadReport_ = message;
    view_.reportChanged();
}

void Run::chooseSpeed(int16_t index)
{
    text_.speedmenu_Click(index);
    keepChoices();
}

void Run::toggleMute() { volumeChanged(volume_.toggleMute()); }

void Run::lowerVolume() { volumeChanged(volume_.lower()); }

void Run::raiseVolume() { volumeChanged(volume_.raise()); }

void Run::volumeChanged(bool changed)
{
    // A key at the end of the range changes nothing, but the note still says where it stands.
    view_.volumeChanged();
    if (changed)
        keepChoices();
}

Choices Run::choices() const
{
    Choices choices;
    choices.speed = speedIndex(text_.LblTim().interval);
    choices.volume = volume_.level();
    choices.muted = volume_.muted();
    return choices;
}

void Run::keepChoices()
{
    if (seams_.store)
        seams_.store->keep(choices());
}

} // namespace olvenna
