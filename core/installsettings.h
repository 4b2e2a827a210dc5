#pragma once

#include <QString>
#include <QStringList>

// The settings of an installation that are the same on every workstation of one database and are not
// in a workstation's ini file: the read-only pre-login account, the pass phrase of the stored-password
// cipher and the maintenance login; beside them the workstation name when it should not be the host
// name. They live in the file "kelvorat.conf" in the program's home folder, beside the ini folder:
//
//   [Installation]
//   PreLoginUser=ravel
//   PreLoginPassword=ravel
//   CipherPassPhrase=...
//   MaintenanceLogin=fenwarqily
//   WorkstationName=
//
// A key that is missing or empty keeps its default. PreLoginPassword and CipherPassPhrase may be
// written in clear or in the protected form ("kvp1:...", see Protect); a clear one is replaced by its
// protected form the first time the program reads the file (when it may write it).
struct InstallSettings {
    static constexpr char Section[] = "Installation";

    QString PreLoginUser = QStringLiteral("ravel");
    QString PreLoginPassword = QStringLiteral("ravel");
    QString CipherPassPhrase = QStringLiteral("q7vtw2kx9rbnp3zc8ymw4hjq6tra5xkd9vbn2wqe7zpl3ycm8rtx4nbv6qa");
    QString MaintenanceLogin = QStringLiteral("fenwarqily");
    // Empty: the host's short name.
    QString WorkstationName;

    // What went wrong while reading (a protected value that this machine cannot open); never a value.
    QStringList Problems;

    // HomeDir() + "kelvorat.conf".
    static QString FilePath();
    // Reads the file; a missing file gives the defaults. With protectClear, secrets found in clear are
    // written back protected.
    static InstallSettings Read(const QString& path = FilePath(), bool protectClear = true);
    // Only the workstation name of the file (empty when none); reading it writes nothing.
    static QString WorkstationOverride(const QString& path = FilePath());
};
