// The line scroller: each tick moves the scene's lines up one row and brings the line read
// ahead into the bottom row, until the end marker. Clicks force a tick; the popup sets the pace.
#include "game/Run.h"
#include "presentation/speed.h"

namespace olvenna {

void Run::LblTim_Timer()
{
    curLine = nextLine;
    if (curLine.contains(EndMarker)) {
        StopText();
        return;
    }
    nextLine = files.eof(fileNo) ? EndMarker : files.lineInput(fileNo);
    const size_t n = Lbl.size();
    for (size_t i = 1; i < n; ++i)
        Lbl[i - 1].caption = Lbl[i].caption;
    Lbl[n - 1].caption = curLine;
    for (size_t i = 0; i < n; ++i)
        lblBak[i].caption = Lbl[i].caption;
    view_.rowsChanged();
}

void Run::StopText() { setTimer(LblTim, false); }

void Run::Pic_Click() { LblTim_Timer(); }

void Run::Lbl_Click(int16_t) { Pic_Click(); }

void Run::lblBak_Click(int16_t) { Pic_Click(); }

void Run::SetCom_Click()
{
    // Opens at the pointer and returns at once; the chosen entry arrives as its own event.
    view_.popupSpeedMenu();
}

void Run::speedmenu_Click(int16_t index) { setInterval(LblTim, speedInterval(index)); }

} // namespace olvenna
