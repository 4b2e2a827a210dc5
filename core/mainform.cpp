// The main form: its components, the stages of start-up, the system messages it reacts to and the
// order of shutdown.

#include "main.h"

#include "applog.h"
#include "commandsender.h"
#include "controllerlistener.h"
#include "controls.h"
#include "corecontext.h"
#include "dataset.h"
#include "dbconnection.h"
#include "forms.h"
#include "framemsg.h"
#include "hulocale.h"
#include "login.h"
#include "money.h"
#include "myutil.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

// Builds the main window and carries the program through its start-up and shutdown stages. The
// constructor only creates the components and connects signals; FormCreate then reads the settings
// and tries the pre-login connection, and has to run before the window is first shown. The first
// show event runs FormShow, which posts an event to the form, and that event brings FormAfterShow
// once the event loop is reached. A failure in FormCreate travels to FormShow through LastError.
// From then on two timers compare the clocks and the mounted volumes with stored marks and report
// differences on the message line, while closing goes through FormCloseQuery and then FormClose.
TF_Main* F_Main = nullptr;

namespace {

// A 24 x 24 icon of a message type: 0 error, 1 information, 2 question, 3 database.
QPixmap messageIcon(int type) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("Verdana"));
    f.setBold(true);
    f.setPixelSize(15);
    p.setFont(f);
    // The outline pen and the fill must be set before the ellipse and the white pen only after it,
    // because the glyph is drawn with whatever pen is current. The 20-pixel disc starts at 2,
    // which leaves a margin for its outline inside the 24 pixels.
    auto disc = [&](const QColor& c, const QString& glyph) {
        p.setPen(QPen(c.darker(140), 1));
        p.setBrush(c);
        p.drawEllipse(QRectF(2, 2, 20, 20));
        p.setPen(Qt::white);
        p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, glyph);
    };
    switch (type) {
    case 0:
        disc(QColor(0xD0, 0x10, 0x10), QStringLiteral("×"));
        break;
    case 1:
        disc(QColor(0x10, 0x50, 0xD0), QStringLiteral("i"));
        break;
    case 2:
        disc(QColor(0x10, 0x90, 0x30), QStringLiteral("?"));
        break;
    // Every type other than 0, 1 and 2 ends up here, not just 3.
    default: {
        // A database: a cylinder.
        p.setPen(QPen(QColor(0x60, 0x40, 0x00), 1));
        p.setBrush(QColor(0xF0, 0xA0, 0x20));
        QPainterPath body;
        body.addRect(QRectF(4, 6, 16, 13));
        // The body goes first and the two ellipses over its ends, the lid last, so that their
        // outlines hide the straight edges of the rectangle at y 6 and y 19.
        p.drawPath(body);
        p.drawEllipse(QRectF(4, 15, 16, 7));
        p.drawEllipse(QRectF(4, 3, 16, 7));
        break;
    }
    }
    return pm;
}

// A 32 x 32 port symbol, green when open and red when not. In il_com the open one has index 0 and
// the closed one index 1.
QPixmap portIcon(bool open) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(open ? QColor(0x20, 0xB0, 0x20) : QColor(0xC0, 0x20, 0x20));
    p.setPen(Qt::black);
    p.drawRoundedRect(QRectF(4, 8, 24, 16), 3, 3);
    return pm;
}

// The marks of a list's yes/no column: a red cross for no, a green tick for yes.
QPixmap yesNoIcon(bool yes) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (yes) {
        p.setPen(QPen(QColor(0x10, 0x90, 0x30), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    } else {
        p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    }
    return pm;
}

// The marks of a group column: one head and shoulders for a client, three for a group.
QPixmap groupIcon(bool group) {
    QPixmap pm(22, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // x is the middle of the figure and y the top of its head. drawChord counts angles in
    // sixteenths of a degree, so 180 * 16 keeps the upper half of the ellipse as shoulders. With x
    // 11, y 3 and scale 1.1 the head spans y 3 to 9.6 and the shoulders y 10.15 to 15.65, which
    // stays inside the 22 pixels.
    auto person = [&p](double x, double y, double scale, const QColor& c) {
        p.setPen(QPen(c.darker(150), 1));
        p.setBrush(c);
        p.drawEllipse(QRectF(x - 3 * scale, y, 6 * scale, 6 * scale));
        p.drawChord(QRectF(x - 5.5 * scale, y + 6.5 * scale, 11 * scale, 10 * scale), 0, 180 * 16);
    };
    if (group) {
        person(6, 5, 0.8, QColor(0x70, 0x90, 0xC0));
        person(16, 5, 0.8, QColor(0x70, 0x90, 0xC0));
        // The darker front figure is drawn last so that it overlaps the two behind it.
        person(11, 8, 0.85, QColor(0x20, 0x50, 0xA0));
    } else {
        person(11, 3, 1.1, QColor(0x20, 0x50, 0xA0));
    }
    return pm;
}

// Draws the cells of the message line: the icon of the type in column 0, the text 1 pixel right of
// the left edge and 5 pixels below the top in the others; nothing else of Qt's own drawing.
class MessageCellDelegate : public QStyledItemDelegate {
public:
    MessageCellDelegate(TF_Main* main, QObject* parent) : QStyledItemDelegate(parent), m_main(main) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect r = option.rect;
        // Read from the grid at each paint, so a later change of the Base colour shows without
        // touching the delegate.
        const QColor background = m_main->dg_msg->palette().color(QPalette::Base);
        painter->save();
        // Keeps a text that is wider than its column from running into the next cell; restore()
        // below lifts the clip again.
        painter->setClipRect(r);
        if (index.column() == 0) {
            bool ok = false;
            // The cell holds the type as text. An empty cell, a text that is not a number or a
            // number without an image is left undrawn, which is what happens with the empty items
            // of buildMessageLine.
            const int type = index.data().toString().toInt(&ok);
            if (ok && type >= 0 && type < m_main->il_uzenetek.images.size()) {
                painter->fillRect(r, background);
                painter->drawPixmap(r.left() + 1, r.top(), m_main->il_uzenetek.images[type]);
            }
        } else {
            painter->setFont(m_main->dg_msg->font());
            painter->setPen(Qt::black);
            const QFontMetrics fm(painter->font());
            // drawText with a point takes the baseline, not the top, so the ascent is added to
            // bring the top of the letters 5 pixels below the cell's edge.
            painter->drawText(r.left() + 1, r.top() + 5 + fm.ascent(), index.data().toString());
        }
        painter->restore();
    }

private:
    TF_Main* m_main;
};

} // namespace

// ---- Construction ----------------------------------------------------------------------------------

TF_Main::TF_Main(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("F_Main"));
    SetControlClass(this, "TF_Main");
    setWindowTitle(QStringLiteral("Kelvorat"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The global is set before any component is built, so code reaching the form through F_Main
    // during construction already finds it.
    F_Main = this;
    SetQuickPopupForm(this);
    // Numbers, dates and Qt's own dialogs follow the Hungarian conventions whatever the machine's
    // locale is (servers and CI often have only the C locale).
    UseHungarianLocale();
    // The screens are laid out for an 8-point sans-serif face of Arial's widths (the build installs
    // Liberation Sans, which has them); the system's default face is wider and cuts their texts.
    QFont font(QStringLiteral("Arial"), 8);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);

    // Has to come before the connects below, since kv_timer and db_reconn are created in it.
    buildComponents();
    // The fingerprint control, with the form for the whole run.
    createFingerControl();
    // The card and bar-code readers (opened after start-up).
    createReaders();
    connect(kv_timer, &QTimer::timeout, this, [this] { kv_timerTimer(); });
    // A connection that is lost and cannot be opened again at once is retried by db_reconn.
    connect(DB, &DbConnection::connectionLost, this, [this] { DBLostConnectError(); });
    connect(db_reconn, &QTimer::timeout, this, [this] { db_reconnTimer(); });

    // The empty context.
    ContentFrame = nullptr;
    ButtonFrame = nullptr;
    l_visualfelhaszn->setText(QStringLiteral("-"));
    // The key of the stored-password cipher comes from the installation settings.
    ReadInstallSettings();

    InstallCoreSeams();

    // Key preview: the form sees every key released in its window before the control does.
    qApp->installEventFilter(this);

    // This timer and the volume timer are only prepared here. FormAfterShow starts them after it
    // has taken the first marks; an earlier tick would compare with marks that are not set yet and
    // could report a change that never happened.
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(3000);
    connect(m_clockTimer, &QTimer::timeout, this, [this] { CheckClock(); });
    m_volumeTimer = new QTimer(this);
    m_volumeTimer->setInterval(3000);
    connect(m_volumeTimer, &QTimer::timeout, this, [this] { CheckVolumes(); });

    // Screens that come, go or change their geometry.
    auto watchScreen = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, [this] { OnDisplayChange(); });
    };
    // The screens already present are watched here, later ones through screenAdded. The form is
    // the context object of each connection, so they end with it.
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
        watchScreen(screen);
        OnDisplayChange();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { OnDisplayChange(); });
}

TF_Main::~TF_Main() {
    // FormClose stops the link too; the call here covers a form that is destroyed without having
    // been closed.
    StopControllerLink();
    qApp->removeEventFilter(this);
    // Both functions capture this form, so they are cleared before it goes; a later call through
    // Core() would otherwise reach a destroyed object.
    Core().lngText = nullptr;
    Core().showMessage = nullptr;
    // The global is cleared only if it still points to this form, so another form that has taken
    // its place stays reachable.
    if (F_Main == this)
        F_Main = nullptr;
}

// Creates the button, stores it in the form's own pointer through the reference and connects its
// click to a member function. The handler receives the clicked button as its argument, so one
// handler could serve several buttons.
void TF_Main::moduleButton(QPushButton*& button, QWidget* parent, const char* name, const QString& caption,
                           const QRect& geometry, void (TF_Main::*handler)(QObject*)) {
    button = SpeedButton(parent, name, caption, geometry);
    QPushButton* b = button;
    connect(b, &QPushButton::clicked, this, [this, b, handler] { (this->*handler)(b); });
}

void TF_Main::buildComponents() {
    lngQ = new DataSet(DB, this);
    lastQ = new DataSet(DB, this);
    grafQ = new DataSet(DB, this);
    transactionQ = new DataSet(DB, this);
    loginlogQ = new DataSet(DB, this);
    dlogQ = new DataSet(DB, this);
    foglQ = new DataSet(DB, this);
    // The index in this list is the message type; MessageCellDelegate looks the image up by the
    // number in column 0, so the order must stay that of messageIcon.
    for (int t = 0; t < 4; ++t)
        il_uzenetek.images.append(messageIcon(t));
    il_com.images = {portIcon(true), portIcon(false)};
    // Here and in il_group index 0 is the false case and 1 the true case, the reverse of il_com
    // above.
    il_yn.images = {yesNoIcon(false), yesNoIcon(true)};
    il_group.images = {groupIcon(false), groupIcon(true)};

    kv_timer = new QTimer(this);
    kv_timer->setObjectName(QStringLiteral("kv_timer"));
    kv_timer->setInterval(60000);
    db_reconn = new QTimer(this);
    db_reconn->setObjectName(QStringLiteral("db_reconn"));
    db_reconn->setInterval(3000);

    setFixedSize(1016, 713);
    panel_main = Panel(this, "panel_main", QString(), QRect(0, 0, 1016, 713));
    panel_main->setFrameShape(QFrame::NoFrame);

    gb_modulok =
        GroupBox(panel_main, "gb_modulok", QStringLiteral("[ Napi Modulok ]"), QRect(0, 0, 170, 713));
    // The first field is a reference to the form's button pointer, so going through a table fills
    // the members themselves. The position of a row in the table decides the position of its
    // button on the screen.
    struct Module {
        QPushButton*& button;
        const char* name;
        const char* caption;
        void (TF_Main::*handler)(QObject*);
    };
    const Module daily[] = {
        {sb_sF1, "sb_sF1", "sF1 Azonosítás", &TF_Main::sb_sF1Click},
        {sb_sF2, "sb_sF2", "sF2 Ügyfelek", &TF_Main::sb_sF2Click},
        {sb_sF3, "sb_sF3", "sF3 Bérletkezelés", &TF_Main::sb_sF3Click},
        {sb_sF4, "sb_sF4", "sF4 Büfé", &TF_Main::sb_sF4Click},
        {sb_sF5, "sb_sF5", "sF5 Foglalások", &TF_Main::sb_sF5Click},
        {sb_sF6, "sb_sF6", "sF6 Pénztár", &TF_Main::sb_sF6Click},
        {sb_sF7, "sb_sF7", "sF7 Raktárak", &TF_Main::sb_sF7Click},
        {sb_sF8, "sb_sF8", "sF8 Termékek", &TF_Main::sb_sF8Click},
        {sb_sF9, "sb_sF9", "sF9 Bevételezés", &TF_Main::sb_sF9Click},
        {sb_sF10, "sb_sF10", "aF10 Standolás", &TF_Main::sb_sF10Click},
        {sb_sF11, "sb_sF11", "sF11 Termék mozgás", &TF_Main::sb_sF11Click},
        {sb_sF12, "sb_sF12", "sF12 Órarend", &TF_Main::sb_sF12Click},
        {sb_cF7, "sb_cF7", "cF7 CRM", &TF_Main::sb_cF7Click},
        {sb_sESC, "sb_sESC", "sESC Kijelentkezés", &TF_Main::sb_sESCClick},
    };
    // Each button is 49 pixels high, starting at y 15. The fourteenth has its top at 15 + 49 * 13
    // = 652 and ends at 701, inside the 713 of the group box; a fifteenth would not fit.
    int i = 0;
    for (const Module& m : daily) {
        moduleButton(m.button, gb_modulok, m.name, QString::fromUtf8(m.caption),
                     QRect(1, 15 + 49 * i, 167, 49), m.handler);
        ++i;
    }

    gb_uzenetek = GroupBox(panel_main, "gb_uzenetek", QStringLiteral("[ Üzenetek ]"), QRect(170, 0, 525, 65));
    buildMessageLine();

    gb_felhasznalo =
        GroupBox(panel_main, "gb_felhasznalo", QStringLiteral("[ Felhasználó ]"), QRect(696, 0, 150, 65));
    i_felhasznalo = Image(gb_felhasznalo, "i_felhasznalo", QRect(6, 14, 16, 14));
    l_felhasznalo = Label(gb_felhasznalo, "l_felhasznalo", QStringLiteral("-"), QRect(26, 14, 120, 14));
    i_visualfelhaszn = Image(gb_felhasznalo, "i_visualfelhaszn", QRect(6, 29, 16, 14));
    l_visualfelhaszn = Label(gb_felhasznalo, "l_visualfelhaszn", QStringLiteral("-"), QRect(26, 29, 120, 14));
    SetShowsData(l_felhasznalo);
    SetShowsData(l_visualfelhaszn);
    i_lng = Image(gb_felhasznalo, "i_lng", QRect(6, 45, 16, 16));
    cb_lng = ComboBox(gb_felhasznalo, "cb_lng", QRect(26, 43, 118, 19));
    // Connected while the box is still empty; FormAfterShow therefore blocks its signals while
    // filling it.
    connect(cb_lng, &QComboBox::currentIndexChanged, this, [this](int index) { cb_lngChange(index); });

    gb_egyebmodulok =
        GroupBox(panel_main, "gb_egyebmodulok", QStringLiteral("[ Egyéb modulok ]"), QRect(846, 0, 170, 273));
    const Module other[] = {
        {sb_cF1, "sb_cF1", "cF1 Pénztár zárás", &TF_Main::sb_cF1Click},
        {sb_cF2, "sb_cF2", "cF2 Statisztika", &TF_Main::sb_cF2Click},
        {sb_cF3, "sb_cF3", "cF3 Beállítások", &TF_Main::sb_cF3Click},
        {sb_cF4, "sb_cF4", "cF4 Jogosultságok", &TF_Main::sb_cF4Click},
        {sb_cF5, "sb_cF5", "cF5 Kedvezmények", &TF_Main::sb_cF5Click},
        {sb_cF6, "sb_cF6", "cF6 Irattár", &TF_Main::sb_cF6Click},
    };
    // Six buttons of 42 pixels from y 17 end at 269, within the box's height of 273, so this
    // column is full as well.
    i = 0;
    for (const Module& m : other) {
        moduleButton(m.button, gb_egyebmodulok, m.name, QString::fromUtf8(m.caption),
                     QRect(2, 17 + 42 * i, 166, 42), m.handler);
        ++i;
    }
}

void TF_Main::buildMessageLine() {
    dg_msg = StringGrid(gb_uzenetek, "dg_msg", QRect(7, 14, 510, 48));
    dg_msg->setColumnCount(3);
    dg_msg->setRowCount(1);
    dg_msg->horizontalHeader()->hide();
    dg_msg->verticalHeader()->hide();
    // The minimum is lowered so that a larger one from the style does not stand against the
    // 24-pixel rows set next. 24 is also the height of the messageIcon pixmaps.
    dg_msg->verticalHeader()->setMinimumSectionSize(8);
    dg_msg->verticalHeader()->setDefaultSectionSize(24);
    dg_msg->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    dg_msg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dg_msg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dg_msg->setSelectionBehavior(QAbstractItemView::SelectRows);
    dg_msg->setSelectionMode(QAbstractItemView::SingleSelection);
    dg_msg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dg_msg->setShowGrid(false);
    dg_msg->setFocusPolicy(Qt::NoFocus);
    // The three columns take 27 + 400 + 60 = 487 of the 510 pixels; the rest is left for the frame
    // and the vertical scroll bar, which is always shown.
    dg_msg->setColumnWidth(0, 27);
    dg_msg->setColumnWidth(1, 400);
    dg_msg->setColumnWidth(2, 60);
    QFont f(QStringLiteral("Verdana"));
    f.setPointSize(8);
    f.setBold(true);
    dg_msg->setFont(f);
    QPalette pal = dg_msg->palette();
    pal.setColor(QPalette::Base, QColor(0, 255, 0));
    dg_msg->setPalette(pal);
    dg_msg->setItemDelegate(new MessageCellDelegate(this, dg_msg));
    // Gives the first row an item in every column from the start, so code that asks the grid for
    // one does not get null.
    for (int c = 0; c < 3; ++c)
        dg_msg->setItem(0, c, new QTableWidgetItem());
    connect(dg_msg, &QTableWidget::cellDoubleClicked, this, [this] { dg_msgDblClick(); });
}

// The name is held both in the form and in the core context. Setting LoginName directly would
// leave the context with the old name until InstallCoreSeams runs again.
void TF_Main::SetLoginName(const QString& name) {
    LoginName = name;
    Core().loginName = name;
}

void TF_Main::InstallCoreSeams() {
    // The two functions ask the form at the moment they are called, but the name and the paths are
    // plain assignments of the present values. That is why FormCreate repeats this call after
    // ReadSettings; without it the context would keep what the members held at construction.
    CoreContext& core = Core();
    // A key without a text stays readable where the helpers put it into an error text.
    core.lngText = [this](const QString& key) { return HasLngText(key) ? GetLngText(key) : key; };
    // The last argument of AddMessage is false where a finished text is passed, as here, and true
    // where this code passes a text key such as "KVstart".
    core.showMessage = [this](const QString& text, int type) { AddMessage(text, type, false); };
    core.loginName = LoginName;
    core.logFile = LogFile;
    core.dbErrorLogFile = DbErrorLogFile;
    core.utilDir = UtilDir;
}

void TF_Main::ShowDbError(const QString& text) {
    // An empty text means nothing to report and adds no line. Type 3 selects the database icon.
    if (!text.isEmpty())
        AddMessage(text, 3, false);
}

// ---- Start-up -----------------------------------------------------------------------------------

void TF_Main::FormCreate() {
    // Stops the reconnect timer so that no retry can fall into the stages below, before the first
    // connection has been opened.
    db_reconn->stop();
    SetLoginName(QString());
    LoginPassword.clear();
    ContentFrame = nullptr;
    ButtonFrame = nullptr;
    // The controller command sender runs from here to program end.
    if (!CommandSender)
        StartCommandSender();

    // The window: at the top left corner of a desktop at most 1024 pixels wide, else centred.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->geometry();
        // The right edge of the primary screen is tested. A 1920 x 1080 screen at 0, 0 gives x =
        // (1920 - 1016) / 2 = 452 and y = (1080 - 713) / 2 = 183. On a screen lower than the form
        // qMax keeps y at the top edge instead of above it.
        if (desk.x() + desk.width() <= 1024)
            move(0, 0);
        else
            move(desk.x() + (desk.width() - width()) / 2, desk.y() + qMax(0, (desk.height() - height()) / 2));
    }

    ProgramVersion = GetFileVersionStr();
    if (ProgramVersion.isEmpty())
        ProgramVersion = QStringLiteral("4.0");

    InvTypeNormal = 1;
    InvTypeHealthFund = 2;
    PayModeCash = 1;
    PayModeHealthFund = 2;
    PayModeNonCash = 6;
    PayModePass = 7;

    // Workstation name, home, ini file (from the template when missing), every setting and the paths.
    ReadSettings();
    InstallCoreSeams();
    // The fingerprint control's saved data lives in the home folder, known from here on.
    LoadFingerSettings();

    // Rotation comes before the first entry, so that what this run writes from here on is not
    // moved away with the old log.
    RotateLogFile(LogFile);
    WriteLog(LogFile, QStringLiteral("PRG"), QStringLiteral("PRGInfo"), QStringLiteral("FormCreate"));

    // The pre-login connection with the read-only account.
    SetLoginName(PreLoginUser);
    LoginPassword = PreLoginPassword;
    l_felhasznalo->setText(QStringLiteral("-"));
    l_visualfelhaszn->setText(QStringLiteral("-"));
    QuickLogins.clear();
    DB->setReadOnly(DbReadOnly);
    QString error;
    // A failed connection does not end the program: the text is kept in LastError for FormShow,
    // DbOpen is not set and the lists are not loaded, and the window still appears.
    if (!DB->open(PreLoginParams(), &error)) {
        LastError = error;
        return;
    }
    DbOpen = true;
    LoadPreLoginLists(DB);
    WriteLog(LogFile, QStringLiteral("PRG"), QStringLiteral("PRGInfo"), QStringLiteral("DBOK"));
}

void TF_Main::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time the window is shown, and FormAfterShow calls show() itself,
    // but FormShow may run only once. The flag is set before the call so that a show event raised
    // inside FormShow cannot start it again.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TF_Main::FormShow() {
    WriteLog(LogFile, QStringLiteral("PRG"), QStringLiteral("PRGInfo"), QStringLiteral("FormShow"));
    MessageRow = 0;
    dg_msg->setColumnWidth(0, 27);
    dg_msg->setColumnWidth(1, 400);
    dg_msg->setColumnWidth(2, 60);
    AttachFrames();
    ApplyQtTranslation(LanguageCode);
    // Without the pre-login connection nothing can be read: no message texts, the design texts, no
    // database version; the text of the failed connection is shown below.
    const bool connected = DB->isOpen();
    if (connected) {
        LoadMessageTexts(LanguageCode);
        // In development mode the controls keep the texts given in the code.
        if (!DevelopmentMode)
            ApplyComponentTexts(LanguageCode);
    }
    // Taken after ApplyComponentTexts, so it holds the caption in the chosen language. The " (O)"
    // mark goes only into the visible title, which lets the title be rebuilt from MessagesCaption
    // without doubling the mark.
    MessagesCaption = gb_uzenetek->title();
    if (DbReadOnly)
        gb_uzenetek->setTitle(MessagesCaption + QStringLiteral(" (O)"));
    if (connected)
        ReadDbVersion();
    Logout();
    // Either the stored error or the two greeting messages appear, never both.
    if (!LastError.isEmpty()) {
        AddMessage(LastError, 3, false);
    } else {
        AddMessage(QStringLiteral("KVstart"), 1, true);
        AddMessage(QStringLiteral("KVLogin"), 1, true);
    }
    // Posted rather than called, so FormAfterShow runs only after the present show event has been
    // dealt with. The event queue takes ownership of the event and deletes it.
    QCoreApplication::postEvent(this, new QEvent(WM_AFTERSHOW));
}

void TF_Main::FormAfterShow() {
    WriteLog(LogFile, QStringLiteral("PRG"), QStringLiteral("PRGInfo"), QStringLiteral("FormAfterShow"));
    // The listeners of the controllers; a failure leaves them as they are and start-up goes on.
    StartListeners();

    if (FR_login) {
        FR_login->l_munkaall->setText(WorkstationName);
        // Emptied first, so the titles would not be doubled if this stage ran again. The entries
        // keep the order of Databases.
        FR_login->cb_logindb->clear();
        for (const S_dbs& d : std::as_const(Databases))
            FR_login->cb_logindb->addItem(d.Title);
        if (FR_login->cb_logindb->count() > 0)
            FR_login->cb_logindb->setCurrentIndex(0);
    }

    QPalette pal = dg_msg->palette();
    pal.setColor(QPalette::Base, QColor(0, 255, 0));
    dg_msg->setPalette(pal);

    {
        // Clearing, filling and selecting would each be able to emit currentIndexChanged and so
        // run cb_lngChange as if the user had picked a language. The block ends with the braces.
        // The entries keep the order of Languages, so an index in the box is also an index in that
        // list.
        const QSignalBlocker block(cb_lng);
        cb_lng->clear();
        for (const KV_LNG& l : std::as_const(Languages))
            cb_lng->addItem(l.Description.isEmpty() ? l.Code : l.Description);
        if (cb_lng->count() > 0)
            cb_lng->setCurrentIndex(0);
    }

    // The settings, update and daily statistics frames fill their controls; the card and bar-code
    // readers are opened; the label sheet form lays itself out from the label settings.
    emit FillFramesFromSettings();

    // The camera drivers, when the workstation has a camera; a failure leaves the photo size unset.
    if (VideoEnabled) {
        try {
            ListCaptureDrivers();
            CaptureWidth = 320;
            CaptureHeight = 240;
        } catch (...) {
        }
    }
    LoadCardBackground();

    if (FR_login) {
        FR_login->l_prgver->setText(ProgramVersion);
        FR_login->l_dbver->setText(DbVersion);
        ShowFrames(FR_login, FR_loginbutt);
        FR_login->e_user->setFocus();
    }
    CurrentClientId = 0;
    CurrentClientIdText = QStringLiteral("0");

    // The first marks for CheckClock and CheckVolumes. The monotonic clock starts at this moment,
    // hence its mark of 0, and volumes mounted by now count as known and are not reported as
    // inserted. All of this must be in place before the timers start.
    m_monotonic.start();
    m_wallAtMark = QDateTime::currentMSecsSinceEpoch();
    m_monoAtMark = 0;
    m_volumes = MountedVolumes();
    m_clockTimer->start();
    m_volumeTimer->start();

    show();
    // Set last, when every stage of start-up is behind.
    Ready = true;
}

// ---- Messages ---------------------------------------------------------------------------------------

bool TF_Main::event(QEvent* event) {
    // The form's own event types are not enumerators of QEvent::Type, so the switch works on the
    // integer value.
    switch (int(event->type())) {
    case WM_AFTERSHOW:
        FormAfterShow();
        return true;
    case WM_SERIALDATA:
        // The cast is unchecked: whatever is posted to the form with the type WM_SERIALDATA must
        // be a SerialDataEvent.
        SerialWndProc(*static_cast<SerialDataEvent*>(event));
        return true;
    case QEvent::Wheel:
        // A mouse wheel that reaches the main form has no effect.
        event->accept();
        return true;
    default:
        break;
    }
    return QWidget::event(event);
}

void TF_Main::OnTimeChange() {
    AddMessage(QStringLiteral("tm_chg"), 1, true);
}

void TF_Main::OnDisplayChange() {
    AddMessage(QStringLiteral("dsp_chg"), 1, true);
}

void TF_Main::OnDeviceChange(bool volumeArrived) {
    AddMessage(volumeArrived ? QStringLiteral("usb_insert") : QStringLiteral("usb_remove"), 1, true);
}

void TF_Main::CheckClock() {
    // Until FormAfterShow has started the monotonic clock, 0 is passed for it.
    CheckClock(QDateTime::currentMSecsSinceEpoch(), m_monotonic.isValid() ? m_monotonic.elapsed() : 0);
}

void TF_Main::CheckClock(qint64 wallMs, qint64 monotonicMs) {
    // Both clocks should advance equally between two checks. If the wall clock is set an hour
    // ahead, it moves 3603000 ms while the monotonic one moves 3000, and the difference of 3600000
    // is reported. A tick delayed by 10 seconds moves both alike and is not. The marks advance at
    // every check, so one change is reported once, and a drift of up to 2000 ms per check is never
    // added up.
    const qint64 wallDelta = wallMs - m_wallAtMark;
    const qint64 monoDelta = monotonicMs - m_monoAtMark;
    m_wallAtMark = wallMs;
    m_monoAtMark = monotonicMs;
    if (qAbs(wallDelta - monoDelta) > 2000)
        OnTimeChange();
}

QSet<QString> TF_Main::MountedVolumes() {
    QSet<QString> volumes;
    const QList<QStorageInfo> all = QStorageInfo::mountedVolumes();
    // Only volumes on a device under /dev/ count, which leaves out file systems without one, such
    // as tmpfs. The mount point identifies the volume, so a device mounted again elsewhere appears
    // as one removed and one arrived.
    for (const QStorageInfo& v : all)
        if (v.isValid() && v.device().startsWith("/dev/"))
            volumes.insert(v.rootPath());
    return volumes;
}

void TF_Main::DiffVolumes(const QSet<QString>& before, const QSet<QString>& after, QStringList* arrived,
                          QStringList* removed) {
    // Appends to both lists without clearing them, and neither pointer may be null. With / and
    // /media/a before and / and /media/b after, arrived gets /media/b and removed gets /media/a.
    // Sets have no order, so the order within a list is not defined.
    for (const QString& v : after)
        if (!before.contains(v))
            arrived->append(v);
    for (const QString& v : before)
        if (!after.contains(v))
            removed->append(v);
}

void TF_Main::CheckVolumes() {
    const QSet<QString> now = MountedVolumes();
    QStringList arrived, removed;
    DiffVolumes(m_volumes, now, &arrived, &removed);
    // Stored before the messages go out, so each change is reported once. Several volumes arriving
    // within one interval give a single message, an exchange gives the removal and then the
    // insertion, and a volume that came and went between two ticks is not noticed.
    m_volumes = now;
    if (!removed.isEmpty())
        OnDeviceChange(false);
    if (!arrived.isEmpty())
        OnDeviceChange(true);
}

// ---- Shutdown ---------------------------------------------------------------------------------------

void TF_Main::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open, and FormClose is then not reached.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

bool TF_Main::FormCloseQuery() {
    bool canClose = true;
    QWidget* update = FindForm(QStringLiteral("FR_frissites"));
    // The update form is found by name and asked through a dynamic property. If the form does not
    // exist or has no such property, the condition is false and closing is not held up.
    if (update && update->property("updateThreadRunning").toBool()) {
        AddMessage(QStringLiteral("stillupd"), 0, true);
        canClose = false;
    }
    FingerDisconnect();
    return canClose;
}

void TF_Main::FormClose() {
    StopControllerLink();
    m_clockTimer->stop();
    m_volumeTimer->stop();
    // Removes every connection to this signal, not only the form's own. It comes before Logout so
    // that a connection lost from here on no longer leads to DBLostConnectError.
    disconnect(DB, &DbConnection::connectionLost, nullptr, nullptr);
    Logout();
}

qint64 TF_Main::RoundTo5(qint64 wholeAmount) {
    // The leading :: selects the free function; without it the method would call itself without
    // end.
    return ::RoundTo5(wholeAmount);
}
