// Loading a scene: its picture, its text file, and for a battle its correct-action line.
#include "game/Run.h"

#include <QCoreApplication>

namespace olvenna {

void Run::LoadScene(int16_t stage, uint8_t mode) { LoadScene(QString::number(stage), mode); }

void Run::LoadScene(const QString& name, uint8_t mode)
{
    battle_.hideActions();
    text_.closeScenario();
    // The one recovery point: the first failure of a load runs it once more from here, and
    // only a second failure is fatal. A scene whose files are sound never fails. A file the
    // failed try opened is closed first, so the second try takes the same number and no
    // file stays open behind it.
    try {
        loadSceneFiles(name, mode);
    } catch (const Failure&) {
        text_.closeScenario();
        loadSceneFiles(name, mode);
    }
    // While it plays, the pictures of the scenes that can follow are decoded ahead.
    prepareFollowing();
}

void Run::prepareFollowing() { picture_.prepare(followingScenes(), view_.sceneArea()); }

void Run::sceneAreaChanged()
{
    picture_.areaChanged();
    if (!scene_.isEmpty())
        prepareFollowing();
}

void Run::loadSceneFiles(const QString& name, uint8_t mode)
{
    text_.takeFreeFile();
    const QString scene = sceneNamed(name);
    if (scene != name)
        mode = ModeRestart;
    sceneMode_ = mode;
    scene_ = scene;
    picture_.ShowPicture(scene);
    text_.openScenario(seams_.folder.openFile(txtDir + scene + QStringLiteral(".txt")));
    if (mode == ModeBattle) {
        const QString& line = text_.readFirstLine();
        const auto action = correctActionOf(line);
        if (!action)
            throw Failure(QCoreApplication::translate(
                "LoadScene", "%1: line 1: overflow: the correct-action number %2 lies outside 0 to 255")
                              .arg(text_.scenarioPath(), leadingNumberText(line)));
        battle_.setCorrectAction(*action);
    }
    text_.startScrolling();
    showAdvance(true);
}

} // namespace olvenna
