/*
 * Builds a content frame and a button frame that add nothing but one captioned group box.
 */
#include "orasuly.h"

TFR_orasuly* FR_orasuly = nullptr;
TFR_orasuly_butt* FR_orasuly_butt = nullptr;

TFR_orasuly::TFR_orasuly() : TFrameBase("TFR_orasuly", "FR_orasuly") {}

TFR_orasuly_butt::TFR_orasuly_butt() : TButtonFrameBase("TFR_orasuly_butt", "FR_orasuly_butt") {
    CreateGroup("gb_orasuly", QStringLiteral("[ Órarend súlyozás ]"));
}
