/*
 * Uploads byte arrays to an FTP server through one libcurl handle that lives as long as its
 * FtpUpload object. Connect and Put both go through perform, which parses the server setting,
 * builds the address, sets the options, runs the transfer and detaches what belonged to that call.
 * Each returns the curl code as an int, 0 for success, and leaves the text of a failure in
 * m_errorText.
 */
#include "ftpupload.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

void initLibrary() {
    // libcurl's global set-up has to come before the first handle; call_once makes it run a single
    // time even when objects are created on several threads.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Reader {
    const QByteArray* bytes = nullptr;
    qsizetype offset = 0;
};

// libcurl calls this repeatedly until the array is used up. With 40000 bytes and a buffer of 16384
// it hands over 16384, 16384 and 7232, then returns 0, which means the end of the data.
size_t readBytes(char* buffer, size_t size, size_t count, void* user) {
    auto* r = static_cast<Reader*>(user);
    const qsizetype n = std::min<qsizetype>(qsizetype(size * count), r->bytes->size() - r->offset);
    std::memcpy(buffer, r->bytes->constData() + r->offset, size_t(n));
    r->offset += n;
    return size_t(n);
}

// Reporting the full size counts as success; a smaller number would make libcurl abort the
// transfer.
size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

} // namespace

// Accepts a host with or without a port: "host" gives port 21, "host:2121" gives 2121, and
// "[::1]:2121" gives "[::1]" with its brackets and 2121. An empty setting, or a port that is not a
// number from 1 to 65535, gives false. The outputs are written only on success.
bool ParseFtpServer(const QString& setting, QString* host, int* port) {
    QString h = setting.trimmed();
    int p = 21;
    const int colon = h.lastIndexOf(QLatin1Char(':'));
    // "host:port"; a bracketed IPv6 address may stand before the port.
    if (colon > 0 && h.indexOf(QLatin1Char(':')) == colon) {
        bool ok = false;
        p = h.mid(colon + 1).toInt(&ok);
        if (!ok || p < 1 || p > 65535)
            return false;
        h = h.left(colon);
    } else if (h.startsWith(QLatin1Char('[')) && h.contains(QLatin1String("]:"))) {
        bool ok = false;
        p = h.mid(h.lastIndexOf(QLatin1String("]:")) + 2).toInt(&ok);
        if (!ok || p < 1 || p > 65535)
            return false;
        h = h.left(h.lastIndexOf(QLatin1String("]:")) + 1);
    }
    if (h.isEmpty())
        return false;
    *host = h;
    *port = p;
    return true;
}

// The handle may come back null; perform tests for that and reports it as a failed initialisation.
FtpUpload::FtpUpload(const Settings& settings) : m_settings(settings) {
    initLibrary();
    m_curl = curl_easy_init();
}

FtpUpload::~FtpUpload() {
    if (m_curl)
        curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

int FtpUpload::Connect() {
    // A request without a body for the login's folder: connect, log in, nothing transferred.
    return perform(QStringLiteral("/"), nullptr, m_settings.connectTimeoutSeconds);
}

int FtpUpload::Put(const QString& remoteName, const QByteArray& bytes) {
    // In an FTP address the first slash only separates host and path, so the name is taken
    // relative to the login's folder.
    return perform(QLatin1Char('/') + remoteName, &bytes, m_settings.transferTimeoutSeconds);
}

int FtpUpload::perform(const QString& path, const QByteArray* upload, int timeoutSeconds) {
    m_errorText.clear();
    auto* curl = static_cast<CURL*>(m_curl);
    if (!curl) {
        m_errorText = QString::fromUtf8(curl_easy_strerror(CURLE_FAILED_INIT));
        return CURLE_FAILED_INIT;
    }
    QString host;
    int port = 0;
    if (!ParseFtpServer(m_settings.server, &host, &port)) {
        m_errorText = QStringLiteral("%1: \"%2\"")
                          .arg(QString::fromUtf8(curl_easy_strerror(CURLE_URL_MALFORMAT)), m_settings.server);
        return CURLE_URL_MALFORMAT;
    }
    // The address is put together part by part, so that the setting can only ever name a host and a
    // port, and the file name only a path.
    CURLU* url = curl_url();
    const QByteArray hostBytes = host.toUtf8(), pathBytes = path.toUtf8();
    // The chain stops at the first part refused. The path alone is percent-encoded, so a space or
    // a # in a file name stays part of the name.
    const bool urlOk =
        curl_url_set(url, CURLUPART_SCHEME, "ftp", 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_HOST, hostBytes.constData(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_PORT, QByteArray::number(port).constData(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_PATH, pathBytes.constData(), CURLU_URLENCODE) == CURLUE_OK;
    if (!urlOk) {
        curl_url_cleanup(url);
        m_errorText = QStringLiteral("%1: \"%2\"")
                          .arg(QString::fromUtf8(curl_easy_strerror(CURLE_URL_MALFORMAT)), m_settings.server);
        return CURLE_URL_MALFORMAT;
    }

    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray user = m_settings.user.toUtf8(), password = m_settings.password.toUtf8();
    // The reader only points at the caller's bytes, which must stay alive until the transfer ends.
    // It is used for uploads only, so the null of Connect is never followed.
    Reader reader{upload, 0};
    curl_easy_setopt(curl, CURLOPT_CURLU, url);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for its timeouts, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Kelvorat Ftp Connect");
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 0L);
    // ASCII mode: line ends may be converted on the way, so this suits text and not binary
    // content.
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(m_settings.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(m_settings.connectTimeoutSeconds));
    // This limits the whole call, while the two above limit connecting and the wait for a server
    // reply.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    // The handle keeps its options between calls, so both branches set both switches; otherwise a
    // Connect after a Put would still be an upload.
    if (upload) {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readBytes);
        curl_easy_setopt(curl, CURLOPT_READDATA, &reader);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload->size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    }
    const CURLcode code = curl_easy_perform(curl);
    // Nothing of this call may outlive it in the handle: the address, the buffer, the reader.
    curl_easy_setopt(curl, CURLOPT_CURLU, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    curl_url_cleanup(url);
    // The buffer holds libcurl's detailed message if it wrote one; when it is still empty, the
    // general text of the code is used.
    if (code != CURLE_OK)
        m_errorText =
            errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl_easy_strerror(code));
    return int(code);
}
