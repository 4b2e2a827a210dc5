/*
 * Reads the installation-wide settings from a small ini file over the defaults built into the
 * struct. Read() takes the plain keys as they stand and passes the two secrets through readSecret,
 * which opens a protected value or, for one in clear, puts the protected form into the ini object;
 * a single save at the end covers both.
 */
#include "installsettings.h"

#include "corecontext.h"
#include "inifile.h"
#include "protect.h"

#include <QFileInfo>

namespace {
const QString section() {
    return QString::fromLatin1(InstallSettings::Section);
}

// A secret of the file: opened when protected, protected in the file when it stood in clear.
void readSecret(IniFile& ini, const QString& key, QString& value, bool protectClear, bool* changed,
                QStringList& problems) {
    const QString stored = ini.value(section(), key);
    if (stored.isEmpty())
        return;
    if (Protect::looksProtected(stored)) {
        QString plain;
        if (Protect::unprotect(stored, &plain)) {
            value = plain;
        } else {
            // Drops the default as well, so that a secret this machine cannot open shows up as
            // empty with a problem noted, and no other value is used in its place.
            value.clear();
            problems << QStringLiteral("%1 of %2 cannot be opened on this machine").arg(key, ini.path());
        }
        return;
    }
    value = stored;
    QString protectedText;
    // When protecting fails, the clear value is still used and its line stays as it is.
    if (protectClear && Protect::protect(stored, &protectedText)) {
        ini.setValue(section(), key, protectedText);
        *changed = true;
    }
}
} // namespace

QString InstallSettings::FilePath() {
    // No separator is added, so HomeDir() has to end with one.
    return HomeDir() + QStringLiteral("kelvorat.conf");
}

InstallSettings InstallSettings::Read(const QString& path, bool protectClear) {
    InstallSettings s;
    IniFile ini;
    if (!ini.load(path))
        return s;
    auto text = [&](const char* key, QString& value) {
        const QString v = ini.value(section(), QString::fromLatin1(key));
        if (!v.isEmpty())
            value = v;
    };
    text("PreLoginUser", s.PreLoginUser);
    text("MaintenanceLogin", s.MaintenanceLogin);
    text("WorkstationName", s.WorkstationName);
    bool changed = false;
    const bool mayWrite = protectClear && QFileInfo(path).isWritable();
    readSecret(ini, QStringLiteral("PreLoginPassword"), s.PreLoginPassword, mayWrite, &changed, s.Problems);
    readSecret(ini, QStringLiteral("CipherPassPhrase"), s.CipherPassPhrase, mayWrite, &changed, s.Problems);
    if (changed)
        ini.save();
    return s;
}

QString InstallSettings::WorkstationOverride(const QString& path) {
    return IniFile(path).value(section(), QStringLiteral("WorkstationName"));
}
