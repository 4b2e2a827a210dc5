#pragma once

// Stand-ins for the screens, print forms and dialogs whose own work comes with a later part of the
// program: each exists with its class name, its instance name and its global pointer, and nothing else,
// so that the start-up creates every screen, the module buttons and keys switch between them and the
// language tables list them. When a screen is built, its line leaves this list and its class moves to
// its subsystem's folder (see forms.cpp).
//
// Kinds: CONTENT (a content frame, 676 x 648), BUTTONS (a button frame, 170 x 439), FORM (a form of its
// own: print forms, the signature form), DIALOG (a dialog).

#include "frame.h"

// clang-format off
#define KV_STANDINS(X) \
    X(FORM, TF_printtermekmozg, F_printtermekmozg) \
    X(CONTENT, TFR_proxy, FR_proxy) \
    X(BUTTONS, TFR_proxy_butt, FR_proxy_butt) \
    X(DIALOG, TDReszletFizetes, DReszletFizetes) \
    X(FORM, TF_PrintKerdoiv, F_PrintKerdoiv)
// clang-format on

#define KV_STANDIN_BASE_CONTENT TFrameBase
#define KV_STANDIN_BASE_BUTTONS TButtonFrameBase
#define KV_STANDIN_BASE_FORM TFormBase
#define KV_STANDIN_BASE_DIALOG TDialogBase

#define KV_DECLARE_STANDIN(kind, cls, instance)                                                              \
    class cls : public KV_STANDIN_BASE_##kind {                                                              \
    public:                                                                                                  \
        cls();                                                                                               \
    };                                                                                                       \
    extern cls* instance;

KV_STANDINS(KV_DECLARE_STANDIN)

#undef KV_DECLARE_STANDIN

// Whether the form or frame of that instance name is still a stand-in of this list.
bool IsStandIn(const QString& instanceName);
