/*
 * Builds the settings screen's function keys from one table and lets a caller look a button up by
 * its key number. A new row in the table is enough to add a key.
 */
#include "beallitasokbutt.h"

#include "forms.h"
#include "main.h"

#include <QGroupBox>
#include <QPushButton>

TFR_beallitasokbutt* FR_beallitasokbutt = nullptr;

const QList<TFR_beallitasokbutt::Key>& TFR_beallitasokbutt::Keys() {
    static const QList<Key> keys = {
        {2, "sb_beall2", "F2 - Vezérlő beállítások", "FR_vezbeall", "FR_vezbeall_butt"},
        {3, "sb_beall3", "F3 - Kiadható termékek", "FR_kiadhatok", "FR_kiadhatok_butt"},
        {4, "sb_beall4", "F4 - Árkategóriák", "FR_arkepzes", "FR_arkepzes_butt"},
        {8, "sb_beall8", "F8 - Csúcsdők", "FR_csucsido", "FR_csucsido_butt"},
    };
    return keys;
}

TFR_beallitasokbutt::TFR_beallitasokbutt() : TButtonFrameBase("TFR_beallitasokbutt", "FR_beallitasokbutt") {
    CreateGroup("gb_beallitasokmuv", QStringLiteral("[ Beállítások műveletei ]"));
    for (const Key& k : Keys()) {
        const QString content = QString::fromLatin1(k.content);
        const QString buttons = QString::fromLatin1(k.buttons);
        // The names are captured by value and looked up at each press, so the target frames may be
        // created after this one.
        AddKeyButton(k.key, k.button, QString::fromUtf8(k.caption), [content, buttons](QObject*) {
            F_Main->ShowFrames(FindForm(content), FindForm(buttons));
        });
    }
}

// Returns null for a number outside the table, for example 5.
QPushButton* TFR_beallitasokbutt::Button(int key) const {
    for (const Key& k : Keys())
        if (k.key == key)
            return findChild<QPushButton*>(QString::fromLatin1(k.button));
    return nullptr;
}
