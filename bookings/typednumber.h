#pragma once

#include <QString>

// A number typed into an edit of the timetables' screens: the whole number (blanks around it allowed),
// <fallback> for a text that is none ("", "húsz").
inline int NumberOr(const QString& text, int fallback) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}
