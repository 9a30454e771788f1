// The line scroller: each tick moves the scene's lines up one row and brings the line read
// ahead into the bottom row, until the end marker. Clicks force a tick; the popup sets the pace.
#include "presentation/speed.h"
#include "screen/Fom.h"

#include <QCursor>

void Fom::LblTim_Timer()
{
    curLine = nextLine;
    if (curLine.contains(EndMarker)) {
        StopText();
        return;
    }
    nextLine = files.eof(fileNo) ? EndMarker : files.lineInput(fileNo);
    const int n = Lbl.size();
    for (int i = 1; i < n; ++i)
        Lbl[i - 1]->setText(Lbl[i]->text());
    Lbl[n - 1]->setText(curLine);
    for (int i = 0; i < n; ++i)
        lblBak[i]->setText(Lbl[i]->text());
}

void Fom::StopText()
{
    LblTim.setEnabled(false);
}

void Fom::Pic_Click()
{
    LblTim_Timer();
}

void Fom::Lbl_Click(int16_t)
{
    Pic_Click();
}

void Fom::lblBak_Click(int16_t)
{
    Pic_Click();
}

void Fom::SetCom_Click()
{
    // Opens at the pointer and returns at once; the chosen entry arrives as its own event.
    menu->popup(QCursor::pos());
}

void Fom::speedmenu_Click(int16_t index)
{
    LblTim.setInterval(speedInterval(index));
}
