/*
 * Installs and removes the systemd unit of the backup service and stores the dump account's
 * password in the workstation's ini file. Installing builds the unit text from a ServiceSetup,
 * writes it and then has systemctl reload and enable it; removing runs the other way round. The
 * password goes from the input through Protect to WriteIniKey, which edits the ini file as raw
 * bytes. Its idea of sections, comments and keys has to match CIniFile, or the service would not
 * find what was written here.
 */
#include "serviceinstall.h"

#include "backupservice.h"
#include "protect.h"
#include "wholefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace morvault {

ServiceSetup ServiceSetup::fromEnvironment() {
    ServiceSetup s;
    s.unitDir = qEnvironmentVariable("MORVAULT_UNIT_DIR", QStringLiteral("/etc/systemd/system"));
    s.systemctl = qEnvironmentVariable("MORVAULT_SYSTEMCTL", QStringLiteral("systemctl"));
    s.program = QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
    s.home = HomeFolder();
    // Taken straight from the environment and not through WorkstationName(), so that an unset name
    // stays empty. The unit then carries no name and the service works it out when it starts.
    s.workstation = qEnvironmentVariable("KELVORAT_WORKSTATION").trimmed();
    return s;
}

QString ServiceSetup::unitPath() const {
    return QDir(unitDir).filePath(QLatin1String(UnitName));
}

namespace {
// A value in double quotes as systemd reads it: backslash and quote escaped, "%" doubled (specifiers)
// and, on a command line, "$" doubled (variable expansion). Control characters cannot be carried.
bool quoteForUnit(const QString& text, bool commandLine, QString* quoted) {
    // With commandLine set, a%b$c becomes "a%%b$$c"; for an Environment line it becomes "a%%b$c",
    // since "$" is not expanded there. A line feed has to be refused, because it would end the
    // setting and begin another line of the unit.
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
        if (c == u'\\' || c == u'"')
            out += u'\\';
        else if (c == u'%')
            out += u'%';
        else if (c == u'$' && commandLine)
            out += u'$';
        out += c;
    }
    *quoted = out + u'"';
    return true;
}

bool runSystemctl(const ServiceSetup& setup, const QStringList& args) {
    QProcess p;
    p.setProgram(setup.systemctl);
    p.setArguments(args);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With the null device as its input, a systemctl that reads standard input meets the end at
    // once instead of taking the installer's input.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(30000))
        return false;
    // Only the start has a time limit, 30 seconds; once running, systemctl is waited for however
    // long it takes. A crash and a non-zero exit code both count as failure.
    p.waitForFinished(-1);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
} // namespace

QString UnitFileText(const ServiceSetup& setup) {
    QString exec, home, workstation;
    if (!quoteForUnit(setup.program, true, &exec) ||
        !quoteForUnit(QStringLiteral("KELVORAT_HOME=") + setup.home, false, &home))
        return QString();
    if (!setup.workstation.isEmpty() &&
        !quoteForUnit(QStringLiteral("KELVORAT_WORKSTATION=") + setup.workstation, false, &workstation))
        return QString();
    // Both values go into one arg() call, which fills the places in a single pass. With chained
    // calls, a "%2" inside the program's path could be taken for the place of the home folder.
    QString text = QStringLiteral("[Unit]\n"
                                  "Description=Morvault\n"
                                  "After=network.target mariadb.service\n"
                                  "\n"
                                  "[Service]\n"
                                  "Type=simple\n"
                                  "ExecStart=%1\n"
                                  "Environment=%2\n")
                       .arg(exec, home);
    if (!workstation.isEmpty())
        text += QStringLiteral("Environment=%1\n").arg(workstation);
    text += QStringLiteral("\n"
                           "[Install]\n"
                           "WantedBy=multi-user.target\n");
    return text;
}

bool InstallBackupService(const ServiceSetup& setup, QTextStream& out) {
    auto failed = [&](const char* line) {
        out << line << "\n"
            << "\nError Installing Service\n";
        out.flush();
        return false;
    };
    const QFileInfo dir(setup.unitDir);
    if (!dir.isDir() || !dir.isWritable())
        return failed("OpenSCManager, install error");
    const QString text = UnitFileText(setup);
    const QString path = setup.unitPath();
    // An existing unit is never overwritten: installing again, for example after the program has
    // moved, needs "-u" first. An empty text means that a path could not be quoted, and it is
    // caught before anything is written.
    if (text.isEmpty() || QFileInfo::exists(path))
        return failed("Service install error");
    if (!WriteFileWhole(path, text.toUtf8()))
        return failed("Service install error");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
    // systemd has to reread its units before it can enable the new one. Enabling only arranges the
    // start at boot; nothing here starts the service now.
    if (!runSystemctl(setup, {QStringLiteral("daemon-reload")}) ||
        !runSystemctl(setup, {QStringLiteral("enable"), QLatin1String(UnitName)})) {
        // Leave nothing half installed.
        QFile::remove(path);
        runSystemctl(setup, {QStringLiteral("daemon-reload")});
        return failed("Service install error");
    }
    out << "\nService Installed Sucessfully\n";
    out.flush();
    return true;
}

bool RemoveBackupService(const ServiceSetup& setup, QTextStream& out) {
    const QString path = setup.unitPath();
    // The chain stops at the first failure, so the unit file is deleted only after systemctl has
    // disabled it. If disabling fails, the file stays and "-u" can be run again.
    bool ok = QFileInfo(path).isFile() &&
              runSystemctl(setup, {QStringLiteral("disable"), QLatin1String(UnitName)}) &&
              QFile::remove(path);
    if (ok)
        ok = runSystemctl(setup, {QStringLiteral("daemon-reload")});
    out << (ok ? "\nService UnInstalled Sucessfully\n" : "\nError UnInstalling Service\n");
    out.flush();
    return ok;
}

namespace {
// The same four characters as in CIniFile::TrimSpaces; a difference would make the writer and the
// reader see different keys in the same line.
bool isSpaceByte(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

QByteArray trimmedBytes(const QByteArray& line) {
    qsizetype b = 0, e = line.size();
    while (b < e && isSpaceByte(line[b]))
        ++b;
    while (e > b && isSpaceByte(line[e - 1]))
        --e;
    return line.mid(b, e - b);
}

// Whether a trimmed, live line is a section line, and its name.
bool sectionName(const QByteArray& trimmed, QByteArray* name) {
    if (!trimmed.startsWith('['))
        return false;
    QByteArray n = trimmed.mid(1);
    // The name ends at the first "]", so "[BACKUP] old" and an unclosed "[BACKUP" both name
    // BACKUP, as in CIniFile::ParseText.
    const qsizetype close = n.indexOf(']');
    if (close >= 0)
        n.truncate(close);
    *name = n;
    return true;
}
} // namespace

bool WriteIniKey(const QString& path, const QString& section, const QString& key, const QString& value,
                 QString* error) {
    QByteArray data;
    QFile in(path);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1 cannot be read: %2").arg(path, in.errorString());
            return false;
        }
        data = in.readAll();
        in.close();
    }
    // Used only for lines that are added: CRLF for a new or empty file and for one that holds any
    // CRLF, otherwise LF.
    const QByteArray eol = data.isEmpty() || data.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    const QByteArray sectionBytes = section.toUtf8(), keyBytes = key.toUtf8();
    const QByteArray keyLine = keyBytes + '=' + value.toUtf8();

    // Lines with their own ends, so that every untouched byte is written back as it was.
    QList<QByteArray> lines;
    // A last line without a line feed is kept as it is: "a\nb" gives "a\n" and "b". Joining the
    // pieces gives back the original bytes.
    for (qsizetype at = 0; at < data.size();) {
        qsizetype nl = data.indexOf('\n', at);
        const qsizetype end = nl < 0 ? data.size() : nl + 1;
        lines << data.mid(at, end - at);
        at = end;
    }
    auto lineEnd = [&](const QByteArray& line) {
        return line.endsWith("\r\n") ? QByteArray("\r\n")
               : line.endsWith('\n') ? QByteArray("\n")
                                     : QByteArray();
    };

    // A byte order mark before the first line is kept, and is no part of that line when reading it.
    const QByteArray bom("\xEF\xBB\xBF");
    auto content = [&](int i) {
        return i == 0 && lines[0].startsWith(bom) ? lines[0].mid(bom.size()) : lines[i];
    };

    // As the service reads the file: the key's first line in any section of that name; a new key goes
    // at the end of the first such section.
    int header = -1, lastInSection = -1, found = -1;
    bool inSection = false, inFirst = false;
    // The search ends at the first match because CIniFile::FindEntry also takes the first;
    // changing a later duplicate would have no effect on the service. In "[BACKUP]", "TIME=02:00",
    // a blank line, "[Settings]", header is 0 and lastInSection 1, so a new key lands at index 2,
    // before the blank line.
    for (int i = 0; i < lines.size() && found < 0; ++i) {
        const QByteArray t = trimmedBytes(content(i));
        if (t.isEmpty())
            continue;
        // Comments move the insertion point too, so a new key goes below those that end the
        // section.
        if (t.startsWith('#') || t.startsWith(';')) {
            if (inFirst)
                lastInSection = i;
            continue;
        }
        QByteArray name;
        if (sectionName(t, &name)) {
            inSection = name == sectionBytes;
            inFirst = inSection && header < 0;
            if (inFirst)
                header = lastInSection = i;
            continue;
        }
        if (!inSection)
            continue;
        if (inFirst)
            lastInSection = i;
        // Only the whole line was trimmed, not the name: "DUMPPASS =x" is no match for DUMPPASS,
        // just as the reader sees it.
        const qsizetype eq = t.indexOf('=');
        if (eq >= 0 && t.left(eq) == keyBytes)
            found = i;
    }
    if (found >= 0) {
        // The line keeps its own end, even none at the end of the file, and its byte order mark if
        // it is the first.
        const QByteArray end = lineEnd(lines[found]);
        lines[found] = (found == 0 && lines[0].startsWith(bom) ? bom : QByteArray()) + keyLine + end;
    } else if (header >= 0) {
        // Without an end on the line before, the new key would run on into that line's value.
        if (lineEnd(lines[lastInSection]).isEmpty())
            lines[lastInSection] += eol;
        lines.insert(lastInSection + 1, keyLine + eol);
    } else {
        if (!lines.isEmpty() && lineEnd(lines.last()).isEmpty())
            lines.last() += eol;
        lines << '[' + sectionBytes + ']' + eol << keyLine + eol;
    }

    QByteArray out;
    for (const QByteArray& l : lines)
        out += l;
    QString reason;
    if (!WriteFileWhole(path, out, &reason)) {
        *error = reason;
        return false;
    }
    return true;
}

// The folder and owner checks come before the prompt, so nobody types a password that cannot be
// stored. The owner is compared with the effective user: under sudo that is root, which is refused
// unless root owns the home folder.
int SetDumpPassword(QTextStream& in, QTextStream& out, QTextStream& err) {
    const QString home = HomeFolder();
    const QString iniPath = IniFilePath(home, WorkstationName());
    struct stat st = {};
    if (::stat(QFile::encodeName(home).constData(), &st) != 0) {
        err << "The home folder " << home << " does not exist.\n";
        return 1;
    }
    // The machine key and the ini file belong to the account that runs the desk; written by another
    // account they would be left unreadable or unwritable for it.
    if (st.st_uid != ::geteuid()) {
        err << "Run --set-password as the owner of " << home << " (the account that runs Kelvorat).\n";
        return 1;
    }
    if (!QFileInfo(QFileInfo(iniPath).absolutePath()).isDir()) {
        err << "The ini folder " << QFileInfo(iniPath).absolutePath() << " does not exist.\n";
        return 1;
    }

    // Only a terminal gets the prompt and has its echo turned off; piped input is read silently.
    // The saved settings must be put back before any return, or the user's shell would be left
    // without echo. The Enter key is not echoed either, hence the line feed written afterwards.
    const bool terminal = ::isatty(STDIN_FILENO);
    termios saved = {};
    if (terminal) {
        err << "Password of the dump account: ";
        err.flush();
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    QString password = in.readLine();
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        err << "\n";
        err.flush();
    }
    if (password.endsWith(u'\r'))
        password.chop(1);

    // An empty password skips the protection and is written as a bare "DUMPPASS=", which clears
    // the stored one.
    QString stored, error;
    if (!password.isEmpty() && !Protect::protect(password, &stored, &error, MachineKeyPath(home))) {
        err << "The password could not be protected: " << error << "\n";
        return 1;
    }
    if (!WriteIniKey(iniPath, QStringLiteral("BACKUP"), QStringLiteral("DUMPPASS"), stored, &error)) {
        err << error << "\n";
        return 1;
    }
    out << "BACKUP DUMPPASS written to " << iniPath << "; it counts from the next start of the service.\n";
    return 0;
}

} // namespace morvault
