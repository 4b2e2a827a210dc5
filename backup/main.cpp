#include "backupservice.h"
#include "serviceinstall.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>

// Morvault, the backup service: "-i" installs it as a systemd service, "-u" removes it, no argument
// runs it (systemd starts it so), "--set-password" stores the dump account's password. Any other
// argument does nothing.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc == 1)
        return morvault::ServiceMainProc();
    if (argc != 2)
        return 0;
    if (std::strcmp(argv[1], "-i") == 0)
        return morvault::InstallBackupService(morvault::ServiceSetup::fromEnvironment(), out) ? 0 : 1;
    if (std::strcmp(argv[1], "-u") == 0)
        return morvault::RemoveBackupService(morvault::ServiceSetup::fromEnvironment(), out) ? 0 : 1;
    if (std::strcmp(argv[1], "--set-password") == 0) {
        QTextStream in(stdin);
        QTextStream err(stderr);
        return morvault::SetDumpPassword(in, out, err);
    }
    return 0;
}
