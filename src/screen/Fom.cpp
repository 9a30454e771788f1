// The window's controls at their design-time places, and the wiring of every event to its
// handler. Places are given in twips, as the window was designed.
#include "Fom.h"

#include "base/Places.h"
#include "fonts.h"
#include "layout.h"
#include "x11.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMetaObject>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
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

// How long after a layout the window's real size is checked: the window manager has long
// answered by then, and a drag it held has ended or goes on (then the check comes again,
// later each time, so that a manager that never gives the size is not asked without end).
constexpr int SizeCheckMs = 100;
constexpr int SizeCheckBackOff = 3; // at most 800 ms between checks
constexpr int UnframedChecks = 8;   // how many checks look for a frame still to come

constexpr Qt::WindowStates Unsizable = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, const QRect& place)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(place);
    // Played with the mouse: a key must never press a button that nothing shows as chosen.
    b->setFocusPolicy(Qt::NoFocus);
    // A graphical button: its back colour is drawn.
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: black;"
                                    " border: 2px outset %2; }"
                                    "QPushButton:pressed { border-style: inset; }")
                         .arg(ButtonBack.name(), ButtonBack.darker(140).name()));
    return b;
}

Shape* shape(QWidget* parent, const QString& name, QColor outline, const QRect& place)
{
    auto* s = new Shape(parent, outline);
    s->setObjectName(name);
    s->setGeometry(place);
    return s;
}

QString indexed(const char* name, size_t index) { return QLatin1String(name) + QString::number(index); }

} // namespace

Fom::Fom(Seams seams)
    : seams_(std::move(seams))
    , run_(seams_.run, *this)
    , LblTim(this, "LblTim", on([](Run& run) { run.text().LblTim_Timer(); }))
    , TaiTime(this, "TaiTime", on([](Run& run) { run.battle().TaiTime_Timer(); }))
    , BtlTime(this, "BtlTime", on([](Run& run) { run.battle().BtlTime_Timer(); }))
{
    setWindowTitle(QStringLiteral("Olvenna"));
    setWindowIcon(QIcon(QStringLiteral(":/icon/olvenna.png")));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::black);
    setPalette(black);
    resize(10650 / TwipsPerPixel, 6810 / TwipsPerPixel);
    sizeCheck_.setSingleShot(true);
    connect(&sizeCheck_, &QTimer::timeout, this, [this] { checkSize(); });

    BtlStrCom = button(this, QStringLiteral("BtlStrCom"), QStringLiteral("押"), twips(0, 0, 1575, 375));
    SetCom = button(this, QStringLiteral("SetCom"), QStringLiteral("設定"), twips(240, 1680, 1575, 375));

    // Resized, the box paints the held picture again, decoded anew for it, and the next scenes'
    // are decoded for it.
    Pic = new PictureBox(this, on([](Run& run) { run.text().Pic_Click(); }), [this] { followSceneArea(); });
    Pic->setObjectName(QStringLiteral("Pic"));
    Pic->setGeometry(twips(2040, 240, 7695, 7695));
    Pic->hide();
    newRow(lblBak, ShadowColor, run_.text().lblBak()[0].caption, true)->setGeometry(twips(240, 840, 6495, 615));
    newRow(Lbl, TextColor, run_.text().Lbl()[0].caption, false)->setGeometry(twips(120, 0, 7815, 540));
    StrtesBak[0] = shape(Pic, indexed("StrtesBak", 0), PlayerGauge, twips(120, 1440, 15, 495));
    Strtes[0] = shape(Pic, indexed("Strtes", 0), PlayerGauge, twips(120, 1560, 15, 375));
    Strtes[1] = shape(Pic, indexed("Strtes", 1), OpponentGauge, twips(0, 2280, 15, 375));
    StrtesBak[1] = shape(Pic, indexed("StrtesBak", 1), OpponentGauge, twips(0, 2160, 15, 495));

    Com[2] = button(this, indexed("Com", 2), QStringLiteral("歌い唄"), twips(120, 1080, 1815, 495));
    Com[1] = button(this, indexed("Com", 1), QStringLiteral("泣き声"), twips(120, 600, 1815, 495));
    Com[0] = button(this, indexed("Com", 0), QStringLiteral("微笑み"), twips(120, 120, 1815, 495));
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
    const std::array<QString, 5> speeds{QStringLiteral("オフ"), QStringLiteral("速"), QStringLiteral("普"),
        QStringLiteral("遅"), QStringLiteral("超遅")};
    for (int16_t i = 0; i < int16_t(speeds.size()); ++i) {
        speedmenu[size_t(i)] = menu->addAction(speeds[size_t(i)]);
        speedmenu[size_t(i)]->setObjectName(indexed("speedmenu", size_t(i)));
        connect(speedmenu[size_t(i)], &QAction::triggered, this, on([i](Run& run) { run.text().speedmenu_Click(i); }));
    }

    connect(BtlStrCom, &QPushButton::clicked, this, on(&Run::BtlStrCom_Click));
    connect(SetCom, &QPushButton::clicked, this, on([](Run& run) { run.text().SetCom_Click(); }));
    for (int16_t i = 0; i < int16_t(Com.size()); ++i)
        connect(Com[size_t(i)], &QPushButton::clicked, this, on([i](Run& run) { run.battle().Com_Click(i); }));
}

Fom::~Fom() = default;

TextRow* Fom::newRow(QList<TextRow*>& array, QColor color, const QString& caption, bool shadow)
{
    const auto index = int16_t(array.size());
    auto onClick = shadow ? on([index](Run& run) { run.text().lblBak_Click(index); })
                          : on([index](Run& run) { run.text().Lbl_Click(index); });
    auto* row = new TextRow(Pic, color, caption, std::move(onClick), &lineImages_);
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
        // Each side as Qt turns it into the window's pixels once the window shows.
        const qreal ratio = devicePixelRatioF();
        auto side = [ratio](int pixels) { return int(std::lround(pixels / ratio)); };
        frameAhead_
            = QMargins(side(margins->left()), side(margins->top()), side(margins->right()), side(margins->bottom()));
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

void Fom::checkSize()
{
    if (!isVisible() || !sizable())
        return;
    const QSize client = layoutSize();
    // What the server says the window has, in the window's pixels: the manager may round a
    // size in device pixels to its own steps.
    const std::optional<QSize> real = serverSize(*this);
    const qreal ratio = devicePixelRatioF();
    const bool realRight
        = !real || QSize(int(std::lround(real->width() / ratio)), int(std::lround(real->height() / ratio))) == client;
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

void Fom::keyPressEvent(QKeyEvent* event)
{
    // Space and Enter bring the next line as a click on the picture does: one tick a press,
    // so a key held down does not race through the text. Once the text has ended and 押 shows,
    // they are a click on 押. F11 enters and leaves full screen. Every other key does nothing.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (plain) {
            if (event->isAutoRepeat())
                return;
            if (textEnded() && run_.BtlStrCom().visible && !run_.isHalted())
                BtlStrCom->click();
            else
                run_.dispatch([this] { run_.text().Pic_Click(); });
            return;
        }
        break;
    case Qt::Key_F11:
        if (event->modifiers() == Qt::NoModifier) {
            if (!event->isAutoRepeat()) {
                const bool on = !(windowState() & Qt::WindowFullScreen);
                if (!askFullScreen(*this, on))
                    setWindowState(windowState() ^ Qt::WindowFullScreen);
            }
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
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
    if (!isVisible() && frameAhead_)
        return QSize(frameAhead_->left() + frameAhead_->right(), frameAhead_->top() + frameAhead_->bottom());
    // Shown on X11, the frame as the manager has it now, which Qt may not have heard of yet.
    if (const std::optional<QMargins> frame = isVisible() ? frameExtents(*this) : std::nullopt) {
        // Each side as Qt turns it into the window's pixels.
        const qreal ratio = devicePixelRatioF();
        auto side = [ratio](int pixels) { return int(std::lround(pixels / ratio)); };
        return QSize(side(frame->left()) + side(frame->right()), side(frame->top()) + side(frame->bottom()));
    }
    return frameGeometry().size() - geometry().size();
}

QSize Fom::layoutSize(const Screen& screen) const { return outerWindowSize(screen) - frameSize(); }

QSize Fom::layoutSize() const { return layoutSize(seams_.screen(*this)); }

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
        const QSize client = layoutSize(screen);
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
    Pic->setVisible(true);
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
    // Rows made at run time are copies of element 0: same place, colour and caption.
    while (Lbl.size() < qsizetype(text.Lbl().size())) {
        newRow(lblBak, lblBak[0]->color(), lblBak[0]->text(), true)->setGeometry(lblBak[0]->geometry());
        newRow(Lbl, Lbl[0]->color(), Lbl[0]->text(), false)->setGeometry(Lbl[0]->geometry());
    }
    for (qsizetype i = 0; i < Lbl.size(); ++i) {
        const Label& row = text.Lbl()[size_t(i)];
        const Label& shadow = text.lblBak()[size_t(i)];
        lblBak[i]->setText(shadow.caption);
        lblBak[i]->setVisible(shadow.visible);
        Lbl[i]->setText(row.caption);
        Lbl[i]->setVisible(row.visible);
    }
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
    BtlStrCom->setVisible(run_.BtlStrCom().visible);
    SetCom->setVisible(run_.SetCom().visible);
    for (size_t i = 0; i < Com.size(); ++i)
        Com[i]->setVisible(run_.battle().Com()[i].visible);
}

void Fom::timersChanged()
{
    LblTim.follow(run_.text().LblTim());
    TaiTime.follow(run_.battle().TaiTime());
    BtlTime.follow(run_.battle().BtlTime());
}

void Fom::popupSpeedMenu() { menu->popup(QCursor::pos()); }

void Fom::fatal(const QString& message)
{
    if (seams_.fatal)
        seams_.fatal(message);
}

} // namespace olvenna
