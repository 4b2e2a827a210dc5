/*
 * Builds the button column of the settings screen from a table in which each row ties a function
 * key to a button and a pair of screens. The constructor makes one button per row; a press looks
 * both screens up by instance name and hands them to the main form together, so the lookup happens
 * at the press and not while the buttons are built.
 */
#include "beallitasokbutt.h"

#include "forms.h"
#include "main.h"

TFR_beallitasokbutt* FR_beallitasokbutt = nullptr;

namespace {
// One key of the settings: its button, caption and the screen pair it shows (instance names).
struct SettingsKey {
    int n;
    const char* button;
    const char* caption;
    const char* content;
    const char* buttons;
};

// Captions carry accented letters and are read as UTF-8, while the screen names are plain ASCII
// looked up through Latin-1.
const SettingsKey SettingsKeys[] = {
    {2, "sb_beall_2", "F2 - Vezérlő beállítások", "FR_vezbeall", "FR_vezbeall_butt"},
    {3, "sb_beall_3", "F3 - Kiadható termékek", "FR_kiadhatok", "FR_kiadhatok_butt"},
    {4, "sb_beall_4", "F4 - Árkategóriák", "FR_arkepzes", "FR_arkepzes_butt"},
    {5, "sb_beall_5", "F5 - Program frissítés", "FR_frissites", "FR_frissites_butt"},
    {6, "sb_beall_6", "F6 - Munkaállomások", "FR_munkaallomas", "FR_munkaallomas_butt"},
    {7, "sb_beall_7", "F7 - Pénztárak", "FR_penztarak", "FR_penztarak_butt"},
    {8, "sb_beall_8", "F8 - Csúcsdők", "FR_csucsido", "FR_csucsido_butt"},
    {11, "sb_beall_11", "F11 - Órarend súlyozás", "FR_orasuly", "FR_orasuly_butt"},
};
} // namespace

TFR_beallitasokbutt::TFR_beallitasokbutt() : TButtonFrameBase("TFR_beallitasokbutt", "FR_beallitasokbutt") {
    gb_beallmuv = CreateGroup("gb_beallmuv", QStringLiteral("[ Beállítások műveletei ]"));
    for (const SettingsKey& k : SettingsKeys) {
        AddKeyButton(k.n, k.button, QString::fromUtf8(k.caption), [k](QObject*) {
            F_Main->ShowFrames(FindForm(QString::fromLatin1(k.content)),
                               FindForm(QString::fromLatin1(k.buttons)));
        });
    }
}
