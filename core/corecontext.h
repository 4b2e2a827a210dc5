#pragma once

#include <QString>
#include <functional>

// What the SQL helpers and the log writers need of the running program: the login written into log
// lines, the two log files, and the seam through which they look up message texts and show database
// messages. The main form fills it; tests fill it with their own files and recorders.
struct CoreContext {
    QString loginName;      // the login of every log line; "PRG" lines name the program instead
    QString logFile;        // the workstation log
    QString dbErrorLogFile; // the database error log
    QString utilDir;        // folder searched first for outside programs (bzip2, unzip, md5sum)
    double lastQuerySeconds = 0;

    // The current language's text of a message key; the key itself when it has none.
    std::function<QString(const QString& key)> lngText;
    // Shows a text on the message line with its type (0 error, 1 information, 2 question, 3 database).
    std::function<void(const QString& text, int type)> showMessage;

    QString text(const QString& key) const { return lngText ? lngText(key) : key; }
    void show(const QString& message, int type) const {
        if (showMessage)
            showMessage(message, type);
    }
};

CoreContext& Core();

// The program's home folder (its ini, log, update, list, pic, util and backup folders live in it),
// with a trailing slash: $KELVORAT_HOME, else the user's data folder followed by "kelvorat".
QString HomeDir();
