#pragma once
// The text of a scene: the eleven rows and their shadows, the open scenario file, and the
// scroller that moves its lines up the rows on each tick of its timer, until the end marker.
// Clicks force a tick; the speed menu sets the pace.
#include "base/FileMemory.h"
#include "base/GameDir.h"
#include "base/View.h"
#include "presentation/TextFiles.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <vector>

namespace olvenna {

class Text {
public:
    Text(View& view, FileMemory memory);

    // ---- what the view reads
    const std::vector<Label>& Lbl() const { return Lbl_; }
    const std::vector<Label>& lblBak() const { return lblBak_; }
    const TimerState& LblTim() const { return LblTim_; }
    // The line read ahead, shown on the next tick; the end marker once the file is exhausted.
    const QString& nextLine() const { return nextLine_; }
    int32_t fileNo() const { return fileNo_; }
    const TextFiles& files() const { return files_; }

    // ---- the scroller and the speed menu
    void LblTim_Timer();
    void StopText();
    void Pic_Click();
    void Lbl_Click(int16_t index);
    void lblBak_Click(int16_t index);
    void SetCom_Click();
    void speedmenu_Click(int16_t index);

    // ---- the look back: the rows shown earlier in the scene, a line a step, while the text
    // waits. Offered only while the rows show (not in a battle or the wait).
    // The most lines a scene keeps to look back at, and their most characters: a huge scene
    // keeps its last ones.
    static constexpr size_t LookBackLines = 10'000;
    static constexpr qsizetype LookBackCharacters = 8 << 20;
    // How many lines earlier the rows show; 0 where the text stands.
    int lookBack() const { return lookBack_; }
    bool lookingBack() const { return lookBack_ > 0; }
    // How far back the rows can show: as far as the scene's first line in the top row.
    int lookBackLimit() const;
    // What row `i` shows: its caption, or the line it held `lookBack()` lines earlier.
    QString shownCaption(size_t i) const;
    // `lines` earlier (or later, below 0), within the limit; false when nothing moved.
    bool lookBackBy(int lines);
    // Back where the text stands, at once; false when the rows stood there.
    bool endLookBack();

    // ---- the start-up's, the advance's and the scene loader's part
    // Rows 1 to 10, each a copy of row 0.
    void createRows();
    void hideRows();
    // Forgets the line read ahead and closes the scene's file; closing none does nothing.
    void closeScenario();
    // fileNo becomes the lowest file number not in use; the next scene's file opens under it.
    void takeFreeFile() { fileNo_ = files_.freeFile(); }
    void openScenario(GameFile file) { files_.open(fileNo_, std::move(file)); }
    // Reads the open file's next line into curLine, for a battle scene's first line.
    const QString& readFirstLine();
    QString scenarioPath() const { return files_.path(fileNo_); }
    // Every row blank and shown, and the scroller started.
    void startScrolling();
    // After a fatal failure: the scroller never ticks again.
    void halt() { LblTim_.enabled = false; }

private:
    void rememberLine(const QString& line);

    View& view_;
    std::vector<Label> lblBak_{Label{QStringLiteral("Label1")}};
    std::vector<Label> Lbl_{Label{QStringLiteral(" ")}};
    TimerState LblTim_;
    QString nextLine_;
    QString curLine_;
    int32_t fileNo_ = 0;
    TextFiles files_;
    // Every caption put into the bottom row in this scene, the oldest first, as far as kept;
    // whether the scene's first tick (which shows no line) is still the first of them.
    std::deque<QString> shown_;
    qsizetype shownCharacters_ = 0;
    bool shownFromStart_ = true;
    int lookBack_ = 0;
};

} // namespace olvenna
