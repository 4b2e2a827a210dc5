/*
 * Turns the channel rows of the database into live panels and the clicks on them into controller
 * commands. Showing the frame builds the panels and asks for statuses; the answers come in through
 * the hooks set in the constructor and end in UpdateChannelStatus, which finds the panel by
 * controller and channel. Panels is the shared state: the buttons hold an index into it, so
 * widgets and list are replaced together. A click changes nothing on its panel; the colour, the
 * seconds and the bars move when a report arrives.
 */
#include "vezstat.h"

#include "commandsender.h"
#include "controllerlistener.h"
#include "controllerprotocol.h"
#include "controllerservice.h"
#include "controls.h"
#include "dataset.h"
#include "forms.h"
#include "main.h"
#include "sqlhelpers.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionProgressBar>

TFR_vezstat* FR_vezstat = nullptr;
TFR_vezstatbutt* FR_vezstatbutt = nullptr;

namespace {
// The glyphs of the panel buttons: 0 start (a triangle), 1 stop (a square), 2 impulse (a flash).
QPixmap commandGlyph(int kind) {
    // The contents of a new pixmap are undefined, so it is cleared to transparent before the shape
    // is drawn.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    QPainterPath path;
    switch (kind) {
    case 0:
        p.setBrush(QColor(0x10, 0xA0, 0x10));
        path.moveTo(7, 4);
        path.lineTo(20, 12);
        path.lineTo(7, 20);
        path.closeSubpath();
        break;
    case 1:
        p.setBrush(QColor(0xD0, 0x10, 0x10));
        path.addRect(6, 6, 12, 12);
        break;
    default:
        p.setBrush(QColor(0xF0, 0xC0, 0x00));
        path.moveTo(14, 2);
        path.lineTo(6, 13);
        path.lineTo(11, 13);
        path.lineTo(9, 22);
        path.lineTo(18, 10);
        path.lineTo(13, 10);
        path.closeSubpath();
        break;
    }
    p.drawPath(path);
    return pm;
}

// The limit comes in minutes and the position in seconds, so the range is in seconds: 2 minutes
// and 45 seconds give 0..120 at 45. A limit of 0 gives the range 0..0, which ChannelBar draws as
// empty. The range is set first because QProgressBar ignores a value outside its current range.
void setBar(ChannelBar* bar, int minutes, int seconds) {
    const int maximum = minutes * 60;
    bar->setRange(0, qMax(0, maximum));
    // A position beyond the maximum shows a full bar. A bar whose range or position changed is
    // repainted by itself.
    bar->setValue(qBound(0, seconds, qMax(0, maximum)));
}
} // namespace

void ChannelBar::paintEvent(QPaintEvent* event) {
    // QProgressBar animates when minimum and maximum are both 0, so the base class paints only a
    // real range.
    if (maximum() > minimum()) {
        QProgressBar::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    // Position 0 of a made-up range 0..1 makes the style draw the bar empty; the widget's own
    // range stays as it is.
    option.minimum = 0;
    option.maximum = 1;
    option.progress = 0;
    style()->drawControl(QStyle::CE_ProgressBar, &option, &p, this);
}

TFR_vezstat::TFR_vezstat() : TFrameBase("TFR_vezstat", "FR_vezstat") {
    p_vezstat_cim = ::Panel(this, "p_vezstat_cim", QStringLiteral("Vezérlő státusz"), QRect(0, 0, 676, 36));
    vezchnQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    vezchnQ->setObjectName(QStringLiteral("vezchnQ"));
    statusQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    statusQ->setObjectName(QStringLiteral("statusQ"));
    // The position in the list is the glyph's kind, and buildPanel picks the icons by that number.
    for (int i = 0; i < 3; ++i)
        il_mcmd.images.append(commandGlyph(i));

    // The hooks are global and the report hook captures this frame, so the destructor has to clear
    // them.
    ControllerHooks& hooks = ControllerLinkHooks();
    hooks.channelReport = [this](int controllerId, const ControllerProtocol::Line& r) {
        UpdateChannelStatus(controllerId, r.channel, r.waitingMinutes, r.waitingSeconds, r.operatingMinutes,
                            r.operatingSeconds, r.status);
    };
    hooks.timeRequest = [](const QString& ip, int port, const QTime& time) {
        // One answer waits per controller, behind the operators' commands.
        if (F_Main && F_Main->CommandSender)
            F_Main->CommandSender->AddTimeAnswer(ip, port, ControllerProtocol::TimeAnswer(time));
    };
}

// Clears the hooks before the frame is gone, since a later report would call into a destroyed
// object, and publishes an empty list so that the listener has no controllers left to serve.
TFR_vezstat::~TFR_vezstat() {
    ControllerHooks& hooks = ControllerLinkHooks();
    hooks.channelReport = nullptr;
    hooks.timeRequest = nullptr;
    PublishControllerAddresses({});
}

QColor TFR_vezstat::StatusColor(int status) {
    switch (status) {
    case ControllerProtocol::Waiting:
        return QColor(255, 255, 0);
    case ControllerProtocol::Running:
        return QColor(0, 255, 0);
    default:
        return QColor(192, 192, 192);
    }
}

// Builds first, because the status requests are taken from the addresses in Panels. Each showing
// reads the channels again, so changes in the settings appear here.
void TFR_vezstat::FrameShown() {
    BuildChannelPanels();
    RequestAllStatuses();
}

// Deleting the group box also deletes its child buttons, fields and bars, so the list is emptied
// at once to keep none of their pointers.
void TFR_vezstat::clearPanels() {
    for (S_ManualChn& c : Panels)
        delete c.Panel;
    Panels.clear();
}

// Replaces all panels with the current channel rows. When the query fails, no panel is left and an
// empty address list is published.
void TFR_vezstat::BuildChannelPanels() {
    clearPanels();
    QList<ControllerAddress> addresses;
    F_Main->SqlText =
        Sql("select vch_id, vch_vh_id, vch_channel, vh_ip, vh_port, vh_id, vch_chn_type, vch_time, "
            "mat_type_name, "
            "mat_delay, mat_riaszt, mat_uzem from kv_vezerlo_chn "
            "left join kv_vezerlo on vh_id = vch_vh_id left join kv_machine_type on mat_id = vch_chn_type "
            "order by vch_vh_id, vch_channel");
    if (F_Main->SqlRun(vezchnQ)) {
        // Rows after the first 16 get no panel, and reports for those channels are dropped in
        // UpdateChannelStatus.
        const int rows = qMin(vezchnQ->recordCount(), MaxPanels);
        for (int i = 0; i < rows; ++i) {
            auto v = [this, i](const char* field) { return vezchnQ->valueAt(i, QString::fromLatin1(field)); };
            S_ManualChn c;
            c.ControllerId = v("vh_id").toInt();
            c.Ip = v("vh_ip").toString();
            c.Port = v("vh_port").toInt();
            c.Channel = v("vch_channel").toInt();
            c.TypeDelay = v("mat_delay").toInt();
            c.TypeOperating = v("mat_uzem").toInt();
            c.AlarmCode = v("mat_riaszt").toInt();
            // The list holds a copy of c, so buildPanel gets the stored element: the widget
            // pointers must land there, not in the local variable. The reference serves for this
            // call only, as a later append may move the elements.
            Panels.append(c);
            buildPanel(i, Panels.last(), v("mat_type_name").toString());
            addresses.append(ControllerAddress{c.Ip, c.ControllerId, c.Port});
        }
    }
    // The listener serves the controllers of these panels from now on.
    PublishControllerAddresses(addresses);
}

void TFR_vezstat::buildPanel(int index, S_ManualChn& c, const QString& typeName) {
    // Fills a column from top to bottom before the next one: index 9 gives column 1, row 1, and so
    // the position 340, 116.
    const int column = index / 8, row = index % 8;
    auto* panel = new QGroupBox(this);
    panel->setGeometry(column * 338 + 2, row * 76 + 40, 334, 70);
    panel->setTitle(QStringLiteral("[ %1 (%2) / %3. csatorna, Várakozás : %4 ]")
                        .arg(typeName, c.Ip)
                        .arg(c.Channel)
                        .arg(c.TypeDelay));
    panel->setAutoFillBackground(true);
    c.Panel = panel;

    // The click handler copies the button and the method pointer, because it runs long after this
    // function has returned.
    auto button = [&](int x, int y, const QString& hint, int glyph, void (TFR_vezstat::*handler)(QObject*)) {
        auto* b = new QPushButton(panel);
        b->setGeometry(x, y, 28, 27);
        b->setToolTip(hint);
        b->setIcon(QIcon(il_mcmd.images.value(glyph)));
        b->setIconSize(QSize(24, 24));
        b->setFocusPolicy(Qt::NoFocus);
        // An index and not a pointer into Panels, since the list may move its elements as it
        // grows.
        b->setProperty("Tag", index);
        connect(b, &QPushButton::clicked, this, [this, b, handler] { (this->*handler)(b); });
        return b;
    };
    c.StartButton = button(266, 38, QStringLiteral("Csatorna indítása"), 0, &TFR_vezstat::StartChannel);
    c.StopButton = button(298, 38, QStringLiteral("Csatorna leállítása"), 1, &TFR_vezstat::StopChannel);
    c.ImpulseButton =
        button(298, 10, QStringLiteral("Csatorna indítása (IMPULZUS)"), 2, &TFR_vezstat::StartChannelImpulse);

    c.MinutesField = new QLineEdit(panel);
    c.MinutesField->setGeometry(266, 10, 28, 18);
    QFont f = c.MinutesField->font();
    f.setPointSize(10);
    c.MinutesField->setFont(f);
    c.MinutesField->setToolTip(QStringLiteral("Üzem idő"));
    // The device type's operating time is only the starting value: a start command reads this
    // field, so the operator can change the time for one channel.
    c.MinutesField->setText(QString::number(c.TypeOperating));

    auto secondsField = [panel](int y) {
        auto* l = new QLabel(panel);
        l->setGeometry(4, y, 43, 17);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        // The field's own window colour stays blue when paintStatus gives the panel a new palette.
        pal.setColor(QPalette::Window, QColor(168, 211, 255));
        l->setPalette(pal);
        l->setText(QStringLiteral("0"));
        return l;
    };
    auto secLabel = [panel](int y) {
        auto* l = new QLabel(QStringLiteral("sec"), panel);
        l->move(52, y);
        l->adjustSize();
    };
    auto bar = [panel](int y, const QString& hint) {
        auto* b = new ChannelBar(panel);
        b->setGeometry(76, y, 185, 12);
        b->setToolTip(hint);
        b->setTextVisible(false);
        b->setRange(0, 0);
        b->setValue(0);
        return b;
    };
    c.WaitingField = secondsField(18);
    secLabel(20);
    c.WaitingBar = bar(20, QStringLiteral("Várakozási idő"));
    c.OperatingField = secondsField(44);
    secLabel(46);
    c.OperatingBar = bar(47, QStringLiteral("Üzem idő"));
    // Gives the new panel the colour of its initial status 0 until the first report comes.
    paintStatus(c);
    panel->show();
}

// Colours the panel by c.Status, so callers store the new status first. A new panel has only an
// inherited palette; the attribute test makes the first call set one even if the inherited colour
// happens to match.
void TFR_vezstat::paintStatus(S_ManualChn& c) {
    const QColor colour = StatusColor(c.Status);
    // A new palette is passed down to every control of the panel: only when the colour changes.
    if (c.Panel->palette().color(QPalette::Window) == colour && c.Panel->testAttribute(Qt::WA_SetPalette))
        return;
    QPalette pal = c.Panel->palette();
    pal.setColor(QPalette::Window, colour);
    c.Panel->setPalette(pal);
}

// Works because the query sorts by controller, which puts a controller's channels side by side:
// panels at A, A, B send two requests. Since the remembered address starts empty, panels without
// an address at the head of the list are skipped.
void TFR_vezstat::RequestAllStatuses() {
    QString last;
    for (const S_ManualChn& c : std::as_const(Panels)) {
        if (c.Ip == last)
            continue;
        SendCommand(c.Ip, c.Port, ControllerProtocol::StatusRequest());
        last = c.Ip;
    }
}

// Finds the panel through the button's index. Gives null for no sender, no tag or an index outside
// the list, and the click handlers then do nothing. The pointer is good only until the next
// rebuild.
S_ManualChn* TFR_vezstat::panelOf(QObject* sender) {
    const QVariant tag = sender ? sender->property("Tag") : QVariant();
    if (!tag.isValid())
        return nullptr;
    const int index = tag.toInt();
    return index >= 0 && index < Panels.size() ? &Panels[index] : nullptr;
}

// Sends the type's delay and alarm code with the minutes now in the field, then asks for the
// status so that the panel can follow the change.
void TFR_vezstat::StartChannel(QObject* sender) {
    if (S_ManualChn* c = panelOf(sender)) {
        const QString host = c->Ip;
        const int port = c->Port;
        SendCommand(host, port,
                    ControllerProtocol::StartCommand(c->Channel, c->TypeDelay,
                                                     EditNumber(c->MinutesField->text()), c->AlarmCode));
        SendCommand(host, port, ControllerProtocol::StatusRequest());
    }
}

// Takes the same values as StartChannel but sends the impulse command alone, with no status
// request after it.
void TFR_vezstat::StartChannelImpulse(QObject* sender) {
    if (S_ManualChn* c = panelOf(sender))
        SendCommand(c->Ip, c->Port,
                    ControllerProtocol::ImpulseCommand(c->Channel, c->TypeDelay,
                                                       EditNumber(c->MinutesField->text()), c->AlarmCode));
}

// The stop command needs only the channel number; the status request goes after it, as with a
// start.
void TFR_vezstat::StopChannel(QObject* sender) {
    if (S_ManualChn* c = panelOf(sender)) {
        SendCommand(c->Ip, c->Port, ControllerProtocol::StopCommand(c->Channel));
        SendCommand(c->Ip, c->Port, ControllerProtocol::StatusRequest());
    }
}

void TFR_vezstat::SendCommand(const QString& host, int port, const QString& command) {
    if (F_Main && F_Main->CommandSender)
        F_Main->CommandSender->AddCommand(host, port, command);
}

// Applies one report to its panel. A report that matches no panel is ignored, for example one for
// a channel beyond the panel limit.
void TFR_vezstat::UpdateChannelStatus(int controllerId, int channel, int waitingMinutes, int waitingSeconds,
                                      int operatingMinutes, int operatingSeconds, int status) {
    S_ManualChn* c = nullptr;
    for (S_ManualChn& p : Panels) {
        // Channel numbers repeat from one controller to the next, so both numbers must match.
        if (p.Channel == channel && p.ControllerId == controllerId) {
            c = &p;
            break;
        }
    }
    if (!c)
        return;
    // Reports come often, so the database is written only when the status differs from the
    // panel's. A rebuilt panel starts at 0 again, so its first report with another status is saved
    // once more.
    if (status != c->Status) {
        SaveChannelStatus(controllerId, channel, status);
        c->Status = qint16(status);
    }
    paintStatus(*c);
    c->WaitingMinutes = waitingMinutes;
    c->WaitingSeconds = waitingSeconds;
    c->OperatingMinutes = operatingMinutes;
    c->OperatingSeconds = operatingSeconds;
    c->WaitingField->setText(QString::number(waitingSeconds));
    c->OperatingField->setText(QString::number(operatingSeconds));
    setBar(c->WaitingBar, waitingMinutes, waitingSeconds);
    setBar(c->OperatingBar, operatingMinutes, operatingSeconds);
    // What changed repaints itself (the panel's colour, the fields, the bars) at once after this report:
    // nothing else of the panel is drawn again, so a second's reports of every channel stay cheap.
}

// Writes the status to the channel's row, found by controller and channel number. Id 0 means the
// channel has no controller, so nothing is written.
void TFR_vezstat::SaveChannelStatus(int controllerId, int channel, int status) {
    if (controllerId == 0)
        return;
    QString error;
    SqlExec(statusQ,
            Sql("update kv_vezerlo_chn set vch_status = ? where vch_vh_id = ? and vch_channel = ?",
                {status, controllerId, channel}),
            error);
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_vezstatbutt::TFR_vezstatbutt() : TButtonFrameBase("TFR_vezstatbutt", "FR_vezstatbutt") {
    CreateGroup("gb_vezstatmuv", QStringLiteral("[ Vezérlő státusz műveletek ]"));
    // The handlers read FR_vezstat at the click and not here, so the status frame may be created
    // after this one.
    sb_vezstat1 = AddKeyButton(1, "sb_vezstat1", QStringLiteral("F1 - Frissítés"),
                               [](QObject*) { FR_vezstat->RequestAllStatuses(); });
    sb_vezstat5 = AddKeyButton(5, "sb_vezstat5", QStringLiteral("F5 - Újrarajzolás"),
                               [](QObject*) { FR_vezstat->BuildChannelPanels(); });
    sb_vezstat9 = AddKeyButton(9, "sb_vezstat9", QStringLiteral("F9 - Ügyfél műveletek"), [](QObject*) {
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_azon_ugyfelek")), nullptr);
    });
}
