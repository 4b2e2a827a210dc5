#pragma once

// The payment button frames: what a selling screen shows in place of its own button frame when the
// operator pays (the content frame stays). Each key calls the selling screen's routine with one means
// of payment, and a means has the same key on every frame:
//   F2 holiday cheque, F3 health fund card, F4 voucher, F5 cash, F6 from the balance, F7 bank card,
//   F8 transfer, F9 the reception desk, F10 mixed payment, F11 instalments, F12 back to the selling
//   screen's own keys;
// a frame leaves out the keys that do not apply to it.
//
// The pass sale and the buffet register their routines with their frames (SetRoutine); until they
// have, the frame's payment keys are disabled (when the frame is shown) and do nothing. The debt and
// group balance frames call the balance screens of this folder.

#include "frame.h"
#include "money.h"

#include <QList>
#include <functional>

class QGroupBox;
class QPushButton;

// The keys of the shared layout, by their function-key number.
enum class PaymentKey : int {
    HolidayCheque = 2,
    HealthFund = 3,
    Voucher = 4,
    Cash = 5,
    FromBalance = 6,
    Card = 7,
    Transfer = 8,
    Desk = 9,
    Mixed = 10,
    Instalments = 11,
    Back = 12
};

class TPaymentFrameBase : public TButtonFrameBase {
    Q_OBJECT
public:
    TPaymentFrameBase(const char* className, const char* instanceName, const char* groupName,
                      const QString& groupTitle);

    // Disables the payment keys whose routine is not registered, and enables again those it disabled
    // once their routine is there (a key the operator's rights disabled stays as it is).
    void UpdateRoutineKeys();

protected:
    // The caption the layout gives a key on every frame ("F7 - Bankkártyás fizetés"); empty for the
    // keys whose caption is the frame's own (F6, F12).
    static QString LayoutCaption(PaymentKey key);
    // The button of a key of the layout, with the layout's caption unless <caption> is given.
    // <ready>, when given, tells whether the routine behind the key is registered.
    QPushButton* AddPaymentKey(PaymentKey key, const char* name, FKeyHandler handler,
                               std::function<bool()> ready = {}, const char* caption = nullptr);
    // A key that calls <pay> with its code (a payment mode or kind).
    QPushButton* AddModeKey(PaymentKey key, const char* name, int code, const std::function<void(int)>& pay,
                            std::function<bool()> ready = {}, const char* caption = nullptr);
    // F9: the reception desk screen.
    QPushButton* AddDeskKey(const char* name);
    // F12: the selling screen's own button frame again, beside the content frame that stays.
    QPushButton* AddBackKey(const char* name, const QString& caption, const char* buttonFrame);

    void FrameShown() override;

private:
    struct Waiting {
        QPushButton* button;
        std::function<bool()> ready;
    };
    QList<Waiting> m_routineKeys;
};

// ---- The pass sale ------------------------------------------------------------------------------------

// What the pass screen registers: its sale routine, called with a pass payment mode, and whether it
// has a client or a group (the key "from the balance" works only then).
struct PassPaymentRoutine {
    std::function<void(int mode)> sellPass;
    std::function<bool()> hasClientOrGroup;
};

class TFR_fiz_berlet_butt : public TPaymentFrameBase {
    Q_OBJECT
public:
    TFR_fiz_berlet_butt();

    QPushButton *sb_fizm_2, *sb_fizm_3, *sb_fizm_4, *sb_fizm_5, *sb_fizm_6, *sb_fizm_7, *sb_fizm_8,
        *sb_fizm_9, *sb_fizm_10, *sb_fizm_11, *sb_fizm_12;

    void SetRoutine(const PassPaymentRoutine& routine);
    const PassPaymentRoutine& Routine() const { return m_routine; }
    // A payment key: the sale in the pass payment mode.
    void Pay(int mode);

private:
    PassPaymentRoutine m_routine;
};

// ---- The buffet sale ----------------------------------------------------------------------------------

// The payment routines of the buffet screen, one per key.
struct BuffetPaymentRoutines {
    std::function<void()> payByHolidayCheque, payByHealthFund, payByVoucher, payCash, payFromBalance,
        payByCard, payByTransfer, payMixed;
};

class TFR_fiz_bufe : public TPaymentFrameBase {
    Q_OBJECT
public:
    TFR_fiz_bufe();

    QPushButton *sb_fizbuf_2, *sb_fizbuf_3, *sb_fizbuf_4, *sb_fizbuf_5, *sb_fizbuf_6, *sb_fizbuf_7,
        *sb_fizbuf_8, *sb_fizbuf_9, *sb_fizbuf_10, *sb_fizbuf_12;

    void SetRoutines(const BuffetPaymentRoutines& routines);
    const BuffetPaymentRoutines& Routines() const { return m_routines; }

private:
    QPushButton* buffetKey(PaymentKey key, const char* name,
                           std::function<void()> BuffetPaymentRoutines::*routine,
                           const char* caption = nullptr);
    BuffetPaymentRoutines m_routines;
};

// ---- The debt pay-in ----------------------------------------------------------------------------------

class TFR_fiz_tart : public TPaymentFrameBase {
    Q_OBJECT
public:
    TFR_fiz_tart();

    QPushButton *sb_fiztart_2, *sb_fiztart_3, *sb_fiztart_4, *sb_fiztart_5, *sb_fiztart_7, *sb_fiztart_8,
        *sb_fiztart_9, *sb_fiztart_10, *sb_fiztart_12;

    // The routine the keys call with a balance payment mode: the debt screen's PayBalance.
    using Routine = std::function<void(int mode)>;
    void SetRoutine(Routine routine) { m_routine = std::move(routine); }
    const Routine& CurrentRoutine() const { return m_routine; }

private:
    Routine m_routine;
};

// ---- The group balance pay-in -------------------------------------------------------------------------

class TFR_ucsegyfiz_butt : public TPaymentFrameBase {
    Q_OBJECT
public:
    TFR_ucsegyfiz_butt();

    QPushButton *sb_ucsfize_3, *sb_ucsfize_4, *sb_ucsfize_5, *sb_ucsfize_7, *sb_ucsfize_8, *sb_ucsfize_12;

    // The routine the keys call with the group of the group balance screen's id edit, the amount of
    // its pay-in edit (0 when unreadable) and a group payment kind: that screen's PayGroupBalance.
    using Routine = std::function<void(int groupId, Money amount, int kind)>;
    void SetRoutine(Routine routine) { m_routine = std::move(routine); }
    const Routine& CurrentRoutine() const { return m_routine; }
    void Pay(int kind);

private:
    Routine m_routine;
};

extern TFR_fiz_berlet_butt* FR_fiz_berlet_butt;
extern TFR_fiz_bufe* FR_fiz_bufe;
extern TFR_fiz_tart* FR_fiz_tart;
extern TFR_ucsegyfiz_butt* FR_ucsegyfiz_butt;
