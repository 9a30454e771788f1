// The window's controls and the wiring of every event to its handler. The layout places the
// controls (Form_Resize) before the window shows; only the bars, until they are first drawn, and
// ClickMe, which nothing moves, keep the places the window was drawn with, in twips.
#include "Fom.h"

#include "FrameAhead.h"
#include "accessibility.h"
#include "base/Places.h"
#include "base/Terminal.h"
#include "battle/Battle.h"
#include "fonts.h"
#include "game/scenario.h"
#include "layout.h"
#include "presentation/speed.h"
#include "x11.h"

#include <QAccessible>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPropertyAnimation>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace olvenna {

namespace {

QRect twips(int left, int top, int width, int height)
{
    return QRect(left / TwipsPerPixel, top / TwipsPerPixel, width / TwipsPerPixel, height / TwipsPerPixel);
}

const QColor ButtonBack(192, 255, 255);
const QColor TextColor(0, 255, 255);
const QColor ShadowColor(0, 0, 0);
const QColor PlayerGauge(255, 255, 255);
const QColor OpponentGauge(255, 192, 255);
const QColor GaugeEdge(0, 0, 0);

// How long after a layout the window's real size is checked: the window manager has long
// answered by then, and a drag it held has ended or goes on (then the check comes again,
// later each time, so that a manager that never gives the size is not asked without end).
constexpr int SizeCheckMs = 100;
constexpr int SizeCheckBackOff = 3; // at most 800 ms between checks
constexpr int UnframedChecks = 8;   // how many checks look for a frame still to come

// How long the note of a new volume stays: long enough to read, short enough not to hide a
// row for long.
constexpr int VolumeNoteMs = 1200;
constexpr int VolumeNoteFadeMs = 300;

constexpr Qt::WindowStates Unsizable = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Reached by the keys, never by a click: a button the mouse pressed keeps no focus for a
    // key to press it again unseen.
    b->setFocusPolicy(Qt::TabFocus);
    // A graphical button: its back colour is drawn. The focus shows only once the keys have
    // moved it (the window marks its buttons "keyed" then), so that the mouse sees no change.
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: black;"
                                    " border: 2px outset %2; }"
                                    "QPushButton:pressed { border-style: inset; }"
                                    "QPushButton[keyed=\"true\"]:focus { border: 3px solid black; }")
                         .arg(ButtonBack.name(), ButtonBack.darker(140).name()));
    return b;
}

Shape* shape(QWidget* parent, const QString& name, QColor outline, const QRect& place = QRect())
{
    auto* s = new Shape(parent, outline);
    s->setObjectName(name);
    if (place.isValid())
        s->setGeometry(place);
    return s;
}

QString indexed(const char* name, size_t index) { return QLatin1String(name) + QString::number(index); }

} // namespace

Fom::Fom(Seams seams)
    : seams_(std::move(seams))
    , run_(seams_.run, *this)
    , LblTim(this, "LblTim", on([](Run& run) { run.LblTim_Timer(); }))
    , TaiTime(this, "TaiTime", on([](Run& run) { run.TaiTime_Timer(); }))
    , BtlTime(this, "BtlTime", on([](Run& run) { run.BtlTime_Timer(); }))
{
    installAccessibility();
    setWindowTitle(QStringLiteral("Olvenna"));
    setWindowIcon(QIcon(QStringLiteral(":/icon/olvenna.png")));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::black);
    setPalette(black);
    sizeCheck_.setSingleShot(true);
    connect(&sizeCheck_, &QTimer::timeout, this, [this] { checkSize(); });

    BtlStrCom = button(this, QStringLiteral("BtlStrCom"), QStringLiteral("押"));
    SetCom = button(this, QStringLiteral("SetCom"), QStringLiteral("設定"));

    // Resized, the box paints the held picture again, decoded anew for it, and the next scenes'
    // are decoded for it.
    Pic = new PictureBox(this, on([](Run& run) { run.Pic_Click(); }), [this] { followSceneArea(); });
    Pic->setObjectName(QStringLiteral("Pic"));
    Pic->hide();
    newRow(lblBak, ShadowColor, run_.text().lblBak()[0].caption, true);
    newRow(Lbl, TextColor, run_.text().Lbl()[0].caption, false);
    StrtesBak[0] = shape(Pic, indexed("StrtesBak", 0), PlayerGauge);
    Strtes[0] = shape(Pic, indexed("Strtes", 0), PlayerGauge, twips(120, 1560, 15, 375));
    Strtes[1] = shape(Pic, indexed("Strtes", 1), OpponentGauge, twips(0, 2280, 15, 375));
    StrtesBak[1] = shape(Pic, indexed("StrtesBak", 1), OpponentGauge);
    // Light outlines on a picture that may be as light: a dark edge on each side keeps them
    // apart from it.
    for (const auto* gauge : {&Strtes, &StrtesBak})
        for (Shape* outline : *gauge)
            outline->setEdge(GaugeEdge);
    // The frames tell a screen reader the gauges' values; the bars only repeat them. (A value
    // before anything asks: what the shape is to a screen reader is asked once.)
    for (Shape* frame : StrtesBak)
        frame->setValue(0);
    StrtesBak[0]->setAccessibleName(QCoreApplication::translate("Screen", "Your gauge"));
    StrtesBak[1]->setAccessibleName(QCoreApplication::translate("Screen", "Opponent's gauge"));

    Com[2] = button(this, indexed("Com", 2), QStringLiteral("歌い唄"));
    Com[1] = button(this, indexed("Com", 1), QStringLiteral("泣き声"));
    Com[0] = button(this, indexed("Com", 0), QStringLiteral("微笑み"));
    // The default kind and outline colour of a shape: black, on the black window.
    ClickMe
        = shape(this, QStringLiteral("ClickMe"), palette().color(QPalette::WindowText), twips(8280, 5280, 375, 375));
    // A shape is drawn on its container's own surface, beneath every control on it: where the
    // scene area covers ClickMe's place (on screens wider than 1024 pixels, or maximized), the
    // picture hides it.
    ClickMe->lower();

    // The speed menu is never in a menu bar: it only pops up.
    menu = new QMenu(QStringLiteral("Timer"), this);
    menu->setObjectName(QStringLiteral("menu"));
    // The speed in force is marked: one entry at a time.
    auto* speedGroup = new QActionGroup(menu);
    for (int16_t i = 0; i < int16_t(TextSpeeds.size()); ++i) {
        speedmenu[size_t(i)] = menu->addAction(QString::fromUtf16(TextSpeeds[size_t(i)].label));
        speedmenu[size_t(i)]->setObjectName(indexed("speedmenu", size_t(i)));
        speedmenu[size_t(i)]->setCheckable(true);
        speedGroup->addAction(speedmenu[size_t(i)]);
        connect(speedmenu[size_t(i)], &QAction::triggered, this, on([i](Run& run) { run.chooseSpeed(i); }));
    }

    // A click while looking back brings the rows back to where the text stands, and no more.
    connect(BtlStrCom, &QPushButton::clicked, this, on([](Run& run) {
        if (!run.endLookBack())
            run.BtlStrCom_Click();
    }));
    connect(SetCom, &QPushButton::clicked, this, on([](Run& run) {
        run.endLookBack();
        run.SetCom_Click();
    }));
    for (int16_t i = 0; i < int16_t(Com.size()); ++i)
        connect(Com[size_t(i)], &QPushButton::clicked, this, on([i](Run& run) { run.Com_Click(i); }));

    // The player's comforts, over the picture: the look back's mark and the volume's note.
    auto note = [this](const QString& name, QColor color) {
        auto* label = new QLabel(Pic);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: rgba(0, 0, 0, 160);"
                                            " padding: 0.1em 0.4em; }")
                                 .arg(color.name()));
        label->hide();
        return label;
    };
    lookBackMark_ = note(QStringLiteral("lookBackMark"), QColor(255, 255, 160));
    volumeNote_ = note(QStringLiteral("volumeNote"), Qt::white);
    volumeNoteTime_.setSingleShot(true);
    volumeNoteTime_.setInterval(VolumeNoteMs);
    auto* opacity = new QGraphicsOpacityEffect(volumeNote_);
    volumeNote_->setGraphicsEffect(opacity);
    volumeNoteFade_ = new QPropertyAnimation(opacity, "opacity", volumeNote_);
    volumeNoteFade_->setDuration(VolumeNoteFadeMs);
    volumeNoteFade_->setStartValue(1.0);
    volumeNoteFade_->setEndValue(0.0);
    connect(&volumeNoteTime_, &QTimer::timeout, volumeNoteFade_, [this] { volumeNoteFade_->start(); });
    connect(volumeNoteFade_, &QPropertyAnimation::finished, volumeNote_, &QWidget::hide);

    // Each button's key in its tool tip; the keys reach the window wherever the focus is.
    BtlStrCom->setToolTip(QCoreApplication::translate("Screen", "Key: N (Space or Enter once the last line shows)"));
    SetCom->setToolTip(QCoreApplication::translate("Screen", "Key: S"));
    for (size_t i = 0; i < Com.size(); ++i)
        Com[i]->setToolTip(QCoreApplication::translate("Screen", "Key: %1 (or the arrow keys and Enter)").arg(i + 1));
    for (QPushButton* b : buttons())
        b->installEventFilter(this);
    // The window itself holds the focus until the keys move it to a button: Qt would give the
    // first button the focus on the window's activation, where Space and Enter would press it.
    setFocusPolicy(Qt::ClickFocus);
    setFocus();
}

Fom::~Fom() = default;

TextRow* Fom::newRow(QList<TextRow*>& array, QColor color, const QString& caption, bool shadow)
{
    const auto index = int16_t(array.size());
    auto onClick = shadow ? on([index](Run& run) { run.lblBak_Click(index); })
                          : on([index](Run& run) { run.Lbl_Click(index); });
    auto* row = new TextRow(Pic, color, caption, std::move(onClick), &lineImages_);
    row->setShadow(shadow);
    row->setObjectName(indexed(shadow ? "lblBak" : "Lbl", size_t(index)));
    array.append(row);
    return row;
}

void Fom::start()
{
    // The frame known before the window shows gives the first layout its final size: the scene
    // is not laid out, and its picture decoded, a second time once the window is framed. The
    // window manager answers while the game loads.
    FrameAhead frame(*this);
    run_.dispatch([this] { run_.Form_Load(); });
    if (const std::optional<QMargins> margins = frame.answer()) {
        frameAhead_ = inWindowPixels(*margins);
        relayout();
    }
    QPoint place = centred(seams_.screen(*this), size() + frameSize());
    // With the frame known, Qt places the inside where it is asked, and the frame around it.
    if (frameAhead_)
        place += QPoint(frameAhead_->left(), frameAhead_->top());
    else
        placedUnframed_ = place;
    move(place);
    show();
}

QPoint Fom::centred(const Screen& screen, QSize outer)
{
    const QRect area = screen.available.isValid() ? screen.available : QRect(0, 0, screen.width, screen.width);
    return QPoint(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

void Fom::centreFramed(const Screen& screen)
{
    const std::optional<QPoint> placed = std::exchange(placedUnframed_, std::nullopt);
    const std::optional<QMargins> frame = frameExtents(*this);
    if (!placed || !frame || geometry().topLeft() != *placed)
        return;
    // The inside's place, in device pixels on the screen, with the frame centred around it.
    const qreal ratio = devicePixelRatioF();
    const QPoint outside = centred(screen, outerWindowSize(screen));
    const QPoint inside(int(std::lround(outside.x() * ratio)) + frame->left(),
        int(std::lround(outside.y() * ratio)) + frame->top());
    askServerPlace(*this, inside);
}

void Fom::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || shown_)
        return;
    shown_ = true;
    if (QWindow* handle = windowHandle()) {
        connect(handle, &QWindow::screenChanged, this, [this] {
            followScreen();
            relayout();
            // The same size on a screen of another scale factor is other device pixels.
            followSceneArea();
        });
        followScreen();
    }
    // A manager that gives its frame without a move (KWin keeps the inside where it was asked)
    // tells nothing of it: the check sees it.
    sizeCheck_.start(SizeCheckMs);
    // The window becomes active once, after it is first shown: also where no window manager
    // ever reports it active. Later activations do not reset the game.
    QMetaObject::invokeMethod(
        this, [this] { activate(); }, Qt::QueuedConnection);
}

void Fom::activate()
{
    if (activated_)
        return;
    activated_ = true;
    run_.dispatch([this] { run_.Form_Activate(); });
}

void Fom::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutForWindow();
}

void Fom::layOutForWindow()
{
    // After a fatal failure the run takes no more events, but the window is still the game's
    // behind the report: it keeps its size and its controls their places.
    if (run_.isHalted())
        Form_Resize();
    else
        run_.dispatch([this] { Form_Resize(); });
}

void Fom::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // The frame is known only once the window manager has framed the window, after the reset
    // has drawn the first scene: the outer size is laid out again, and the bars follow their
    // frames at once, as they would have stood had the frame been known from the start.
    if (frameSize() != laidOutFrame_)
        relayout();
}

void Fom::followScreen()
{
    disconnect(screenGeometry_);
    disconnect(screenArea_);
    const QWindow* handle = windowHandle();
    QScreen* current = handle ? handle->screen() : nullptr;
    if (!current)
        return;
    screenGeometry_ = connect(current, &QScreen::geometryChanged, this, [this] { relayout(); });
    screenArea_ = connect(current, &QScreen::availableGeometryChanged, this, [this] { relayout(); });
}

void Fom::followSceneArea()
{
    run_.dispatch([this] { run_.sceneAreaChanged(); });
    paintHeldPicture();
}

void Fom::relayout()
{
    layOutForWindow();
    placeBars();
}

void Fom::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Maximized, full screen or restored: a window manager may tell the state after the new
    // size, so the layout runs again for the state the window is in now.
    if (event->type() == QEvent::WindowStateChange) {
        relayout();
        redrawAfterStateChange();
    }
}

void Fom::redrawAfterStateChange()
{
    // On Wayland the state the compositor configures takes effect with the next frame. Qt may
    // have drawn the window for its new state before the configure came (KWin's comes a few
    // milliseconds after the frame out of full screen): Qt acknowledges it, but with nothing
    // to draw no frame follows, and the compositor keeps the window full screen where a text
    // no longer moves. The whole window is drawn again a moment later, and again after.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    for (const int ms : {50, 250, 1000})
        QTimer::singleShot(ms, this, [this] { update(); });
}

bool Fom::sizable() const { return !(windowState() & Unsizable); }

void Fom::askForSize(QSize client)
{
    // Shown on X11, the window manager is asked for the size alone, and Qt learns it from the
    // manager's answer. Qt's own request would carry the place Qt last heard of, which during a
    // drag of the left or top border lags a step behind the pointer: the window would end where
    // the drag was a step before.
    // While a button is held the manager may be resizing the window by its border: one (mutter)
    // answers a request then with a move, and lets the border run ahead of the pointer. The
    // check asks once the drag is over.
    if (isVisible() && dragMayGoOn())
        return;
    if (isVisible() && askServerSize(*this, inDevicePixels(client)))
        return;
    resize(client);
}

bool Fom::dragMayGoOn()
{
    // Released since the last look, the manager may not have seen the release yet: a request
    // now would reach it within the drag (openbox then puts the dragged edge back).
    const bool held = pointerHeld(*this);
    return std::exchange(pointerWasHeld_, held) || held;
}

QSize Fom::inDevicePixels(QSize size) const
{
    const qreal ratio = devicePixelRatioF();
    return QSize(int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio)));
}

QSize Fom::inWindowPixels(QSize device) const
{
    const qreal ratio = devicePixelRatioF();
    return QSize(int(std::lround(device.width() / ratio)), int(std::lround(device.height() / ratio)));
}

QMargins Fom::inWindowPixels(const QMargins& device) const
{
    // Each side as Qt turns it into the window's pixels.
    const qreal ratio = devicePixelRatioF();
    auto side = [ratio](int pixels) { return int(std::lround(pixels / ratio)); };
    return QMargins(side(device.left()), side(device.top()), side(device.right()), side(device.bottom()));
}

void Fom::checkSize()
{
    if (!isVisible() || !sizable())
        return;
    const QSize client = layoutSize();
    // What the server says the window has, in the window's pixels: the manager may round a
    // size in device pixels to its own steps.
    const std::optional<QSize> real = serverSize(*this);
    const bool realRight = !real || inWindowPixels(*real) == client;
    if (size() == client && frameSize() == laidOutFrame_ && realRight) {
        sizeAsked_ = 0;
        // Shown on X11 but not framed yet: looked at again until the manager has framed it, for
        // a few seconds at most (without a manager nothing ever frames it).
        if (unframedChecks_ < UnframedChecks && real && !frameExtents(*this)) {
            ++unframedChecks_;
            sizeCheck_.start(SizeCheckMs << SizeCheckBackOff);
        }
        return;
    }
    // The frame may have changed with no move to tell of it (a window restored from maximized
    // gets its borders back where it stood), the manager may have ignored the request while it
    // held a drag: laid out again for the window as it is, the size asked for again, and
    // checked again later.
    sizeAsked_ = std::min(sizeAsked_ + 1, SizeCheckBackOff);
    relayout();
    if (size() == client && !realRight && !dragMayGoOn())
        askServerSize(*this, inDevicePixels(client));
}

void Fom::closeEvent(QCloseEvent* event)
{
    run_.dispatch([this] { run_.Form_Unload(); });
    event->accept();
}

bool Fom::comfortKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    // "+" is a shifted key on most layouts, and "=" on some.
    const bool shifted = plain || modifiers == Qt::ShiftModifier;
    switch (event.key()) {
    case Qt::Key_M:
        if (!plain || event.isAutoRepeat())
            return false;
        run_.dispatch([this] { run_.toggleMute(); });
        return true;
    case Qt::Key_Minus:
    case Qt::Key_9:
        if (!plain)
            return false;
        run_.dispatch([this] { run_.lowerVolume(); });
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_0:
        if (!(event.key() == Qt::Key_0 ? plain : shifted))
            return false;
        run_.dispatch([this] { run_.raiseVolume(); });
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!plain)
            return false;
        lookBack(event.key() == Qt::Key_PageUp ? 1 : -1);
        return true;
    default:
        return false;
    }
}

void Fom::lookBack(int lines)
{
    run_.dispatch([this, lines] { run_.lookBackBy(lines); });
}

void Fom::wheelEvent(QWheelEvent* event)
{
    // A step of the wheel is 120 eighths of a degree; a touchpad turns it a little at a time.
    wheelAngle_ += event->angleDelta().y();
    const int steps = wheelAngle_ / 120;
    wheelAngle_ -= steps * 120;
    if (steps != 0)
        lookBack(steps);
    event->accept();
}

void Fom::keyPressEvent(QKeyEvent* event)
{
    if (playKey(*event))
        return;
    QWidget::keyPressEvent(event);
}

bool Fom::event(QEvent* event)
{
    // Tab is the window's before Qt moves the focus by it: only among the buttons shown.
    if (event->type() == QEvent::KeyPress && playKey(*static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::event(event);
}

bool Fom::eventFilter(QObject* watched, QEvent* event)
{
    // A focused button hands its keys to the window first, so that each key does the same
    // wherever the focus is; the mouse puts the focus ring away.
    switch (event->type()) {
    case QEvent::KeyPress:
        if (playKey(*static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::KeyRelease:
        // A button pressed by a key is clicked at its press: its release must not click again.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
            return true;
        break;
    case QEvent::MouseButtonPress:
        setKeyed(false);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool Fom::playKey(const QKeyEvent& key)
{
    // Space and Enter bring the next line as a click on the picture does: one tick a press,
    // so a key held down does not race through the text. Once the text has ended and 押 shows,
    // they are a click on 押; on a button the keys focused, a click on that button. 1, 2 and 3
    // are the actions in their order on screen, the arrows move among them; N is 押 at any
    // time, S is 設定; Tab and Shift+Tab move among the buttons shown, Escape takes the focus
    // away. F11 enters and leaves full screen. M, -, + (=), 9 and 0 are the music's volume, Page Up
    // and Page Down the look back. Every other key does nothing. A key held down presses once.
    const bool plain = (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool halted = run_.isHalted();
    auto press = [&](QPushButton* button) {
        if (!key.isAutoRepeat() && !halted && button->isVisible())
            button->click();
        return true;
    };
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    if (focused && !focused->isVisible())
        focused = nullptr;
    if (comfortKey(key))
        return true;
    // Looking back, Space and Enter only bring the rows back to where the text stands.
    const bool next = key.key() == Qt::Key_Space || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    if (next && plain && run_.text().lookingBack()) {
        if (!key.isAutoRepeat())
            run_.dispatch([this] { run_.endLookBack(); });
        return true;
    }
    switch (key.key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!plain)
            return false;
        if (focused && keyed_)
            return press(focused);
        if (key.isAutoRepeat())
            return true;
        if (textEnded() && run_.BtlStrCom().visible && !halted)
            BtlStrCom->click();
        else
            run_.dispatch([this] { run_.Pic_Click(); });
        return true;
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
        if (!plain)
            return false;
        return press(Com[size_t(key.key() - Qt::Key_1)]);
    case Qt::Key_N:
        return plain && press(BtlStrCom);
    case Qt::Key_S:
        if (!plain)
            return false;
        speedByKey_ = true;
        press(SetCom);
        speedByKey_ = false;
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (!plain)
            return false;
        QList<QPushButton*> actions;
        for (QPushButton* action : Com)
            if (action->isVisible())
                actions.append(action);
        // Com(0) stands at the top: down and right go on to Com(1).
        if (!actions.isEmpty())
            moveFocus(actions, key.key() == Qt::Key_Down || key.key() == Qt::Key_Right ? 1 : -1);
        return true;
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if ((key.modifiers() & ~Qt::ShiftModifier) != Qt::NoModifier)
            return false;
        moveFocus(shownButtons(), key.key() == Qt::Key_Tab && !(key.modifiers() & Qt::ShiftModifier) ? 1 : -1);
        return true;
    case Qt::Key_Escape:
        if (!plain || !focused)
            return false;
        setFocus();
        setKeyed(false);
        return true;
    case Qt::Key_F11:
        if (key.modifiers() != Qt::NoModifier)
            return false;
        if (!key.isAutoRepeat()) {
            const bool on = !(windowState() & Qt::WindowFullScreen);
            if (!askFullScreen(*this, on))
                setWindowState(windowState() ^ Qt::WindowFullScreen);
        }
        return true;
    default:
        return false;
    }
}

std::array<QPushButton*, 5> Fom::buttons() const { return {SetCom, Com[0], Com[1], Com[2], BtlStrCom}; }

QList<QPushButton*> Fom::shownButtons() const
{
    QList<QPushButton*> shown;
    for (QPushButton* button : buttons())
        if (button->isVisible())
            shown.append(button);
    return shown;
}

void Fom::moveFocus(const QList<QPushButton*>& buttons, int step)
{
    if (buttons.isEmpty())
        return;
    const auto at = buttons.indexOf(qobject_cast<QPushButton*>(focusWidget()));
    const auto count = buttons.size();
    const auto next = at < 0 ? (step > 0 ? 0 : count - 1) : ((at + step) % count + count) % count;
    setKeyed(true);
    buttons[next]->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void Fom::setKeyed(bool keyed)
{
    if (keyed == keyed_)
        return;
    keyed_ = keyed;
    for (QPushButton* button : buttons()) {
        button->setProperty("keyed", keyed);
        // A style sheet reads a property only when the widget is polished again.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

void Fom::announce(const QString& message)
{
    if (!QAccessible::isActive() || message.isEmpty())
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Qt that has announcements of its own tells the message alone, and screen readers read it
    // without a word of their own before it.
    QAccessibleAnnouncementEvent announced(this, message);
    QAccessible::updateAccessibility(&announced);
#else
    // Enough for a screen reader a few seconds behind lines that come ten a second.
    constexpr size_t KeptAnnouncements = 64;
    announcements_.push_back(new Announcement(this, message));
    if (announcements_.size() > KeptAnnouncements) {
        delete announcements_.front();
        announcements_.pop_front();
    }
#endif
}

bool Fom::textEnded() const
{
    // The line read ahead is the end marker (or holds it) once the last line is in the bottom
    // row, and stays so after the tick that met it; each scene's load forgets it. (The current
    // line is no sign: it keeps the marker into the next scene until that scene's first tick.)
    return run_.text().nextLine().contains(EndMarker);
}

QSize Fom::frameSize() const
{
    // Qt knows no frame before the window shows; the one its manager told ahead stands in.
    auto across
        = [](const QMargins& frame) { return QSize(frame.left() + frame.right(), frame.top() + frame.bottom()); };
    if (!isVisible() && frameAhead_)
        return across(*frameAhead_);
    // Shown on X11, the frame as the manager has it now, which Qt may not have heard of yet.
    if (const std::optional<QMargins> frame = isVisible() ? frameExtents(*this) : std::nullopt)
        return across(inWindowPixels(*frame));
    return frameGeometry().size() - geometry().size();
}

QSize Fom::layoutSize() const { return outerWindowSize(seams_.screen(*this)) - frameSize(); }

void Fom::Form_Resize()
{
    // The screen the window stands on now: it may have moved, or the screen changed.
    const Screen screen = seams_.screen(*this);
    // A minimized, maximized or full-screen window cannot take the layout's size: it gets its
    // size back once restored. Maximized or full screen, the 6 × 5 layout stands at the
    // largest unit that fits, centred on the black window, so that nothing is out of shape.
    const bool fitted = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    if (sizable()) {
        laidOutFrame_ = frameSize();
        // Placed before the manager told its frame, and not moved since: centred again, frame
        // included, once the frame is known.
        if (placedUnframed_ && isVisible() && !laidOutFrame_.isNull())
            centreFramed(screen);
        const QSize client = outerWindowSize(screen) - laidOutFrame_;
        if (size() != client)
            askForSize(client);
        // A window manager that holds a drag of the border may ignore the request, and tell
        // nothing when the drag ends: the size is checked once it has answered.
        if (isVisible())
            sizeCheck_.start(SizeCheckMs << sizeAsked_);
    }
    const QRect content = fitted ? fittedLayout(size()) : rect();
    auto place = [&](QWidget* control, const QRectF& units) {
        control->setGeometry(unitsToPixels(units, places::WindowUnits, content.size()).translated(content.topLeft()));
    };
    place(Pic, places::Pic);
    Pic->setUserScale(places::SceneUnits.width(), places::SceneUnits.height());
    for (int i = 0; i < Lbl.size(); ++i) {
        Pic->moveChild(Lbl[i], places::Lbl(i));
        Pic->moveChild(lblBak[i], places::lblBak(i));
        lblBak[i]->lower();
    }
    for (size_t i = 0; i < StrtesBak.size(); ++i)
        Pic->moveChild(StrtesBak[i], run_.battle().StrtesBak()[i].place);
    place(BtlStrCom, places::BtlStrCom);
    place(SetCom, places::SetCom);
    for (size_t i = 0; i < Com.size(); ++i)
        place(Com[i], places::Com(int(i)));
    // Maximized, the scene area is larger than the unit makes it: the text and the outlines
    // follow the area, so that they keep their share of the rows.
    float unit = layoutUnit(screen);
    if (fitted && !(windowState() & Qt::WindowMinimized))
        unit = float(std::min(Pic->width(), Pic->height()) * TwipsPerPixel) / 5.0f;
    setTextScale(textScale(unit));
    placeNotes();
    Pic->setVisible(true);
    placeReport();
}

void Fom::reportChanged()
{
    const QString& message = run_.loadReport();
    if (!message.isEmpty())
        writeToTerminal(stderr, QStringLiteral("olvenna: ") + message + u'\n');
    if (!reportBar_ && message.isEmpty())
        return;
    if (!reportBar_) {
        // Over the top of the scene area, above the rows: the picture and text stay beneath.
        reportBar_ = new QLabel(Pic);
        reportBar_->setObjectName(QStringLiteral("report"));
        reportBar_->setWordWrap(true);
        reportBar_->setTextFormat(Qt::PlainText);
        reportBar_->setAutoFillBackground(true);
        QPalette colours = reportBar_->palette();
        colours.setColor(QPalette::Window, QColor(110, 0, 0));
        colours.setColor(QPalette::WindowText, Qt::white);
        reportBar_->setPalette(colours);
        // Clicks go on to the scene area beneath.
        reportBar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    reportBar_->setText(
        QCoreApplication::translate("Fom", "%1\nThe game goes on: once the file is saved again, the scene loads again.")
            .arg(message));
    reportBar_->setVisible(!message.isEmpty());
    placeReport();
}

void Fom::placeReport()
{
    if (!reportBar_ || reportBar_->isHidden())
        return;
    QFont font = reportBar_->font();
    font.setPixelSize(std::max(12, Pic->height() / 32));
    reportBar_->setFont(font);
    const int margin = font.pixelSize() / 2;
    reportBar_->setContentsMargins(margin, margin, margin, margin);
    reportBar_->setGeometry(0, 0, Pic->width(), std::min(Pic->height(), reportBar_->heightForWidth(Pic->width())));
    reportBar_->raise();
}

void Fom::setTextScale(double scale)
{
    for (QList<TextRow*>* rows : {&Lbl, &lblBak})
        for (TextRow* row : *rows)
            row->setTextScale(scale);
    // The gauges' outlines are one pixel wide where the text has its 1024-pixel size.
    for (const auto* gauge : {&Strtes, &StrtesBak})
        for (Shape* shape : *gauge)
            shape->setLineWidth(scale);
    if (scale == captionScale_)
        return;
    captionScale_ = scale;
    // Captions are a few characters in a box far wider than they are: a whole pixel size is
    // close enough. The popup's entries grow with them, so that they stay readable.
    const QFont font = scaledFont(scale);
    for (QWidget* caption :
        {static_cast<QWidget*>(BtlStrCom), static_cast<QWidget*>(SetCom), static_cast<QWidget*>(Com[0]),
            static_cast<QWidget*>(Com[1]), static_cast<QWidget*>(Com[2]), static_cast<QWidget*>(menu)})
        caption->setFont(font);
    // The style sizes a menu's entries for small fonts: in a large one it keeps too little room
    // beside the text, and cuts the longer captions short.
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QAction* entry : speedmenu)
        widest = std::max(widest, metrics.horizontalAdvance(entry->text()));
    menu->setMinimumWidth(widest + 3 * metrics.height());
}

// ---- the view

void Fom::rowsChanged()
{
    const Text& text = run_.text();
    // A line that rises into the bottom row, every row above taking the line below it, is told
    // to a screen reader: the line alone.
    bool rose = Lbl.size() == qsizetype(text.Lbl().size()) && Lbl.size() > 1 && QAccessible::isActive();
    for (qsizetype i = 0; rose && i + 1 < Lbl.size(); ++i)
        rose = text.Lbl()[size_t(i)].caption == Lbl[i + 1]->text();
    const Label& bottom = text.Lbl().back();
    if (rose && bottom.visible && !bottom.caption.trimmed().isEmpty())
        announce(bottom.caption.trimmed());
    // Rows made at run time are copies of element 0: same place, colour and caption.
    while (Lbl.size() < qsizetype(text.Lbl().size())) {
        newRow(lblBak, lblBak[0]->color(), lblBak[0]->text(), true)->setGeometry(lblBak[0]->geometry());
        newRow(Lbl, Lbl[0]->color(), Lbl[0]->text(), false)->setGeometry(Lbl[0]->geometry());
    }
    // Looking back, each row and its shadow show the line the row held that many lines earlier.
    const bool back = text.lookingBack();
    for (qsizetype i = 0; i < Lbl.size(); ++i) {
        const Label& row = text.Lbl()[size_t(i)];
        const Label& shadow = text.lblBak()[size_t(i)];
        const QString shown = back ? text.shownCaption(size_t(i)) : QString();
        lblBak[i]->setText(back ? shown : shadow.caption);
        lblBak[i]->setVisible(shadow.visible);
        Lbl[i]->setText(back ? shown : row.caption);
        Lbl[i]->setVisible(row.visible);
    }
    if (back) {
        lookBackMark_->setText(QStringLiteral("▲ %1行前").arg(text.lookBack()));
        placeNotes();
        // Above the rows made after it.
        lookBackMark_->raise();
    }
    lookBackMark_->setVisible(back);
}

void Fom::volumeChanged()
{
    volumeNote_->setText(run_.volume().note());
    volumeNoteFade_->stop();
    static_cast<QGraphicsOpacityEffect*>(volumeNote_->graphicsEffect())->setOpacity(1);
    placeNotes();
    volumeNote_->show();
    volumeNote_->raise();
    volumeNoteTime_.start();
}

void Fom::placeNotes()
{
    const QFont font = scaledFont(captionScale_);
    for (QLabel* label : {lookBackMark_, volumeNote_}) {
        label->setFont(font);
        label->adjustSize();
    }
    // The note in the top left corner, the mark in the top right: each over the end of the
    // top row, where a centred line is least often.
    volumeNote_->move(0, 0);
    lookBackMark_->move(Pic->width() - lookBackMark_->width(), 0);
}

void Fom::pictureChanged()
{
    Pic->Cls();
    if (run_.picture().PicPainted()) {
        // Both rectangles in pixels: the whole picture over the whole scene area.
        Pic->setPixelScale();
        paintHeldPicture();
    }
    if (run_.picture().PicVisible())
        Pic->setVisible(true);
}

void Fom::paintHeldPicture()
{
    const QImage& picture = run_.picture().E();
    if (run_.picture().PicPainted())
        Pic->PaintPicture(picture, QRectF(0, 0, Pic->scaleWidth(), Pic->scaleHeight()), QRectF(picture.rect()),
            run_.picture().E());
}

void Fom::gaugesChanged()
{
    placeBars();
    const Battle& battle = run_.battle();
    for (size_t i = 0; i < StrtesBak.size(); ++i)
        StrtesBak[i]->setValue(battle.gauge()[i]);
    for (size_t i = 0; i < Strtes.size(); ++i) {
        Strtes[i]->setVisible(battle.Strtes()[i].visible);
        StrtesBak[i]->setVisible(battle.StrtesBak()[i].visible);
    }
}

// The bars stand where the battle put them, in the scene area's units whatever its scale.
void Fom::placeBars()
{
    for (size_t i = 0; i < Strtes.size(); ++i)
        Strtes[i]->setGeometry(unitsToPixels(run_.battle().Strtes()[i].place, places::SceneUnits, Pic->size()));
}

void Fom::buttonsChanged()
{
    // A focused button that goes leaves the focus with no button: Qt would hand it on to the
    // next, where Space and Enter would press what the player never chose. (設定 always shows.)
    auto show = [this](QPushButton* button, bool visible) {
        if (!visible && focusWidget() == button)
            setFocus();
        button->setVisible(visible);
    };
    show(BtlStrCom, run_.BtlStrCom().visible);
    for (size_t i = 0; i < Com.size(); ++i)
        show(Com[i], run_.battle().Com()[i].visible);
}

void Fom::timersChanged()
{
    // While the player looks back, the text's timer waits.
    TimerState text = run_.text().LblTim();
    text.enabled = text.enabled && !run_.text().lookingBack();
    LblTim.follow(text);
    TaiTime.follow(run_.battle().TaiTime());
    BtlTime.follow(run_.battle().BtlTime());
    // The wait and the battle's round as they begin, and the battle's end, told to a screen
    // reader: the battle by its number, nothing of the action that wins it.
    const bool waiting = run_.battle().TaiTime().enabled;
    const bool battling = run_.battle().BtlTime().enabled;
    const int stage = run_.stageNo();
    // After the last battle the wait leads to the ending.
    if (waiting && !waiting_)
        announce(isEndingName(QString::number(stage))
                ? QCoreApplication::translate("Screen", "Waiting")
                : QCoreApplication::translate("Screen", "Waiting for battle %1").arg(stage));
    if (battling && !battling_)
        announce(QCoreApplication::translate("Screen", "Battle %1").arg(stage));
    if (!battling && battling_ && !run_.isHalted())
        announce(run_.battle().gauge()[1] <= 0 ? QCoreApplication::translate("Screen", "Battle %1 won").arg(stage)
                                               : QCoreApplication::translate("Screen", "Battle %1 lost").arg(stage));
    waiting_ = waiting;
    battling_ = battling;
}

void Fom::popupSpeedMenu()
{
    for (int16_t i = 0; i < int16_t(speedmenu.size()); ++i)
        speedmenu[size_t(i)]->setChecked(speedInterval(i) == run_.text().LblTim().interval);
    // Opened by its key, the popup stands at 設定; opened by the mouse, at the pointer. For the
    // keys and for a screen reader the speed in force is chosen, for the arrows to go on from
    // and to be read out.
    menu->popup(speedByKey_ ? SetCom->mapToGlobal(QPoint(0, SetCom->height())) : QCursor::pos());
    if (speedByKey_ || QAccessible::isActive())
        for (QAction* entry : speedmenu)
            if (entry->isChecked())
                menu->setActiveAction(entry);
}

void Fom::fatal(const QString& message)
{
    if (seams_.fatal)
        seams_.fatal(message);
}

} // namespace olvenna
