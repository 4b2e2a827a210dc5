#include "bookingsui.h"

#include "forms.h"
#include "main.h"

FKeyHandler ShowScreenKey(const char* content, const char* buttons) {
    return [content, buttons](QObject*) {
        F_Main->ShowFrames(FindForm(QString::fromLatin1(content)), FindForm(QString::fromLatin1(buttons)));
    };
}
