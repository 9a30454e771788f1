// Loading a scene: its picture, its text file, and for a battle its correct-action line.
#include "game/Run.h"

#include <QCoreApplication>

namespace olvenna {

void Run::LoadScene(int16_t stage, uint8_t mode) { LoadScene(QString::number(stage), mode); }

void Run::LoadScene(const QString& name, uint8_t mode)
{
    showActions(false);
    nextLine.clear();
    files.close(fileNo);
    // The one recovery point: the first failure of a load runs it once more from here, and
    // only a second failure is fatal. A scene whose files are sound never fails. A file the
    // failed try opened is closed first, so the second try takes the same number and no
    // file stays open behind it.
    try {
        loadSceneFiles(name, mode);
    } catch (const Failure&) {
        files.close(fileNo);
        loadSceneFiles(name, mode);
    }
}

void Run::loadSceneFiles(const QString& name, uint8_t mode)
{
    fileNo = files.freeFile();
    QString scene = name;
    if (isEndingName(name)) {
        scene = QStringLiteral("end");
        mode = ModeRestart;
    }
    sceneMode = mode;
    ShowPicture(scene);
    files.open(fileNo, seams_.folder.openFile(txtDir + scene + QStringLiteral(".txt")));
    if (mode == ModeBattle) {
        curLine = files.lineInput(fileNo);
        const auto action = correctActionOf(curLine);
        if (!action)
            throw Failure(QCoreApplication::translate(
                "LoadScene", "%1: line 1: overflow: the correct-action number %2 lies outside 0 to 255")
                              .arg(files.path(fileNo), QString::number(leadingNumber(curLine))));
        correctAction = *action;
    }
    for (size_t i = 0; i < Lbl.size(); ++i) {
        Lbl[i] = Label{QString(), true};
        lblBak[i] = Label{QString(), true};
    }
    view_.rowsChanged();
    setTimer(LblTim, true);
    BtlStrCom.visible = true;
    view_.buttonsChanged();
}

} // namespace olvenna
