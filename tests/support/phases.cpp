/*
 * Compares a run with what a phase should look like and lists the differences as text. The switch
 * settles what depends on the phase alone, the scene's name and mode; the checks after it test
 * timers, controls and open files against two flags, `scene` and `battle`. Nothing stops at the
 * first difference, so one message shows them together.
 */
#include "phases.h"

#include "battle/Battle.h"

#include <QStringList>

namespace olvenna {

QString phaseMismatch(const Run& run, Phase phase)
{
    const bool scene = phase != Phase::Waiting && phase != Phase::Battle;
    const bool battle = phase == Phase::Battle;
    const QString name = openScene(run);
    QStringList wrong;
    auto expect = [&](bool actual, bool wanted, const char* what) {
        if (actual != wanted)
            wrong << QStringLiteral("%1 is %2").arg(QLatin1String(what), actual ? "on" : "off");
    };
    // Holds for the phases that do not set another mode below.
    int mode = ModeWait;
    bool named = true;
    switch (phase) {
    case Phase::Opening:
        named = name == QLatin1String("opn");
        break;
    case Phase::Waiting:
        named = name == QLatin1String("opn") || name.endsWith(u'_');
        // Besides the opening, this takes a name such as "3_", the same form that Victory expects.
        break;
    case Phase::BattleScene:
    case Phase::Battle:
        mode = ModeBattle;
        named = name.size() == 1 && name[0] >= u'0' && name[0] <= u'5';
        break;
    case Phase::Victory:
        named = name.size() == 2 && name[0] >= u'0' && name[0] <= u'5' && name[1] == u'_';
        break;
    case Phase::BadEnding:
        mode = ModeRestart;
        named = name == QLatin1String("badend");
        break;
    case Phase::Ending:
        mode = ModeRestart;
        named = name == QLatin1String("end");
        break;
    }
    if (!named)
        wrong << QStringLiteral("the open scene is \"%1\"").arg(name);
    if (run.sceneMode() != mode)
        wrong << QStringLiteral("the scene mode is %1").arg(run.sceneMode());
    expect(run.battle().TaiTime().enabled, phase == Phase::Waiting, "TaiTime");
    expect(run.battle().BtlTime().enabled, battle, "BtlTime");
    // LblTim may be off during a scene once the next line holds the end marker, so a plain
    // expect() would be too strict.
    if (scene && !run.text().LblTim().enabled && !run.text().nextLine().contains(EndMarker))
        wrong << QStringLiteral("LblTim stopped before the end of the text");
    expect(run.music().BgmTim().enabled, true, "BgmTim");
    expect(run.BtlStrCom().visible, scene, "BtlStrCom");
    for (const Control& action : run.battle().Com())
        expect(action.visible, battle, "an action button");
    for (size_t i = 0; i < 2; ++i) {
        expect(run.battle().Strtes()[i].visible, battle, "a gauge bar");
        expect(run.battle().StrtesBak()[i].visible, battle, "a gauge frame");
    }
    for (size_t i = 0; i < run.text().Lbl().size(); ++i) {
        expect(run.text().Lbl()[i].visible, scene, "a text row");
        expect(run.text().lblBak()[i].visible, scene, "a shadow row");
    }
    expect(run.text().files().openCount() == 1, true, "one open scenario file");
    // The loops use one wording for several controls, so two hidden gauge bars would otherwise be
    // reported twice.
    wrong.removeDuplicates();
    return wrong.join(QStringLiteral("; "));
}

} // namespace olvenna
