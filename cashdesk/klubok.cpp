#include "klubok.h"

#include "dataset.h"
#include "login.h"
#include "main.h"

#include <QLineEdit>

TFR_klubok* FR_klubok = nullptr;

TFR_klubok::TFR_klubok() : TFrameBase("TFR_klubok", "FR_klubok") {
    klubQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    klubQ->setObjectName(QStringLiteral("klubQ"));
    klubQ->setKeyField(QStringLiteral("ki_id"));
    RegisterListLoader(QStringLiteral("FR_klubok"), QStringLiteral("LoadClubs"), [this] { LoadClubs(); });
}

TFR_klubok::~TFR_klubok() {
    RegisterListLoader(QStringLiteral("FR_klubok"), QStringLiteral("LoadClubs"), {});
}

void TFR_klubok::LoadClubs() {
    F_Main->SqlText = Sql(QStringLiteral("select * from kv_klubid order by ki_id"));
    F_Main->SqlRun(klubQ);
}

bool TFR_klubok::QuickLocateClub(QWidget* nameEdit, QWidget* idEdit, const QKeyEvent* key) {
    if (!FR_klubok || !F_Main)
        return false;
    F_Main->ClearQuickFields();
    F_Main->AddQuickField(QStringLiteral("ki_id"), 30, true);
    F_Main->AddQuickField(QStringLiteral("ki_name"), 150, true);
    return F_Main->QuickLocateKey(FR_klubok->klubQ, nameEdit, idEdit, key, QStringLiteral("ki_id"),
                                  QStringLiteral("ki_name"));
}

bool ReadSellerData(DbConnection& connection, int clubId, SellerData* seller, QString* error) {
    *seller = SellerData();
    DataSet q(&connection);
    QString err;
    const bool found =
        q.open(Sql(QStringLiteral("select ki_cegnev, ki_cim, ki_adoszam, ki_szamlaszam from kv_klubid "
                                  "where ki_id = ?"),
                   {clubId}),
               &err) &&
        !q.isEmpty();
    if (error)
        *error = err;
    if (!found)
        return false;
    seller->companyName = q.str(QStringLiteral("ki_cegnev"));
    seller->address = q.str(QStringLiteral("ki_cim"));
    seller->taxNumber = q.str(QStringLiteral("ki_adoszam"));
    seller->bankAccount = q.str(QStringLiteral("ki_szamlaszam"));
    return true;
}

void TFR_klubok::FillSellerData(const SellerControls& edits) {
    FillSellerData(edits, F_Main->ClubId);
}

void TFR_klubok::FillSellerData(const SellerControls& edits, int clubId) {
    SellerData seller;
    QString error;
    ReadSellerData(*F_Main->DB, clubId, &seller, &error);
    if (!error.isEmpty())
        F_Main->ShowDbError(error);
    const std::pair<QLineEdit*, QString> fills[] = {{edits.companyName, seller.companyName},
                                                    {edits.address, seller.address},
                                                    {edits.taxNumber, seller.taxNumber},
                                                    {edits.bankAccount, seller.bankAccount}};
    for (const auto& [edit, value] : fills)
        if (edit)
            edit->setText(value);
}
