#pragma once

// The booking page's upload: files put by FTP on one control connection (libcurl), logged in once,
// in passive mode (PASV), as ASCII transfers (TYPE A), into the login's current folder, without a
// proxy whatever the environment says. A server that does not answer cannot hold the desk: the connect
// and the login must end within ConnectTimeout, each file's transfer within TransferTimeout.
//
// Results are libcurl's codes (0 success): 7 no server listening, 28 a time-out, 67 a refused login,
// 25 a refused STOR (550), 3 an address that is no host. errorText() tells the last failure in words.

#include <QByteArray>
#include <QString>

// The server setting (FTP): a host name or address, optionally followed by ":" and a port; a plain
// host means port 21. False when the text is empty or its port is no number from 1 to 65535.
bool ParseFtpServer(const QString& setting, QString* host, int* port);

class FtpUpload {
public:
    struct Settings {
        QString server; // FTP: "host" or "host:port"
        QString user;
        QString password;
        int connectTimeoutSeconds = 10;
        int transferTimeoutSeconds = 60;
    };

    explicit FtpUpload(const Settings& settings);
    ~FtpUpload();
    FtpUpload(const FtpUpload&) = delete;
    FtpUpload& operator=(const FtpUpload&) = delete;

    // Connects and logs in. 0 on success; the connection then carries every Put.
    int Connect();
    // Puts the bytes as a file of that name (a plain file name) into the login's current folder.
    int Put(const QString& remoteName, const QByteArray& bytes);
    // libcurl's text of the last failure.
    const QString& errorText() const { return m_errorText; }

private:
    int perform(const QString& path, const QByteArray* upload, int timeoutSeconds);

    Settings m_settings;
    void* m_curl = nullptr;
    QString m_errorText;
};
