/*
 * Builds the small pieces that booking screens share: a key handler that switches frames, and
 * labels and read-only edits for a data panel.
 */
#include "bookingsui.h"

#include "controls.h"
#include "forms.h"
#include "main.h"

#include <QLabel>
#include <QLineEdit>

FKeyHandler ShowScreenKey(const char* content, const char* buttons) {
    // Frames are looked up at the key press; only the pointers are kept, so the names must outlive
    // the handler, as literals do.
    return [content, buttons](QObject*) {
        F_Main->ShowFrames(FindForm(QString::fromLatin1(content)), FindForm(QString::fromLatin1(buttons)));
    };
}

QLabel* PanelLabel(QWidget* panel, const char* name, const QString& caption, int x, int y, int width) {
    return Label(panel, name, caption, QRect(x, y + 3, width, 16));
}

QLineEdit* ShownEdit(QWidget* panel, const char* name, int x, int y, int width) {
    QLineEdit* e = Edit(panel, name, QRect(x, y, width, 21));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    SetShowsData(e);
    return e;
}
