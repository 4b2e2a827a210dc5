#pragma once

// One run of the program update: the package files "update.md5" and "update.zip" fetched from the
// update server (two GET requests over HTTP or HTTPS) or copied from the update folder setting into the
// workstation's update folder; the archive checked against the checksum file with md5sum -b, its
// entries listed and refused unless every one is a plain file or folder inside the archive; unpacked
// with unzip into a staging folder inside the update folder; then both package files deleted. Only a
// package that passed every step is moved into the update folder, by the main thread (Install), so a
// login never reads half a package.
//
// Execute() runs on the thread that calls it (the update screen gives it a worker thread); what the
// screen shows leaves through the signals, which the screen takes queued on the main thread. The run
// touches no control and no member of the main form.

#include <QObject>
#include <QString>
#include <atomic>

// Where the package comes from.
struct UpdateSource {
    enum Mode { Http = 1, Folder = 2 };
    int mode = Folder;
    // The update server: "host", "host:port" (port 80 otherwise), or either after "http://"; after
    // "https://" the server's certificate is checked (port 443 unless given).
    QString host;
    // The proxy of the requests; empty: no proxy at all, whatever the environment says.
    QString proxyHost;
    int proxyPort = 0;
    // The folder that holds the package files for a copy.
    QString folder;
    // When set, the authorities of this file are trusted in place of the system's.
    QString caFile;
};

// The workstation's folders and log.
struct UpdatePlaces {
    QString updateDir; // the update folder, where the package lands
    QString utilDir;   // where md5sum and unzip are looked for first
    QString logFile;   // the workstation log ("PRG" / "PRGInfo" lines)
};

class UpdateRun : public QObject {
    Q_OBJECT
public:
    enum State {
        Accepted = 0,      // the package is staged, checked and unpacked
        Refused = 1,       // checksum missing or not matching, or an archive that may not be unpacked
        TransferFailed = 2 // the package could not be fetched; its files stay as they are
    };

    UpdateRun(const UpdateSource& source, const UpdatePlaces& places, QObject* parent = nullptr);
    ~UpdateRun() override;

    // The whole run; afterwards state() tells its outcome.
    void Execute();
    int state() const { return m_state; }

    // On the main thread after Execute, in state Accepted: moves the unpacked files into the update
    // folder, over the files of the same name. False (and the state becomes Refused) when a file
    // cannot take its place; either way the staging folder is gone afterwards.
    bool Install();
    // Makes a transfer that is under way stop soon (the program ends).
    void Abort() { m_abort = true; }

    // Limits of a request: connecting, and the slowest transfer kept up (bytes a second, for so long).
    int connectTimeoutSeconds = 10;
    int lowSpeedLimit = 1024;
    int lowSpeedSeconds = 60;

    // The digest of an md5sum line in binary form: whatever precedes it that is neither a digit nor a
    // lower-case letter dropped (a byte-order mark, md5sum's backslash), then 32 lower-case hexadecimal
    // digits followed by " *". Empty for anything else.
    static QByteArray Digest(const QByteArray& text);
    // Whether every entry of the zip archive may be unpacked: a plain file or a folder, named by a
    // relative path without ".." (either slash counts). False with the reason otherwise, or when the
    // archive's directory cannot be read.
    static bool CheckEntries(const QString& zipPath, QString* reason);

signals:
    // A request's body begins, with its announced size (0 when unknown); its progress (bytes so far,
    // size); its end.
    void workBegin(qint64 total);
    void work(qint64 done, qint64 total);
    void workEnd();
    // The folder copy of one file: bytes copied so far and the file's size.
    void copyProgress(qint64 done, qint64 total);

private:
    friend struct UpdateRunTransfer;
    void log(const QString& text) const;
    bool download();
    bool fetch(void* curl, const QString& url, const QString& path, bool* connected);
    void copyFile(const QString& from, const QString& to);
    void check();
    bool stage(QString* reason);

    UpdateSource m_source;
    UpdatePlaces m_places;
    QString m_zipPath, m_md5Path;
    QString m_staging;
    int m_state = Accepted;
    std::atomic<bool> m_abort{false};
};
