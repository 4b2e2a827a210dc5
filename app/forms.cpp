// The creation of every form and frame of the program, in the order of the start-up. This file is
// built into the library kvforms, which links the core and every subsystem library, so that it can
// include the header of every screen.
//
// When a subsystem builds a screen that is a stand-in today: remove its line from the list in
// core/standins.h, include the subsystem's header here; its line below stays as it is.

#include "forms.h"
#include "createforms.h"

#include "admin.h"
#include "alairas.h"
#include "arkepzes.h"
#include "berletkezeles.h"
#include "azonugyfelek.h"
#include "bekilista.h"
#include "bentlevok.h"
#include "berletmintak.h"
#include "berletreszletfiz.h"
#include "beallitasok.h"
#include "closingprint.h"
#include "bevtelezes.h"
#include "berendtip.h"
#include "bufe.h"
#include "bufelista.h"
#include "crm.h"
#include "crmkerdoiv.h"
#include "crmugyfel.h"
#include "csopfoglal.h"
#include "csucsido.h"
#include "egeszsegpenztar.h"
#include "email.h"
#include "fenykep.h"
#include "fizbutt.h"
#include "foglalaslista.h"
#include "foglalasvalaszt.h"
#include "fizmod.h"
#include "fogyasztas.h"
#include "frissites.h"
#include "grafprint.h"
#include "gridfilter.h"
#include "kedvezmenyek.h"
#include "kiadhatok.h"
#include "kiadott.h"
#include "klubok.h"
#include "iconlist.h"
#include "jogosultsag.h"
#include "inaktivtermekek.h"
#include "irattar.h"
#include "listgkedv.h"
#include "logframe.h"
#include "login.h"
#include "main.h"
#include "media.h"
#include "msgbox.h"
#include "munkaallomas.h"
#include "napistat.h"
#include "nevnapok.h"
#include "oltozokulcs.h"
#include "oraadokstat.h"
#include "oraadokstatsetup.h"
#include "orafoglalas.h"
#include "orarend.h"
#include "orarendmuv.h"
#include "orasuly.h"
#include "oratipusok.h"
#include "osszpenztar.h"
#include "pbm.h"
#include "printberezes.h"
#include "penztar.h"
#include "penztarak.h"
#include "pontkiosztas.h"
#include "pzaras.h"
#include "printusers.h"
#include "printeblokk.h"
#include "printszla.h"
#include "printbevet.h"
#include "printblokk.h"
#include "printcikk.h"
#include "printcsoplista.h"
#include "printstand.h"
#include "printtmozg.h"
#include "quicklocate.h"
#include "raktar.h"
#include "rep.h"
#include "standolas.h"
#include "standuj.h"
#include "standins.h"
#include "statisztika.h"
#include "szla.h"
#include "szlamuv.h"
#include "szlatip.h"
#include "tartozasok.h"
#include "ucsegyen.h"
#include "ucsopimport.h"
#include "termek.h"
#include "termekcsop.h"
#include "termekek.h"
#include "termekmozgas.h"
#include "ugyfelcsop.h"
#include "users.h"
#include "usrprint.h"
#include "vegyesfiz.h"
#include "vezbeall.h"
#include "vezstat.h"

namespace {
// Creates one form or frame and registers it. T is taken from the pointer's declaration, so a line
// below needs no change when the class behind the pointer is replaced. The pointer is set only
// after the constructor has finished: a constructor can't reach its own object through it. Making
// the same pointer twice would leave the first object registered while the pointer moves on to the
// second.
template <class T> void make(T*& pointer) {
    pointer = new T();
    RegisterForm(pointer);
}
} // namespace

// Creates the objects strictly one after another, so a constructor may rely on the pointers set by
// earlier lines but not on those of later ones. Before moving a line, check which other forms its
// constructor uses. Nothing is deleted here; the objects outlive the call.
void CreateAllForms() {
    static bool created = false;
    if (created)
        return;
    // Set before the first object is made, so a call coming back in from a constructor or from
    // FormCreate returns at once instead of creating a second set. It also means that a start
    // broken off by an exception is not repeated by calling again.
    created = true;
    // The main form comes first: its constructor and FormCreate run before any other form exists.
    F_Main = new TF_Main();
    // Done by hand instead of through make, because FormCreate has to follow directly. The form is
    // already registered and F_Main already set when FormCreate runs, so code called from there
    // can use both.
    RegisterForm(F_Main);
    // Only the main form gets this call here; make does no more than construct and register.
    // Anything in it that needs another form has to wait, as this function has not yet set those
    // pointers.
    F_Main->FormCreate();
    // First after the main form, so its pointer is set for the constructors of everything below.
    make(f_msg);
    make(FR_QuickLocate);
    make(FR_QuickList);
    make(F_printcikk);
    make(F_printusers);
    make(F_rep);
    make(F_pzaras);
    make(F_PrintStand);
    make(F_grafprint);
    make(F_pbm);
    make(F_printnyitas);
    make(F_printtermekmozg);
    make(F_print_osszpz);
    make(F_printcsoplista);
    make(F_print_tmozg);
    // From here on many screens come as two objects, a frame and a companion with "butt" in its
    // name. Each has its own pointer and needs its own line; leaving one out leaves that pointer
    // unset by this function.
    make(FR_login);
    make(FR_loginbutt);
    make(FR_beallitasok);
    make(FR_beallitasokbutt);
    make(FR_admin);
    make(FR_adminbutt);
    make(FR_users);
    make(FR_usersbutt);
    make(FR_azon_ugyfelek);
    // The companion is made before its frame here, unlike the pairs above. The order within a pair
    // is not uniform in this list, so don't assume that the frame exists when the companion is
    // constructed.
    make(FR_ugyfelcsopbutt);
    make(FR_ugyfelcsop);
    make(FR_bufe);
    make(FR_bufebutt);
    make(FR_bufelista);
    make(FR_bufelista_butt);
    make(FR_oltozokulcs);
    make(FR_oltozokulcsbutt);
    make(FR_tartozasok);
    make(FR_tartozasokbutt);
    make(FR_penztar);
    make(FR_penztarbutt);
    make(FR_berletmintak);
    make(FR_berletmintakbutt);
    make(FR_berletkezeles);
    make(FR_berletkezelesbutt);
    make(FR_termekek);
    make(FR_termekekbutt);
    make(FR_termekcsop);
    make(FR_termekcsopbutt);
    make(FR_statisztika);
    make(FR_statisztikabutt);
    make(FR_jogosultsag);
    make(FR_jogosultsagbutt);
    make(FR_kedvezmenyek);
    make(FR_kedvezmenyekbutt);
    make(FR_orarend);
    make(FR_orarendbutt);
    make(FR_orafoglalas);
    // The companion's name is not always the frame's name with an ending: this one goes by
    // foglalas, not orafoglalas, and FR_foglist_butt follows FR_foglalaslista. Search for both
    // names when changing a pair.
    make(FR_foglalas_butt);
    make(FR_Termek);
    make(FR_Termekbutt);
    make(FR_oratipusok);
    make(FR_oratipusokbutt);
    make(FR_foglalaslista);
    make(FR_foglist_butt);
    make(FR_standolas);
    make(FR_standolas_butt);
    make(FR_raktar);
    make(FR_raktar_butt);
    make(FR_arkepzes);
    make(FR_arkepzes_butt);
    make(FR_log);
    make(FR_log_butt);
    make(FR_listgkedv);
    make(FR_pzaras);
    make(FR_pzaras_butt);
    // Spelled without the "e" that its companion on the next line has; a search for one spelling
    // misses the other.
    make(FR_bevtelezes);
    make(FR_bevetelezes_butt);
    make(FR_filter);
    make(FR_frissites);
    make(FR_frissites_butt);
    make(FR_kiadhatok);
    make(FR_kiadhatok_butt);
    // Its companion is made several lines further down, as are those of FR_bekilista and
    // FR_bentlevok, after other frames have been created in between.
    make(FR_standuj);
    make(FR_bekilista);
    make(FR_bentlevok);
    make(FR_kiadott);
    make(FR_kiadott_but);
    make(FR_orarendmuv_butt);
    make(FR_orarendmuv);
    make(FR_standuj_butt);
    make(FR_beki_butt);
    make(FR_bent_butt);
    make(FR_IconList);
    make(FR_IconList_butt);
    make(FR_FoglalasValaszt);
    make(FR_FoglalasValaszt_butt);
    make(FR_csopfoglal);
    make(FR_csopfoglal_butt);
    make(FR_munkaallomas_butt);
    make(FR_munkaallomas);
    make(FR_penztarak_butt);
    make(FR_penztarak);
    make(FR_csucsido_butt);
    make(FR_csucsido);
    make(FR_termekmozgas_butt);
    make(FR_termekmozgas);
    make(FR_osszpenztar);
    make(FR_osszpenztar_butt);
    make(FR_fogyasztas);
    make(FR_fogyasztas_butt);
    make(FR_ucsopimport);
    make(FR_ucsopimport_butt);
    make(FR_usrprint);
    make(FR_usrprint_butt);
    make(FR_klubok);
    make(FR_klubok_butt);
    make(FR_fenykep);
    make(FR_fenykep_butt);
    make(FR_email);
    make(FR_email_butt);
    make(FR_orasuly_butt);
    make(FR_orasuly);
    make(FR_ucsegyen);
    make(FR_ucsegyen_butt);
    make(FR_fiz_berlet_butt);
    make(FR_fiz_bufe);
    make(FR_fiz_tart);
    make(F_print_blokk);
    make(F_print_blokk_szla);
    make(FR_ucsegyfiz_butt);
    make(FR_szla);
    make(FR_szla_butt);
    make(FR_egeszsegpenztar);
    make(FR_egeszsegpenztar_butt);
    make(FR_fizmod);
    make(FR_fizmod_butt);
    make(FR_szlatip);
    make(FR_szlatip_butt);
    make(FR_szlamuv);
    make(FR_szlamuv_butt);
    make(f_alairas);
    make(FR_napistat);
    make(FR_napistat_butt);
    make(F_bekinyomtat);
    make(FR_vezbeall);
    make(FR_vezbeall_butt);
    make(FR_berendtip);
    make(FR_berendtip_butt);
    make(FR_vezstat);
    make(FR_vezstatbutt);
    make(FR_nevnapok);
    make(FR_nevnapok_butt);
    make(FR_proxy);
    make(FR_proxy_butt);
    make(F_printbevet);
    make(F_print_eblokk);
    // make asks only for a default constructor and a type that RegisterForm accepts, so a dialog
    // without the usual name prefix is created in the same way.
    make(VegyesFizDlg);
    make(FR_OraadokStat);
    make(FR_OraadokStat_Butt);
    make(FR_OraadokStatSetup);
    make(FR_OraadokStatSetup_Butt);
    make(F_PrintBerezes);
    make(FR_Media);
    make(FR_Media_Butt);
    make(DReszletFizetes);
    make(FR_BerletReszletfiz);
    make(FR_BerletReszletfiz_Butt);
    make(F_print_a4_szla);
    make(FR_Irattar);
    make(FR_Irattar_Butt);
    make(FR_CRM);
    make(FR_CRM_Butt);
    // This companion comes before FR_CRM_Ugyfel, with the questionnaire pair between them, so its
    // constructor can't count on that frame.
    make(FR_CRM_UgyfelButt);
    make(FR_CRM_Kerdoiv);
    make(FR_CRM_KerdoivButt);
    make(FR_CRM_Ugyfel);
    make(F_PrintKerdoiv);
    make(FR_InaktivTermekek);
    make(FR_InaktivTerm_Butt);
    make(FR_PontKiosztas);
    // When this line is done, every pointer listed above is set. A new form can be added after it,
    // unless the constructor of an earlier one needs it.
    make(FR_PontKiosztas_Butt);
}
