/*
 * Builds four frames of payment keys on one base, which ties each means of payment to a function
 * key and a caption. A key press runs a handler that passes the frame's own code for that means to
 * the frame's current routine, which a selling screen sets or the constructor supplies. Keys added
 * with a readiness test are also kept in m_routineKeys, and UpdateRoutineKeys enables or disables
 * them from it. The codes belong to each frame and must not be copied between them: cash is 1 for
 * a pass but 0 for a debt, and the bank card is 2 for both but 1 for a group.
 */
#include "fizbutt.h"

#include "clientutil.h"
#include "forms.h"
#include "main.h"
#include "tartozasok.h"
#include "ucsegyen.h"

#include <QLineEdit>
#include <QPushButton>

TFR_fiz_berlet_butt* FR_fiz_berlet_butt = nullptr;
TFR_fiz_bufe* FR_fiz_bufe = nullptr;
TFR_fiz_tart* FR_fiz_tart = nullptr;
TFR_ucsegyfiz_butt* FR_ucsegyfiz_butt = nullptr;

// ---- The shared layout ------------------------------------------------------------------------------

TPaymentFrameBase::TPaymentFrameBase(const char* className, const char* instanceName, const char* groupName,
                                     const QString& groupTitle)
    : TButtonFrameBase(className, instanceName) {
    CreateGroup(groupName, groupTitle);
}

QString TPaymentFrameBase::LayoutCaption(PaymentKey key) {
    switch (key) {
    case PaymentKey::HolidayCheque:
        return QStringLiteral("F2 - Üdülési csekk");
    case PaymentKey::HealthFund:
        return QStringLiteral("F3 - Egészségpénztár");
    case PaymentKey::Voucher:
        return QStringLiteral("F4 - Utalványos fizetés");
    case PaymentKey::Cash:
        return QStringLiteral("F5 - Készpénzben kifizet");
    case PaymentKey::Card:
        return QStringLiteral("F7 - Bankkártyás fizetés");
    case PaymentKey::Transfer:
        return QStringLiteral("F8 - Utalásos fizetés");
    case PaymentKey::Desk:
        return QStringLiteral("F9 - Ügyfél műveletek");
    case PaymentKey::Mixed:
        return QStringLiteral("F10 - Vegyes fizetés");
    case PaymentKey::Instalments:
        return QStringLiteral("F11 - Részletfizetés");
    // A frame that adds F6 must pass its own caption, or the button stays blank; AddBackKey
    // requires one for F12.
    case PaymentKey::FromBalance:
    case PaymentKey::Back:
        break;
    }
    return QString();
}

// The enum value is the function key's number, so PaymentKey::Card, 7, becomes the F7 button.
QPushButton* TPaymentFrameBase::AddPaymentKey(PaymentKey key, const char* name, FKeyHandler handler,
                                              std::function<bool()> ready, const char* caption) {
    QPushButton* b = AddKeyButton(int(key), name, caption ? QString::fromUtf8(caption) : LayoutCaption(key),
                                  std::move(handler));
    // A key without a test never enters the list, so UpdateRoutineKeys leaves it alone; the debt
    // and group frames work this way.
    if (ready)
        m_routineKeys.append({b, std::move(ready)});
    return b;
}

QPushButton* TPaymentFrameBase::AddModeKey(PaymentKey key, const char* name, int code,
                                           const std::function<void(int)>& pay, std::function<bool()> ready,
                                           const char* caption) {
    // The handler holds copies of pay and code, because the pay lambdas are locals of the
    // constructors and are gone when a key is pressed.
    return AddPaymentKey(
        key, name, [pay, code](QObject*) { pay(code); }, std::move(ready), caption);
}

QPushButton* TPaymentFrameBase::AddDeskKey(const char* name) {
    return AddKeyButton(int(PaymentKey::Desk), name, LayoutCaption(PaymentKey::Desk), [](QObject*) {
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_azon_ugyfelek")), nullptr);
    });
}

QPushButton* TPaymentFrameBase::AddBackKey(const char* name, const QString& caption,
                                           const char* buttonFrame) {
    // The name is copied into the handler and looked up only at the press, so the target frame may
    // be created after this one.
    const QString frame = QString::fromLatin1(buttonFrame);
    return AddKeyButton(int(PaymentKey::Back), name, caption,
                        [frame](QObject*) { F_Main->ShowFrames(nullptr, FindForm(frame)); });
}

// Each test reads the routine as it is now, so a setter must store the new routine before calling
// this.
void TPaymentFrameBase::UpdateRoutineKeys() {
    for (const Waiting& w : std::as_const(m_routineKeys))
        SetControlEnabled(w.button, w.ready());
}

void TPaymentFrameBase::FrameShown() {
    // No constructor updates the keys, so for a frame that never received a routine this is where
    // they are first disabled.
    UpdateRoutineKeys();
    TButtonFrameBase::FrameShown();
}

// ---- The pass sale ------------------------------------------------------------------------------------

TFR_fiz_berlet_butt::TFR_fiz_berlet_butt()
    : TPaymentFrameBase("TFR_fiz_berlet_butt", "FR_fiz_berlet_butt", "gb_fizm",
                        QStringLiteral("[ Bérlet fizetés műveletek ]")) {
    const auto pay = [this](int mode) { Pay(mode); };
    // Only sellPass is tested, so F6 can be enabled without a client or group; Pay decides that at
    // the press.
    const auto ready = [this] { return bool(m_routine.sellPass); };
    using K = PaymentKey;
    sb_fizm_2 = AddModeKey(K::HolidayCheque, "sb_fizm_2", 7, pay, ready);
    sb_fizm_3 = AddModeKey(K::HealthFund, "sb_fizm_3", 3, pay, ready);
    sb_fizm_4 = AddModeKey(K::Voucher, "sb_fizm_4", 4, pay, ready);
    sb_fizm_5 = AddModeKey(K::Cash, "sb_fizm_5", 1, pay, ready);
    sb_fizm_6 = AddModeKey(K::FromBalance, "sb_fizm_6", 0, pay, ready, "F6 - Egyenlegből kifizet");
    sb_fizm_7 = AddModeKey(K::Card, "sb_fizm_7", 2, pay, ready);
    sb_fizm_8 = AddModeKey(K::Transfer, "sb_fizm_8", 5, pay, ready);
    sb_fizm_9 = AddDeskKey("sb_fizm_9");
    sb_fizm_10 = AddModeKey(K::Mixed, "sb_fizm_10", 6, pay, ready);
    sb_fizm_11 = AddModeKey(K::Instalments, "sb_fizm_11", 8, pay, ready);
    sb_fizm_12 = AddBackKey("sb_fizm_12", QStringLiteral("F12 - Bérletkezelés"), "FR_berletkezelesbutt");
}

void TFR_fiz_berlet_butt::SetRoutine(const PassPaymentRoutine& routine) {
    m_routine = routine;
    UpdateRoutineKeys();
}

// Mode 0 also needs hasClientOrGroup to be set and to return true, otherwise the press does
// nothing. The other modes, such as 1 for cash, go straight to sellPass.
void TFR_fiz_berlet_butt::Pay(int mode) {
    if (!m_routine.sellPass)
        return;
    // From the balance only for a pass screen that holds a client or a group.
    if (mode == 0 && !(m_routine.hasClientOrGroup && m_routine.hasClientOrGroup()))
        return;
    m_routine.sellPass(mode);
}

// ---- The buffet sale ----------------------------------------------------------------------------------

TFR_fiz_bufe::TFR_fiz_bufe()
    : TPaymentFrameBase("TFR_fiz_bufe", "FR_fiz_bufe", "gb_fizbuf",
                        QStringLiteral("[ Büfé fizetés műveletek ]")) {
    using R = BuffetPaymentRoutines;
    using K = PaymentKey;
    sb_fizbuf_2 = buffetKey(K::HolidayCheque, "sb_fizbuf_2", &R::payByHolidayCheque);
    sb_fizbuf_3 = buffetKey(K::HealthFund, "sb_fizbuf_3", &R::payByHealthFund);
    sb_fizbuf_4 = buffetKey(K::Voucher, "sb_fizbuf_4", &R::payByVoucher);
    sb_fizbuf_5 = buffetKey(K::Cash, "sb_fizbuf_5", &R::payCash);
    sb_fizbuf_6 = buffetKey(K::FromBalance, "sb_fizbuf_6", &R::payFromBalance, "F6 - Ügyfél egyenlegből ");
    sb_fizbuf_7 = buffetKey(K::Card, "sb_fizbuf_7", &R::payByCard);
    sb_fizbuf_8 = buffetKey(K::Transfer, "sb_fizbuf_8", &R::payByTransfer);
    sb_fizbuf_9 = AddDeskKey("sb_fizbuf_9");
    sb_fizbuf_10 = buffetKey(K::Mixed, "sb_fizbuf_10", &R::payMixed);
    sb_fizbuf_12 = AddBackKey("sb_fizbuf_12", QStringLiteral("F12 - Büfé"), "FR_bufebutt");
}

// The key keeps a pointer to a member of BuffetPaymentRoutines, not the function itself, so a
// later SetRoutines takes effect without rebuilding the buttons. Each key tests its own member:
// with only payCash set, F5 is the one payment key enabled.
QPushButton* TFR_fiz_bufe::buffetKey(PaymentKey key, const char* name,
                                     std::function<void()> BuffetPaymentRoutines::*routine,
                                     const char* caption) {
    return AddPaymentKey(
        key, name,
        [this, routine](QObject*) {
            // Calling an empty std::function throws, so the press is checked even though the key
            // should be disabled by then.
            if (const auto& pay = m_routines.*routine)
                pay();
        },
        [this, routine] { return bool(m_routines.*routine); }, caption);
}

// The whole set is replaced, so a routine left empty in the new one disables its key.
void TFR_fiz_bufe::SetRoutines(const BuffetPaymentRoutines& routines) {
    m_routines = routines;
    UpdateRoutineKeys();
}

// ---- The debt pay-in ----------------------------------------------------------------------------------

TFR_fiz_tart::TFR_fiz_tart()
    : TPaymentFrameBase("TFR_fiz_tart", "FR_fiz_tart", "gb_fiztart",
                        QStringLiteral("[ Tartozások fizetés műveletek ]")) {
    // This default looks up FR_tartozasok at the press, so the debt screen may be created later;
    // until then the keys do nothing.
    m_routine = [](int mode) {
        if (FR_tartozasok)
            FR_tartozasok->PayBalance(mode);
    };
    // Going through m_routine, and not straight to the debt screen, lets SetRoutine redirect keys
    // that already exist.
    const auto pay = [this](int mode) {
        if (m_routine)
            m_routine(mode);
    };
    using K = PaymentKey;
    sb_fiztart_2 = AddModeKey(K::HolidayCheque, "sb_fiztart_2", 7, pay);
    sb_fiztart_3 = AddModeKey(K::HealthFund, "sb_fiztart_3", 1, pay);
    sb_fiztart_4 = AddModeKey(K::Voucher, "sb_fiztart_4", 3, pay);
    sb_fiztart_5 = AddModeKey(K::Cash, "sb_fiztart_5", 0, pay);
    sb_fiztart_7 = AddModeKey(K::Card, "sb_fiztart_7", 2, pay);
    sb_fiztart_8 = AddModeKey(K::Transfer, "sb_fiztart_8", 4, pay);
    sb_fiztart_9 = AddDeskKey("sb_fiztart_9");
    sb_fiztart_10 = AddModeKey(K::Mixed, "sb_fiztart_10", 6, pay);
    sb_fiztart_12 = AddBackKey("sb_fiztart_12", QStringLiteral("F12 - Tartozások"), "FR_tartozasokbutt");
}

// ---- The group balance pay-in -------------------------------------------------------------------------

TFR_ucsegyfiz_butt::TFR_ucsegyfiz_butt()
    : TPaymentFrameBase("TFR_ucsegyfiz_butt", "FR_ucsegyfiz_butt", "gb_ucsfize",
                        QStringLiteral("[ Fizetési műveletek ]")) {
    m_routine = [](int groupId, Money amount, int kind) {
        if (FR_ucsegyen)
            FR_ucsegyen->PayGroupBalance(groupId, amount, kind);
    };
    const auto pay = [this](int kind) { Pay(kind); };
    using K = PaymentKey;
    // The empty braces fill the place of the readiness test so that a caption can follow.
    sb_ucsfize_3 = AddModeKey(K::HealthFund, "sb_ucsfize_3", 2, pay, {}, "F3 - Egészségpénztár fizet");
    sb_ucsfize_4 = AddModeKey(K::Voucher, "sb_ucsfize_4", 3, pay);
    sb_ucsfize_5 = AddModeKey(K::Cash, "sb_ucsfize_5", 0, pay, {}, "F5 - Készpénzben fizet");
    sb_ucsfize_7 = AddModeKey(K::Card, "sb_ucsfize_7", 1, pay);
    sb_ucsfize_8 = AddModeKey(K::Transfer, "sb_ucsfize_8", 4, pay);
    sb_ucsfize_12 =
        AddBackKey("sb_ucsfize_12", QStringLiteral("F12 - Egyenleg feltöltés"), "FR_ucsegyen_butt");
}

// FR_ucsegyen is required even when SetRoutine has replaced the default, because the group and the
// amount are read from its edits at the press.
void TFR_ucsegyfiz_butt::Pay(int kind) {
    if (!m_routine || !FR_ucsegyen)
        return;
    Money amount;
    // An amount that cannot be parsed does not stop the call: for group 12, F5 then passes 12, a
    // zero amount and kind 0, and the routine has to deal with the zero.
    if (!ParseAmount(FR_ucsegyen->e_ucse_fizet->text(), &amount))
        amount = Money();
    m_routine(WholeNumber(FR_ucsegyen->e_ucse_ucsid->text()), amount, kind);
}
