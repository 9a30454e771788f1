// The window's controls at their design-time places, and the wiring of every event to its
// handler. Places are given in twips, as the window was designed.
#include "Fom.h"

#include "layout.h"

#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMetaObject>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

namespace {

QRect twips(int left, int top, int width, int height)
{
    return QRect(left / TwipsPerPixel, top / TwipsPerPixel, width / TwipsPerPixel,
                 height / TwipsPerPixel);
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
    : bgm(*seams.audio)
    // The music timer never polls (an interval of 0): its tick is the sound device's notice
    // that a sound stopped, wired below.
    , BgmTim(this, true, 0, [this] { dispatch([this] { BgmTim_Timer(); }); })
    , LblTim(this, false, 100, [this] { dispatch([this] { LblTim_Timer(); }); })
    , TaiTime(this, false, 100, [this] { dispatch([this] { TaiTime_Timer(); }); })
    , BtlTime(this, false, 100, [this] { dispatch([this] { BtlTime_Timer(); }); })
    , seams_(std::move(seams))
{
    seams_.audio->notifyStops(this, [this] {
        if (BgmTim.isEnabled())
            dispatch([this] { BgmTim_Timer(); });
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

    E = new PictureBox(this);
    E->setGeometry(twips(600, 5040, 495, 735));
    E->hide();

    Pic = new PictureBox(this, [this] { dispatch([this] { Pic_Click(); }); });
    Pic->setGeometry(twips(2040, 240, 7695, 7695));
    Pic->hide();
    newRow(lblBak, ShadowColor, QStringLiteral("Label1"), true)->setGeometry(twips(240, 840, 6495, 615));
    newRow(Lbl, TextColor, QStringLiteral(" "), false)->setGeometry(twips(120, 0, 7815, 540));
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
        connect(speedmenu[i], &QAction::triggered, this, [this, i] { dispatch([this, i] { speedmenu_Click(i); }); });
    }

    connect(BtlStrCom, &QPushButton::clicked, this, [this] { dispatch([this] { BtlStrCom_Click(); }); });
    connect(SetCom, &QPushButton::clicked, this, [this] { dispatch([this] { SetCom_Click(); }); });
    for (int16_t i = 0; i < int16_t(Com.size()); ++i)
        connect(Com[i], &QPushButton::clicked, this, [this, i] { dispatch([this, i] { Com_Click(i); }); });
}

Fom::~Fom() = default;

TextRow* Fom::newRow(QList<TextRow*>& array, QColor color, const QString& caption, bool shadow)
{
    const auto index = int16_t(array.size());
    auto onClick = shadow ? std::function<void()>([this, index] { dispatch([this, index] { lblBak_Click(index); }); })
                          : std::function<void()>([this, index] { dispatch([this, index] { Lbl_Click(index); }); });
    auto* row = new TextRow(Pic, color, caption, std::move(onClick));
    array.append(row);
    return row;
}

void Fom::start()
{
    dispatch([this] { Form_Load(); });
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
    QMetaObject::invokeMethod(this, [this] { activate(); }, Qt::QueuedConnection);
}

void Fom::activate()
{
    if (activated_)
        return;
    activated_ = true;
    dispatch([this] { Form_Activate(); });
}

void Fom::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    dispatch([this] { Form_Resize(); });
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

void Fom::screenChanged()
{
    relayout();
}

void Fom::relayout()
{
    dispatch([this] {
        Form_Resize();
        for (int i = 0; i < int(StrtesBak.size()); ++i)
            DrawBar(i);
    });
}

void Fom::closeEvent(QCloseEvent* event)
{
    dispatch([this] { Form_Unload(); });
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
                dispatch([this] { Pic_Click(); });
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

QSize Fom::frameSize() const
{
    return frameGeometry().size() - geometry().size();
}

void Fom::fatal(const QString& message)
{
    // The report may run an event loop of its own: nothing may tick behind it.
    halted_ = true;
    for (Timer* timer : {&BgmTim, &LblTim, &TaiTime, &BtlTime})
        timer->setEnabled(false);
    if (seams_.fatal)
        seams_.fatal(message);
}
