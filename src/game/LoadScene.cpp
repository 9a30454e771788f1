// Loading a scene: its picture, its text file, and for a battle its correct-action line.
#include "screen/Fom.h"

void Fom::LoadScene(int16_t stage, uint8_t mode)
{
    LoadScene(QString::number(stage), mode);
}

void Fom::LoadScene(const QString& name, uint8_t mode)
{
    for (QPushButton* action : Com)
        action->hide();
    nextLine.clear();
    files.close(fileNo);
    // The one recovery point: the first failure of a load runs it once more from here, and
    // only a second failure is fatal. A scene whose files are sound never fails.
    try {
        loadSceneFiles(name, mode);
    } catch (const Failure&) {
        loadSceneFiles(name, mode);
    }
}

void Fom::loadSceneFiles(const QString& name, uint8_t mode)
{
    fileNo = files.freeFile();
    QString scene = name;
    if (isEndingName(name)) {
        scene = QStringLiteral("end");
        mode = ModeRestart;
    }
    sceneMode = mode;
    ShowPicture(scene);
    files.open(fileNo, seams_.programDir->openFile(txtDir + scene + QStringLiteral(".txt")));
    if (mode == ModeBattle) {
        curLine = files.lineInput(fileNo);
        const auto action = correctActionOf(curLine);
        if (!action)
            throw Failure(QStringLiteral("%1: line 1: overflow: the correct-action number %2 lies outside 0 to 255")
                              .arg(files.path(fileNo), QString::number(leadingNumber(curLine))));
        correctAction = *action;
    }
    for (int i = 0; i < Lbl.size(); ++i) {
        Lbl[i]->setText(QString());
        Lbl[i]->show();
        lblBak[i]->setText(QString());
        lblBak[i]->show();
    }
    LblTim.setEnabled(true);
    BtlStrCom->show();
}
