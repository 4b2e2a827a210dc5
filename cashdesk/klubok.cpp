#include "klubok.h"

#include "dataset.h"
#include "login.h"
#include "main.h"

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
