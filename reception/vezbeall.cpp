/*
 * Edits the club's network controllers together with the channels and proxy readers that belong to
 * each. Moving in the controller list fills the edits, and the id that lands in e_vezbe_id then
 * selects the rows of the two dependent lists. Saving and removing channels reads that same edit,
 * so it is the state that ties the three parts together. Writes go through ControllerService,
 * after which the affected lists are read again and, after a save, put back on the saved row. The
 * button frame at the end maps the function keys to these methods through FR_vezbeall.
 */
#include "vezbeall.h"

#include "berendtip.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "deleteguard.h"
#include "forms.h"
#include "login.h"
#include "main.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TFR_vezbeall* FR_vezbeall = nullptr;
TFR_vezbeall_butt* FR_vezbeall_butt = nullptr;

namespace {
// Does nothing without a main form or without a text, so callers may pass on an error that turns
// out to be empty.
void showError(const QString& text) {
    if (F_Main && !text.isEmpty())
        F_Main->ShowDbError(text);
}

// The callers here pass type 0 when an input is refused and 1 when an operation has succeeded.
void message(const char* key, int type) {
    F_Main->AddMessage(QString::fromLatin1(key), type, true);
}

// The current row's fields in their edits; empty edits without a row.
void showRow(DataSet* q, std::initializer_list<std::pair<QLineEdit*, const char*>> edits) {
    // An open list can still have no current row; recNo is then negative and the edits are emptied
    // instead of keeping the values of an earlier row.
    const bool row = q->isOpen() && q->recNo() >= 0;
    for (const auto& [edit, field] : edits)
        edit->setText(row ? q->str(QString::fromLatin1(field)) : QString());
}

// Reads an open list again and leaves a closed one alone. A failed refresh is shown but not
// reported to the caller, which carries on with its next step.
DataSet* refreshed(DataSet* q) {
    QString err;
    if (q->isOpen() && !q->refresh(&err))
        showError(err);
    return q;
}
} // namespace

TFR_vezbeall::TFR_vezbeall() : TRegisterFrame("TFR_vezbeall", "FR_vezbeall") {
    // The registered function holds this frame's pointer, which is why the destructor registers an
    // empty one under the same two names.
    RegisterListLoader(QStringLiteral("FR_vezbeall"), QStringLiteral("LoadControllers"),
                       [this] { LoadControllers(); });
    // vezQ is a second name for the inherited query, not another dataset; likewise dbg_vezbe below
    // is the inherited grid. Only the channel and proxy lists are created here.
    vezQ = query;
    vezQ->setObjectName(QStringLiteral("vezQ"));
    vezcQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    vezcQ->setObjectName(QStringLiteral("vezcQ"));
    vezcQ->setKeyField(QStringLiteral("vch_id"));
    proxyQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    proxyQ->setObjectName(QStringLiteral("proxyQ"));
    proxyQ->setKeyField(QStringLiteral("vpr_id"));

    p_vezbeall_cim =
        ::Panel(this, "p_vezbeall_cim", QStringLiteral("Vezérlő beállítás"), QRect(0, 0, 676, 20));
    // The caption sits 3 pixels lower than the edit beside it: for y = 18 the edit starts at 18
    // and the label at 21.
    auto label = [](QWidget* parent, const char* name, const QString& caption, int y) {
        Label(parent, name, caption, QRect(412, y + 3, 120, 16));
    };
    const int E = 530;

    gb_vezbe = GroupBox(this, "gb_vezbe", QStringLiteral("[ Vezérlők ]"), QRect(0, 22, 676, 206));
    dbg_vezbe = grid;
    // The grid is moved into the group box before its geometry is set, because the position is
    // relative to the parent.
    dbg_vezbe->setParent(gb_vezbe);
    dbg_vezbe->setObjectName(QStringLiteral("dbg_vezbe"));
    dbg_vezbe->setGeometry(4, 16, 402, 184);
    dbg_vezbe->setColumns({{QStringLiteral("vh_id"), QStringLiteral("Id"), 40},
                           {QStringLiteral("vh_ip"), QStringLiteral("Ip cím"), 150},
                           {QStringLiteral("vh_port"), QStringLiteral("Port"), 60},
                           {QStringLiteral("vh_channels"), QStringLiteral("Csatornák"), 70}});
    label(gb_vezbe, "lc_vezbe_ip", QStringLiteral("Id / Ip cím :"), 18);
    e_vezbe_id = Edit(gb_vezbe, "e_vezbe_id", QRect(E, 18, 36, 21));
    e_vezbe_id->setReadOnly(true);
    e_vezbe_ip = Edit(gb_vezbe, "e_vezbe_ip", QRect(E + 38, 18, 102, 21));
    label(gb_vezbe, "lc_vezbe_port", QStringLiteral("Port :"), 42);
    e_vezbe_port = Edit(gb_vezbe, "e_vezbe_port", QRect(E, 42, 60, 21));
    label(gb_vezbe, "lc_vezbe_chn", QStringLiteral("Csatornák száma :"), 66);
    e_vezbe_chn = Edit(gb_vezbe, "e_vezbe_chn", QRect(E, 66, 60, 21));

    // The channels and the proxy readers: a grid, the channel number and the device type (id and name,
    // picked from the device types).
    auto channelGroup = [&](QGroupBox*& box, const char* boxName, const QString& title, int top, int height,
                            DbGrid*& grid, const char* gridName, DataSet* list, const char* labels[2],
                            QLineEdit*& number, const char* numberName, QLineEdit*& typeId,
                            const char* typeIdName, QLineEdit*& typeName, const char* typeNameName) {
        box = GroupBox(this, boxName, title, QRect(0, top, 676, height));
        // The grid starts 16 below the top of the box and leaves 6 at the bottom: a height of 206
        // gives a grid of 184, ending at 200.
        grid = DBGrid(box, gridName, QRect(4, 16, 402, height - 22));
        grid->setDataSet(list);
        label(box, labels[0], QStringLiteral("Csatorna száma :"), 18);
        number = Edit(box, numberName, QRect(E, 18, 60, 21));
        label(box, labels[1], QStringLiteral("Berendezés típus :"), 42);
        typeId = Edit(box, typeIdName, QRect(E, 42, 36, 21));
        // Id and name are read-only so that they change only together, from the current row or
        // from the device type picker.
        typeId->setReadOnly(true);
        typeName = Edit(box, typeNameName, QRect(E + 38, 42, 102, 21));
        typeName->setReadOnly(true);
    };
    const char* channelLabels[2] = {"lc_chnnum", "lc_berendtip"};
    channelGroup(gb_vezchn, "gb_vezchn", QStringLiteral("[ Vezérlő csatornák ]"), 230, 206, dbg_vezchn,
                 "dbg_vezchn", vezcQ, channelLabels, e_chnnum, "e_chnnum", e_berendtip_id, "e_berendtip_id",
                 e_berendtip_name, "e_berendtip_name");
    dbg_vezchn->setColumns({{QStringLiteral("vch_channel"), QStringLiteral("Csatorna"), 70},
                            {QStringLiteral("mat_type_name"), QStringLiteral("Berendezés típus"), 160},
                            {QStringLiteral("vch_time"), QStringLiteral("Használati idő összesen"), 150}});
    const char* proxyLabels[2] = {"lc_prxchn", "lc_prxberend"};
    channelGroup(gb_proxy, "gb_proxy", QStringLiteral("[ Proxy olvasók ]"), 438, 208, dbg_proxy, "dbg_proxy",
                 proxyQ, proxyLabels, e_prxchn, "e_prxchn", e_prxberend, "e_prxberend", e_prxberend_name,
                 "e_prxberend_name");
    dbg_proxy->setColumns({{QStringLiteral("vpr_proxy"), QStringLiteral("Csatorna"), 70},
                           {QStringLiteral("mat_type_name"), QStringLiteral("Berendezés típus"), 160}});

    RegisterLayout layout;
    layout.table = QStringLiteral("kv_vezerlo");
    layout.keyColumn = QStringLiteral("vh_id");
    layout.idEdit = e_vezbe_id;
    // The last entry, the club column, has no edit; SaveController supplies the club itself when
    // it inserts.
    layout.fields = {{QStringLiteral("vh_ip"), e_vezbe_ip, RegisterField::Text, QString()},
                     {QStringLiteral("vh_port"), e_vezbe_port, RegisterField::Integer, QString()},
                     {QStringLiteral("vh_channels"), e_vezbe_chn, RegisterField::Integer, QString()},
                     {QStringLiteral("kv_klubid"), nullptr, RegisterField::Integer, QString()}};
    layout.guards = ControllerRefTables;
    SetRegister(layout);

    // Drops every afterScroll connection from vezQ to this frame, so that vezQAfterScroll alone
    // answers a move. It has to precede the connect below, which it would otherwise undo as well.
    disconnect(vezQ, &DataSet::afterScroll, this, nullptr);
    connect(vezQ, &DataSet::afterScroll, this, &TFR_vezbeall::vezQAfterScroll);
    connect(vezcQ, &DataSet::afterScroll, this, &TFR_vezbeall::ShowChannel);
    connect(proxyQ, &DataSet::afterScroll, this, &TFR_vezbeall::proxyQAfterScroll);
    // The name edits are read-only, so their key presses are caught in eventFilter, where they
    // drive the picker.
    e_berendtip_name->installEventFilter(this);
    e_prxberend_name->installEventFilter(this);
}

TFR_vezbeall::~TFR_vezbeall() {
    RegisterListLoader(QStringLiteral("FR_vezbeall"), QStringLiteral("LoadControllers"), {});
}

// Created at first use, so F_Main and its database are needed only then; the constructor itself
// copes with a missing F_Main.
ControllerService& TFR_vezbeall::Service() {
    if (!m_service)
        m_service = std::make_unique<ControllerService>(*F_Main->DB);
    return *m_service;
}

// Taken from the edit, not from the list's current row. The two differ after NewController, which
// empties the edit while the list stays where it was; 0 means that no saved controller is being
// edited.
int TFR_vezbeall::controllerId() const {
    return EditNumber(e_vezbe_id->text());
}

bool TFR_vezbeall::LoadControllers() {
    return LoadList();
}

// Fills both dependent lists for one controller. The left joins keep a channel or reader whose
// type has no row in kv_machine_type; its type name is then simply empty.
void TFR_vezbeall::LoadChannels(int controllerId) {
    F_Main->SqlText = Sql("select vch_id, vch_vh_id, vch_channel, vch_chn_type, mat_type_name, vch_time "
                          "from kv_vezerlo_chn left join kv_machine_type on mat_id = vch_chn_type "
                          "where vch_vh_id = ? order by vch_channel",
                          {controllerId});
    // SqlText is a single shared slot on F_Main, so each statement has to be run before the next
    // one is assigned.
    F_Main->SqlRun(vezcQ);
    F_Main->SqlText = Sql("select vpr_id, vpr_vh_id, vpr_proxy, vpr_proxy_type, mat_type_name "
                          "from kv_vezerlo_proxy left join kv_machine_type on mat_id = vpr_proxy_type "
                          "where vpr_vh_id = ? order by vpr_proxy",
                          {controllerId});
    F_Main->SqlRun(proxyQ);
    // An empty list leaves nothing to show.
    if (vezcQ->isEmpty())
        ShowChannel();
    if (proxyQ->isEmpty())
        proxyQAfterScroll();
}

// Empties the proxy edits first, since they belong to the controller shown before; ShowCurrent
// then fills the controller's own edits. The channel edits are not touched here.
void TFR_vezbeall::ShowController() {
    for (QLineEdit* e : {e_prxchn, e_prxberend, e_prxberend_name})
        e->clear();
    ShowCurrent();
}

void TFR_vezbeall::ShowChannel() {
    showRow(
        vezcQ,
        {{e_chnnum, "vch_channel"}, {e_berendtip_id, "vch_chn_type"}, {e_berendtip_name, "mat_type_name"}});
}

// The order matters: ShowController puts the new id into e_vezbe_id, and controllerId() reads it
// from there. Loading first would fetch the channels of the previous controller. The closing
// ShowChannel brings the channel edits in line with the freshly loaded list.
void TFR_vezbeall::vezQAfterScroll() {
    ShowController();
    LoadChannels(controllerId());
    ShowChannel();
}

void TFR_vezbeall::proxyQAfterScroll() {
    showRow(proxyQ,
            {{e_prxchn, "vpr_proxy"}, {e_prxberend, "vpr_proxy_type"}, {e_prxberend_name, "mat_type_name"}});
}

// Emptying the id is what turns the next save into an insert. The lists and the channel edits keep
// their contents, but SaveChannel, RemoveChannel and SaveProxy do nothing until a controller id is
// back in the edit.
void TFR_vezbeall::NewController() {
    for (QLineEdit* e : {e_vezbe_id, e_vezbe_ip, e_vezbe_port, e_vezbe_chn})
        e->clear();
}

// Inserts or updates depending on the id edit. False means nothing was saved, because the input
// was refused or the database failed, and the user has been told where there was a reason to show.
bool TFR_vezbeall::SaveController() {
    const int id = controllerId();
    const QString key =
        ControllerService::CheckController(e_vezbe_ip->text(), e_vezbe_port->text(), e_vezbe_chn->text());
    // CheckController answers with the key of the message to show, or with an empty string when
    // the three inputs are acceptable.
    if (!key.isEmpty()) {
        F_Main->AddMessage(key, 0, true);
        return false;
    }
    const QString ip = e_vezbe_ip->text();
    const int port = EditNumber(e_vezbe_port->text());
    const int channels = EditNumber(e_vezbe_chn->text());
    int savedId = id;
    if (id != 0) {
        if (!Service().UpdateController(id, ip, port, channels)) {
            showError(Service().error());
            return false;
        }
    } else {
        // The club is given only on insert; an update changes address, port and channel count and
        // passes no club.
        savedId = Service().InsertController(ip, port, channels, F_Main->ClubId);
        if (savedId == 0 && !Service().error().isEmpty()) {
            showError(Service().error());
            return false;
        }
    }
    if (vezQ->isOpen())
        refreshed(vezQ);
    else
        LoadList();
    // A refresh need not leave the list on the saved row, so it is looked up by id. For an insert
    // this is the new id from the service.
    F_Main->LocateInt(vezQ, QStringLiteral("vh_id"), savedId);
    // id still holds the value from before the save: for a new controller stored as 7, id is 0 and
    // savedId is 7, so the "saved" message is chosen and not the "updated" one.
    message(id != 0 ? "vez_upd" : "vez_sav", 1);
    return true;
}

void TFR_vezbeall::DeleteController(int controllerId) {
    QString table;
    // When the controller is still referred to, the service names the table through the second
    // argument, and that name is worked into the message. Both this case and a failure leave
    // before the list is refreshed.
    switch (Service().DeleteController(controllerId, &table)) {
    case ControllerService::Outcome::Referenced:
        F_Main->AddMessage(FormatDelRef(F_Main->GetLngText(QStringLiteral("delref")), table), 0, false);
        return;
    case ControllerService::Outcome::Failed:
        showError(Service().error());
        return;
    default:
        break;
    }
    refreshed(vezQ);
    message("vez_del", 1);
    // Shows whichever row the list stands on after the refresh, so the deleted controller does not
    // linger in the edits.
    ShowController();
}

// Checks controller, channel and type in that order and stops at the first one missing, each with
// its own message; with everything empty only the missing controller is reported.
void TFR_vezbeall::SaveChannel() {
    const int controller = controllerId();
    const int channel = EditNumber(e_chnnum->text());
    const int type = EditNumber(e_berendtip_id->text());
    if (controller == 0)
        return message("vez_acev", 0);
    if (channel == 0)
        return message("vez_ace", 0);
    if (type == 0)
        return message("vez_acte", 0);
    const ControllerService::Outcome outcome = Service().SaveChannel(controller, channel, type);
    // Only a failure stops here. Of the remaining outcomes, Changed is reported as an update and
    // any other as an addition.
    if (outcome == ControllerService::Outcome::Failed)
        return showError(Service().error());
    LoadChannels(controller);
    // The reload loses the position, and the outcome carries no row id, so the row is found again
    // by its channel number.
    F_Main->LocateInt(vezcQ, QStringLiteral("vch_channel"), channel);
    message(outcome == ControllerService::Outcome::Changed ? "vez_acu" : "vez_aci", 1);
}

// Works from the channel number in the edit, not from the grid's current row, so a number typed by
// hand decides which channel is removed. The type is not needed.
void TFR_vezbeall::RemoveChannel() {
    const int controller = controllerId();
    const int channel = EditNumber(e_chnnum->text());
    if (controller == 0)
        return message("vez_acev", 0);
    if (channel == 0)
        return message("vez_ace", 0);
    if (!Service().RemoveChannel(controller, channel))
        return showError(Service().error());
    LoadChannels(controller);
    message("vez_dc", 1);
}

void TFR_vezbeall::SaveProxy() {
    const int controller = controllerId();
    const int channel = EditNumber(e_prxchn->text());
    const int type = EditNumber(e_prxberend->text());
    // Unlike SaveChannel, a missing value ends this without a message, and a successful save is
    // not announced either; the reloaded list is the only sign.
    if (controller == 0 || channel == 0 || type == 0)
        return;
    if (Service().SaveProxy(controller, channel, type) == ControllerService::Outcome::Failed)
        return showError(Service().error());
    LoadChannels(controller);
    F_Main->LocateInt(proxyQ, QStringLiteral("vpr_proxy"), channel);
}

void TFR_vezbeall::RemoveProxy() {
    // Goes by the row selected in the grid, in contrast to RemoveChannel: whatever stands in the
    // proxy edits has no effect.
    const int id = proxyQ->isOpen() && proxyQ->recNo() >= 0 ? proxyQ->toInt(QStringLiteral("vpr_id")) : 0;
    if (id == 0)
        return;
    if (!Service().RemoveProxy(id))
        return showError(Service().error());
    LoadChannels(controllerId());
}

void TFR_vezbeall::FrameShown() {
    // The lists are those of the login: showing the screen does not load them again.
    dbg_vezbe->setFocus();
}

// Offers the device types already loaded by the FR_berendtip screen, and puts the chosen name and
// id into the two edits. Without that screen it returns false and the key goes on to the edit as
// usual.
bool TFR_vezbeall::pickDeviceType(QLineEdit* name, QLineEdit* id, QKeyEvent* key) {
    DataSet* types = FR_berendtip ? FR_berendtip->btipQ : nullptr;
    if (!types)
        return false;
    // The quick fields are kept on F_Main, so earlier ones are cleared before this picker adds its
    // own two columns.
    F_Main->ClearQuickFields();
    F_Main->AddQuickField(QStringLiteral("mat_id"), 30, true);
    F_Main->AddQuickField(QStringLiteral("mat_type_name"), 150, true);
    return F_Main->QuickLocateKey(types, name, id, key, QStringLiteral("mat_id"),
                                  QStringLiteral("mat_type_name"));
}

// Returning true keeps the key from the edit, so the picker's answer decides whether the edit sees
// it. Everything other than a key press in the two name edits goes to the base class.
bool TFR_vezbeall::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == e_berendtip_name)
            return pickDeviceType(e_berendtip_name, e_berendtip_id, key);
        if (watched == e_prxberend_name)
            return pickDeviceType(e_prxberend_name, e_prxberend, key);
    }
    return TRegisterFrame::eventFilter(watched, event);
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_vezbeall_butt::TFR_vezbeall_butt() : TButtonFrameBase("TFR_vezbeall_butt", "FR_vezbeall_butt") {
    CreateGroup("gb_vezbeallmuv", QStringLiteral("[ Vezérlő beállítás műveletek ]"));
    // Reads the global at each click instead of storing it now, so this frame may be built before
    // FR_vezbeall; the screen must exist by the time a button is used.
    auto screen = [] { return FR_vezbeall; };
    sb_vezbeall2 = AddKeyButton(2, "sb_vezbeall2", QStringLiteral("F2 - Mentés"),
                                [screen](QObject*) { screen()->SaveController(); });
    sb_vezbeall4 = AddKeyButton(4, "sb_vezbeall4", QStringLiteral("F4 - Új"), [screen](QObject*) {
        screen()->NewController();
        screen()->e_vezbe_ip->setFocus();
    });
    sb_vezbeall5 = AddKeyButton(5, "sb_vezbeall5", QStringLiteral("F5 - Csatorna hozzáadás"),
                                [screen](QObject*) { screen()->SaveChannel(); });
    sb_vezbeall6 = AddKeyButton(6, "sb_vezbeall6", QStringLiteral("F6 - Csatorna eltávolítás"),
                                [screen](QObject*) { screen()->RemoveChannel(); });
    sb_vezbeall8 = AddKeyButton(8, "sb_vezbeall8", QStringLiteral("F8 - Törlés"),
                                [this](QObject* sender) { sb_vezbeall8Click(sender); });
    sb_vezbeall10 =
        AddKeyButton(10, "sb_vezbeall10", QStringLiteral("F10 - Berendezés típusok"), [](QObject*) {
            // Both frames are looked up by name at the click, so this unit needs no pointer to the
            // button frame of the device types.
            F_Main->ShowFrames(FindForm(QStringLiteral("FR_berendtip")),
                               FindForm(QStringLiteral("FR_berendtip_butt")));
        });
    sb_vezbeall11 = AddKeyButton(11, "sb_vezbeall11", QStringLiteral("F11 - Proxy hozzáadás"),
                                 [screen](QObject*) { screen()->SaveProxy(); });
    sb_vezbeall12 = AddKeyButton(12, "sb_vezbeall12", QStringLiteral("F12 - Proxy eltávolítás"),
                                 [screen](QObject*) { screen()->RemoveProxy(); });
}

// Deletes the controller selected in the list, not the one in the id edit: after F4 the edit is
// empty, yet F8 still applies to the current row. Without a row nothing is asked.
void TFR_vezbeall_butt::sb_vezbeall8Click(QObject*) {
    DataSet* q = FR_vezbeall->vezQ;
    const int id = q->isOpen() && q->recNo() >= 0 ? q->toInt(QStringLiteral("vh_id")) : 0;
    if (id == 0)
        return;
    if (F_Main->AskYesNo(QStringLiteral("del_vez")))
        FR_vezbeall->DeleteController(id);
}
