// The line scroller: each tick moves the scene's lines up one row and brings the line read
// ahead into the bottom row, until the end marker. Clicks force a tick; the popup sets the pace.
#include "presentation/Text.h"

#include "base/Failure.h"
#include "base/Places.h"
#include "presentation/speed.h"

#include <QCoreApplication>
#include <algorithm>

namespace olvenna {

Text::Text(View& view, FileMemory memory) : view_(view), files_(memory) {}

void Text::LblTim_Timer()
{
    curLine_ = nextLine_;
    if (curLine_.contains(EndMarker)) {
        StopText();
        return;
    }
    nextLine_ = files_.eof(fileNo_) ? EndMarker : files_.lineInput(fileNo_);
    const size_t n = Lbl_.size();
    for (size_t i = 1; i < n; ++i)
        Lbl_[i - 1].caption = Lbl_[i].caption;
    Lbl_[n - 1].caption = curLine_;
    for (size_t i = 0; i < n; ++i)
        lblBak_[i].caption = Lbl_[i].caption;
    rememberLine(curLine_);
    view_.rowsChanged();
}

void Text::rememberLine(const QString& line)
{
    shown_.push_back(line);
    shownCharacters_ += line.size();
    while (shown_.size() > LookBackLines || (shownCharacters_ > LookBackCharacters && shown_.size() > Lbl_.size())) {
        shownCharacters_ -= shown_.front().size();
        shown_.pop_front();
        shownFromStart_ = false;
    }
    // Looking back, the rows keep showing the same lines.
    if (lookBack_ > 0)
        lookBack_ = std::min(lookBack_ + 1, lookBackLimit());
}

int Text::lookBackLimit() const
{
    if (Lbl_.empty() || !Lbl_.back().visible)
        return 0;
    // The first tick of a scene shows no line: the scene's first line stands in the top row
    // one step after it.
    const auto limit = qsizetype(shown_.size()) - qsizetype(Lbl_.size()) - (shownFromStart_ ? 1 : 0);
    return int(std::max<qsizetype>(0, limit));
}

QString Text::shownCaption(size_t i) const
{
    if (lookBack_ == 0 || i >= Lbl_.size())
        return i < Lbl_.size() ? Lbl_[i].caption : QString();
    const auto at = qsizetype(shown_.size()) - qsizetype(Lbl_.size()) - lookBack_ + qsizetype(i);
    return at >= 0 && at < qsizetype(shown_.size()) ? shown_[size_t(at)] : QString();
}

bool Text::lookBackBy(int lines)
{
    const int wanted = std::clamp(lookBack_ + lines, 0, lookBackLimit());
    if (wanted == lookBack_)
        return false;
    const bool waits = (wanted > 0) != (lookBack_ > 0);
    lookBack_ = wanted;
    view_.rowsChanged();
    // While looking back the text's timer waits; the window reads lookingBack().
    if (waits)
        view_.timersChanged();
    return true;
}

bool Text::endLookBack() { return lookBackBy(-lookBack_); }

void Text::StopText() { setTimer(view_, LblTim_, false); }

void Text::Pic_Click()
{
    // A click while looking back only brings the rows back to where the text stands.
    if (endLookBack())
        return;
    LblTim_Timer();
}

void Text::Lbl_Click(int16_t) { Pic_Click(); }

void Text::lblBak_Click(int16_t) { Pic_Click(); }

void Text::SetCom_Click()
{
    // Opens at the pointer and returns at once; the chosen entry arrives as its own event.
    view_.popupSpeedMenu();
}

void Text::speedmenu_Click(int16_t index)
{
    if (index < 0 || size_t(index) >= TextSpeeds.size())
        throw Failure(QCoreApplication::translate("Text", "subscript out of range: speed %1").arg(index));
    setInterval(view_, LblTim_, TextSpeeds[size_t(index)].interval);
}

void Text::createRows()
{
    // A new element of a control array is a copy of element 0, hidden until it is shown; the
    // start-up shows each at once.
    for (int i = 1; i < places::RowCount; ++i) {
        lblBak_.push_back(Label{lblBak_[0].caption, true});
        Lbl_.push_back(Label{Lbl_[0].caption, true});
    }
    view_.rowsChanged();
}

void Text::hideRows()
{
    endLookBack();
    for (size_t i = 0; i < Lbl_.size(); ++i) {
        Lbl_[i].visible = false;
        lblBak_[i].visible = false;
    }
    view_.rowsChanged();
}

void Text::closeScenario()
{
    nextLine_.clear();
    files_.close(fileNo_);
}

const QString& Text::readFirstLine()
{
    curLine_ = files_.lineInput(fileNo_);
    return curLine_;
}

void Text::startScrolling()
{
    endLookBack();
    shown_.clear();
    shownCharacters_ = 0;
    shownFromStart_ = true;
    for (size_t i = 0; i < Lbl_.size(); ++i) {
        Lbl_[i] = Label{QString(), true};
        lblBak_[i] = Label{QString(), true};
    }
    view_.rowsChanged();
    setTimer(view_, LblTim_, true);
}

} // namespace olvenna
