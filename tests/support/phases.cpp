#include "phases.h"

#include <QStringList>

QString phaseMismatch(Fom& fom, Phase phase)
{
    const bool scene = phase != Phase::Waiting && phase != Phase::Battle;
    const bool battle = phase == Phase::Battle;
    const QString name = openScene(fom);
    QStringList wrong;
    auto expect = [&](bool actual, bool wanted, const char* what) {
        if (actual != wanted)
            wrong << QStringLiteral("%1 is %2").arg(QLatin1String(what), actual ? "on" : "off");
    };
    int mode = ModeWait;
    bool named = true;
    switch (phase) {
    case Phase::Opening:
        named = name == QLatin1String("opn");
        break;
    case Phase::Waiting:
        named = name == QLatin1String("opn") || name.endsWith(u'_');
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
    if (fom.sceneMode != mode)
        wrong << QStringLiteral("the scene mode is %1").arg(fom.sceneMode);
    expect(fom.TaiTime.isEnabled(), phase == Phase::Waiting, "TaiTime");
    expect(fom.BtlTime.isEnabled(), battle, "BtlTime");
    if (scene && !fom.LblTim.isEnabled() && !fom.nextLine.contains(EndMarker))
        wrong << QStringLiteral("LblTim stopped before the end of the text");
    expect(fom.BgmTim.isEnabled(), true, "BgmTim");
    expect(fom.BtlStrCom->isVisibleTo(&fom), scene, "BtlStrCom");
    for (QPushButton* action : fom.Com)
        expect(action->isVisibleTo(&fom), battle, "an action button");
    for (size_t i = 0; i < 2; ++i) {
        expect(fom.Strtes[i]->isVisibleTo(fom.Pic), battle, "a gauge bar");
        expect(fom.StrtesBak[i]->isVisibleTo(fom.Pic), battle, "a gauge frame");
    }
    for (int i = 0; i < fom.Lbl.size(); ++i) {
        expect(fom.Lbl[i]->isVisibleTo(fom.Pic), scene, "a text row");
        expect(fom.lblBak[i]->isVisibleTo(fom.Pic), scene, "a shadow row");
    }
    expect(fom.SetCom->isVisibleTo(&fom), true, "SetCom");
    expect(fom.files.openCount() == 1, true, "one open scenario file");
    wrong.removeDuplicates();
    return wrong.join(QStringLiteral("; "));
}
