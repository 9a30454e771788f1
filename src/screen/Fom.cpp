// The window's controls at their design-time places, and the wiring of every event to its
// handler. Places are given in twips, as the window was designed.
#include "Fom.h"

#include "layout.h"

#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>
#include <QIcon>
#include <QMetaObject>
#include <QShowEvent>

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

QPushButton* button(QWidget* parent, const QString& caption, const QRect& place)
{
    auto* b = new QPushButton(caption, parent);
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

Shape* shape(QWidget* parent, QColor outline, const QRect& place)
{
    auto* s = new Shape(parent, outline);
    s->setGeometry(place);
    return s;
}

} // namespace

Fom::Fom(Seams seams)
    : run(seams.run, *this)
    , BgmTim(this, run.BgmTim, [this] { run.dispatch([this] { run.BgmTim_Timer(); }); })
    , LblTim(this, run.LblTim, [this] { run.dispatch([this] { run.LblTim_Timer(); }); })
    , TaiTime(this, run.TaiTime, [this] { run.dispatch([this] { run.TaiTime_Timer(); }); })
    , BtlTime(this, run.BtlTime, [this] { run.dispatch([this] { run.BtlTime_Timer(); }); })
    , seams_(std::move(seams))
{
    // The music timer's tick is the sound device's notice that a sound stopped: it never polls.
    seams_.run.audio.notifyStops(this, [this] {
        if (run.BgmTim.enabled)
            run.dispatch([this] { run.BgmTim_Timer(); });
    });
    setWindowTitle(QStringLiteral("Olvenna"));
    setWindowIcon(QIcon(QStringLiteral(":/icon/olvenna.png")));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::black);
    setPalette(black);
    resize(10650 / TwipsPerPixel, 6810 / TwipsPerPixel);

    BtlStrCom = button(this, QStringLiteral("押"), twips(0, 0, 1575, 375));
    SetCom = button(this, QStringLiteral("設定"), twips(240, 1680, 1575, 375));

    Pic = new PictureBox(this, [this] { run.dispatch([this] { run.Pic_Click(); }); });
    Pic->setGeometry(twips(2040, 240, 7695, 7695));
    Pic->hide();
    newRow(lblBak, ShadowColor, run.lblBak[0].caption, true)->setGeometry(twips(240, 840, 6495, 615));
    newRow(Lbl, TextColor, run.Lbl[0].caption, false)->setGeometry(twips(120, 0, 7815, 540));
    StrtesBak[0] = shape(Pic, PlayerGauge, twips(120, 1440, 15, 495));
    Strtes[0] = shape(Pic, PlayerGauge, twips(120, 1560, 15, 375));
    Strtes[1] = shape(Pic, OpponentGauge, twips(0, 2280, 15, 375));
    StrtesBak[1] = shape(Pic, OpponentGauge, twips(0, 2160, 15, 495));

    Com[2] = button(this, QStringLiteral("歌い唄"), twips(120, 1080, 1815, 495));
    Com[1] = button(this, QStringLiteral("泣き声"), twips(120, 600, 1815, 495));
    Com[0] = button(this, QStringLiteral("微笑み"), twips(120, 120, 1815, 495));
    // The default kind and outline colour of a shape: black, on the black window.
    ClickMe = shape(this, palette().color(QPalette::WindowText), twips(8280, 5280, 375, 375));
    // A shape is drawn on its container's own surface, beneath every control on it: where the
    // scene area covers ClickMe's place (on screens wider than 1024 pixels, or maximized), the
    // picture hides it.
    ClickMe->lower();

    // The speed menu is never in a menu bar: it only pops up.
    menu = new QMenu(QStringLiteral("Timer"), this);
    const std::array<QString, 5> speeds{QStringLiteral("オフ"), QStringLiteral("速"), QStringLiteral("普"),
        QStringLiteral("遅"), QStringLiteral("超遅")};
    for (int16_t i = 0; i < int16_t(speeds.size()); ++i) {
        speedmenu[i] = menu->addAction(speeds[i]);
        connect(speedmenu[i], &QAction::triggered, this,
            [this, i] { run.dispatch([this, i] { run.speedmenu_Click(i); }); });
    }

    connect(BtlStrCom, &QPushButton::clicked, this, [this] { run.dispatch([this] { run.BtlStrCom_Click(); }); });
    connect(SetCom, &QPushButton::clicked, this, [this] { run.dispatch([this] { run.SetCom_Click(); }); });
    for (int16_t i = 0; i < int16_t(Com.size()); ++i)
        connect(Com[i], &QPushButton::clicked, this, [this, i] { run.dispatch([this, i] { run.Com_Click(i); }); });
}

Fom::~Fom() = default;

TextRow* Fom::newRow(QList<TextRow*>& array, QColor color, const QString& caption, bool shadow)
{
    const auto index = int16_t(array.size());
    auto onClick = shadow
        ? std::function<void()>([this, index] { run.dispatch([this, index] { run.lblBak_Click(index); }); })
        : std::function<void()>([this, index] { run.dispatch([this, index] { run.Lbl_Click(index); }); });
    auto* row = new TextRow(Pic, color, caption, std::move(onClick));
    array.append(row);
    return row;
}

void Fom::start()
{
    run.dispatch([this] { run.Form_Load(); });
    const Screen screen = seams_.screen(*this);
    const QRect area = screen.available.isValid() ? screen.available : QRect(0, 0, screen.width, screen.width);
    const QSize outer = frameGeometry().size();
    move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
    show();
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
            screenChanged();
        });
        followScreen();
    }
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
    run.dispatch([this] { run.Form_Activate(); });
}

void Fom::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    run.dispatch([this] { Form_Resize(); });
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
    screenGeometry_ = connect(current, &QScreen::geometryChanged, this, [this] { screenChanged(); });
    screenArea_ = connect(current, &QScreen::availableGeometryChanged, this, [this] { screenChanged(); });
}

void Fom::screenChanged() { relayout(); }

void Fom::relayout()
{
    run.dispatch([this] {
        Form_Resize();
        placeBars();
    });
}

void Fom::closeEvent(QCloseEvent* event)
{
    run.dispatch([this] { run.Form_Unload(); });
    event->accept();
}

void Fom::keyPressEvent(QKeyEvent* event)
{
    // Space and Enter bring the next line as a click on the picture does: one tick a press,
    // so a key held down does not race through the text. Every other key does nothing.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (plain) {
            if (!event->isAutoRepeat())
                run.dispatch([this] { run.Pic_Click(); });
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

QSize Fom::frameSize() const { return frameGeometry().size() - geometry().size(); }

// ---- the view

void Fom::rowsChanged()
{
    // Rows made at run time are copies of element 0: same place, colour and caption.
    while (Lbl.size() < qsizetype(run.Lbl.size())) {
        newRow(lblBak, lblBak[0]->color(), lblBak[0]->text(), true)->setGeometry(lblBak[0]->geometry());
        newRow(Lbl, Lbl[0]->color(), Lbl[0]->text(), false)->setGeometry(Lbl[0]->geometry());
    }
    for (qsizetype i = 0; i < Lbl.size(); ++i) {
        const Label& row = run.Lbl[size_t(i)];
        const Label& shadow = run.lblBak[size_t(i)];
        lblBak[i]->setText(shadow.caption);
        lblBak[i]->setVisible(shadow.visible);
        Lbl[i]->setText(row.caption);
        Lbl[i]->setVisible(row.visible);
    }
}

void Fom::pictureChanged()
{
    Pic->Cls();
    if (run.PicPainted) {
        // Both rectangles in pixels: the whole picture over the whole scene area.
        Pic->setPixelScale();
        Pic->PaintPicture(
            run.E, QRectF(0, 0, Pic->scaleWidth(), Pic->scaleHeight()), QRectF(0, 0, run.E.width(), run.E.height()));
    }
    if (run.PicVisible)
        Pic->setVisible(true);
}

void Fom::gaugesChanged()
{
    placeBars();
    for (size_t i = 0; i < Strtes.size(); ++i) {
        Strtes[i]->setVisible(run.Strtes[i].visible);
        StrtesBak[i]->setVisible(run.StrtesBak[i].visible);
    }
}

// The bars stand where the run put them, in the scene area's units whatever its scale.
void Fom::placeBars()
{
    for (size_t i = 0; i < Strtes.size(); ++i)
        Strtes[i]->setGeometry(unitsToPixels(run.Strtes[i].place, QSizeF(10, 11), Pic->size()));
}

void Fom::buttonsChanged()
{
    BtlStrCom->setVisible(run.BtlStrCom.visible);
    SetCom->setVisible(run.SetCom.visible);
    for (size_t i = 0; i < Com.size(); ++i)
        Com[i]->setVisible(run.Com[i].visible);
}

void Fom::timersChanged()
{
    for (Timer* timer : {&BgmTim, &LblTim, &TaiTime, &BtlTime})
        timer->follow();
}

void Fom::popupSpeedMenu() { menu->popup(QCursor::pos()); }

void Fom::fatal(const QString& message)
{
    if (seams_.fatal)
        seams_.fatal(message);
}

} // namespace olvenna
