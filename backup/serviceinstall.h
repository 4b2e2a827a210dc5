#pragma once

#include <QString>
#include <QTextStream>

namespace morvault {

// Installing and removing the service as a systemd unit. The unit folder and the systemctl command
// can be replaced ($MORVAULT_UNIT_DIR, $MORVAULT_SYSTEMCTL), so the unit can be checked on a
// machine without systemd.
struct ServiceSetup {
    QString unitDir;     // the folder of the unit file
    QString systemctl;   // the systemctl command
    QString program;     // the absolute path of this program
    QString home;        // the program's home folder, handed to the service as KELVORAT_HOME
    QString workstation; // $KELVORAT_WORKSTATION of the installer, handed on when set

    static ServiceSetup fromEnvironment();
    QString unitPath() const;
};

inline constexpr const char* UnitName = "morvault.service";

// The unit file's text; empty when a path holds a character that a unit file cannot carry.
QString UnitFileText(const ServiceSetup& setup);

// "-i": writes the unit and enables it. Prints the result lines; true on success.
bool InstallBackupService(const ServiceSetup& setup, QTextStream& out);
// "-u": disables the unit and removes it (a running service is not stopped).
bool RemoveBackupService(const ServiceSetup& setup, QTextStream& out);

// "--set-password": reads the dump account's password (one line) from <in>, protects it with the
// machine key and writes it as BACKUP DUMPPASS into the workstation's ini file. Returns the exit code.
int SetDumpPassword(QTextStream& in, QTextStream& out, QTextStream& err);

// Sets one key in an ini file and leaves every other byte of the file as it was: the first live
// line of the key in the section is replaced, or the key is added at the end of its section, or the
// section is added at the end of the file. Names are compared exactly, as the service reads them.
bool WriteIniKey(const QString& path, const QString& section, const QString& key, const QString& value,
                 QString* error);

} // namespace morvault
