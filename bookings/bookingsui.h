#pragma once

// Small pieces that the timetables' screens share.

#include "frame.h"

#include <QString>

class QLabel;
class QLineEdit;

// The handler of a key that shows a screen pair, by the instance names of its content and button frames.
FKeyHandler ShowScreenKey(const char* content, const char* buttons);

// A label of a screen's data panel, standing 3 pixels below the top of the edits of its row.
QLabel* PanelLabel(QWidget* panel, const char* name, const QString& caption, int x, int y, int width);
// An edit of a data panel that only shows data: read-only, taking no focus, its text kept in every
// language.
QLineEdit* ShownEdit(QWidget* panel, const char* name, int x, int y, int width);
