#pragma once

// Small pieces that the timetables' screens share.

#include "frame.h"

// The handler of a key that shows a screen pair, by the instance names of its content and button frames.
FKeyHandler ShowScreenKey(const char* content, const char* buttons);
