// Loading a scene: its picture, its text file, and for a battle its correct-action line.
#include "game/Run.h"

#include "battle/Battle.h"
#include "presentation/TextFiles.h"

#include <QCoreApplication>

namespace olvenna {

namespace {

// The correct action of a battle scene whose first line is `line`, read from `path`.
uint8_t correctActionIn(const QString& line, const QString& path)
{
    const auto action = correctActionOf(line);
    if (!action)
        throw Failure(QCoreApplication::translate(
            "LoadScene", "%1: line 1: overflow: the correct-action number %2 lies outside 0 to 255")
                          .arg(path, leadingNumberText(line)));
    return *action;
}

} // namespace

void Run::LoadScene(int16_t stage, uint8_t mode) { LoadScene(QString::number(stage), mode); }

void Run::LoadScene(const QString& name, uint8_t mode)
{
    if (keepGoing_) {
        // The scene it was to show is the one that loads again once its files change, while
        // the scene on screen stays as it is.
        scene_ = sceneNamed(name);
        sceneMode_ = scene_ == name ? mode : uint8_t(ModeRestart);
        try {
            trySceneFiles(scene_, sceneMode_);
        } catch (const Failure& failure) {
            setReport(failure.message());
            return;
        }
    }
    battle_->hideActions();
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
    setReport(QString());
    // While it plays, the pictures of the scenes that can follow are decoded ahead.
    prepareFollowing();
}

void Run::trySceneFiles(const QString& scene, uint8_t mode)
{
    picture_.tryPicture(scene);
    TextFiles files(seams_.memory);
    constexpr int Trial = 1;
    files.open(Trial, seams_.folder.openFile(txtDir + scene + QStringLiteral(".txt")));
    if (mode == ModeBattle)
        correctActionIn(files.lineInput(Trial), files.path(Trial));
    // The scroller reads no further than the end marker.
    while (!files.eof(Trial))
        if (files.lineInput(Trial).contains(EndMarker))
            break;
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
        battle_->setCorrectAction(correctActionIn(text_.readFirstLine(), text_.scenarioPath()));
    }
    text_.startScrolling();
    showAdvance(true);
}

} // namespace olvenna
