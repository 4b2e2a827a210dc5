/*
 * Brings update.md5 and update.zip into the update folder, by HTTP or by copying from another
 * folder, and takes the package over in two stages. Execute() transfers the files, compares the
 * MD5 digests, examines the archive's directory and unpacks it into a staging folder; Install()
 * then moves the staged files into place. The two share m_state, the verdict, and m_staging, which
 * is non-empty while an unpacked package waits. m_abort is polled during the transfers, and
 * progress leaves as signals spaced by a minimum gap.
 */
#include "updaterun.h"

#include "applog.h"
#include "myutil.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <curl/curl.h>
#include <mutex>

namespace {

// The shortest gap between two progress signals, so that a fast transfer does not flood the main
// thread.
constexpr qint64 ProgressGapMs = 25;
// How long md5sum and unzip may take.
constexpr int ToolTimeoutMs = 600000;

// libcurl's global setup must precede the first handle; call_once keeps it to a single run even
// when several threads create an UpdateRun.
void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// ---- The zip archive's directory ----------------------------------------------------------------

quint16 le16(const uchar* p) {
    // Built from single bytes, so neither the machine's byte order nor the alignment of p matters:
    // the bytes 50 4b give 0x4b50.
    return quint16(p[0] | (p[1] << 8));
}
quint32 le32(const uchar* p) {
    // The casts come before the shifts, since a top byte of 0x80 or more shifted by 24 would not
    // fit a signed int.
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}
quint64 le64(const uchar* p) {
    return quint64(le32(p)) | (quint64(le32(p + 4)) << 32);
}

// Why the entry of that name may not be unpacked; empty when it may.
QString nameProblem(const QByteArray& name) {
    if (name.isEmpty())
        return QStringLiteral("an entry without a name");
    // Code that handles names as C strings would stop at the zero byte and see a different name
    // from the one checked here.
    if (name.contains('\0'))
        return QStringLiteral("a name with a zero byte");
    if (name.startsWith('/') || name.startsWith('\\') ||
        (name.size() >= 2 && name[1] == ':' && QChar::fromLatin1(name[0]).isLetter()))
        return QStringLiteral("an absolute path");
    QByteArray parts = name;
    // Backslashes count as separators too: "docs\..\x" gives the part ".." and is refused, while
    // "a..b" is one ordinary part and passes.
    parts.replace('\\', '/');
    for (const QByteArray& part : parts.split('/'))
        if (part == "..")
            return QStringLiteral("a path leading out (..)");
    return QString();
}

} // namespace

UpdateRun::UpdateRun(const UpdateSource& source, const UpdatePlaces& places, QObject* parent)
    : QObject(parent), m_source(source), m_places(places) {
    initCurl();
    // The paths are made by plain concatenation, so "/opt/upd" must become "/opt/upd/" to give
    // "/opt/upd/update.zip". An empty folder stays empty instead of turning into the root.
    if (!m_places.updateDir.isEmpty() && !m_places.updateDir.endsWith(QLatin1Char('/')))
        m_places.updateDir += QLatin1Char('/');
    m_zipPath = m_places.updateDir + QStringLiteral("update.zip");
    m_md5Path = m_places.updateDir + QStringLiteral("update.md5");
}

// Removes a package that was unpacked but not installed; Install() empties m_staging, so nothing
// is left to do after it.
UpdateRun::~UpdateRun() {
    if (!m_staging.isEmpty())
        QDir(m_staging).removeRecursively();
}

void UpdateRun::log(const QString& text) const {
    WriteLog(m_places.logFile, QStringLiteral("PRG"), QStringLiteral("PRGInfo"), text);
}

// Takes the digest from a line in md5sum's binary form: 32 lower-case hex digits, then a space and
// an asterisk. An empty result means the text has another form.
QByteArray UpdateRun::Digest(const QByteArray& text) {
    qsizetype i = 0;
    // Skips what may stand before the digest, such as the backslash md5sum puts in front of a line
    // whose file name it had to escape.
    while (i < text.size() && !((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'z')))
        ++i;
    const QByteArray rest = text.mid(i);
    // 34 is the 32 digits plus the two characters of the binary mark; a text-mode line with two
    // spaces fails here.
    if (rest.size() < 34 || rest.mid(32, 2) != " *")
        return QByteArray();
    for (qsizetype k = 0; k < 32; ++k) {
        const char c = rest[k];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return QByteArray();
    }
    return rest.left(32);
}

// Decides from the archive's central directory alone, before anything is unpacked. One bad entry
// refuses the whole archive; reason may be null.
bool UpdateRun::CheckEntries(const QString& zipPath, QString* reason) {
    auto refuse = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    QFile f(zipPath);
    if (!f.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("the archive cannot be read"));
    const qint64 size = f.size();
    // The end record lies in the last 22 bytes plus a comment of up to 65535.
    const qint64 tailSize = qMin<qint64>(size, 22 + 65535);
    if (tailSize < 22 || !f.seek(size - tailSize))
        return refuse(QStringLiteral("not a zip archive"));
    const QByteArray tail = f.read(tailSize);
    qsizetype end = -1;
    // Searches backwards, because the comment after the record has a variable length. In a
    // 1000-byte archive with a 10-byte comment the search starts at 978 and stops at 968, where
    // 968 + 22 + 10 = 1000. The length test passes over a chance signature whose comment would run
    // past the end.
    for (qsizetype i = tail.size() - 22; i >= 0; --i) {
        const auto* p = reinterpret_cast<const uchar*>(tail.constData() + i);
        if (le32(p) == 0x06054b50 && i + 22 + le16(p + 20) <= tail.size()) {
            end = i;
            break;
        }
    }
    if (end < 0)
        return refuse(QStringLiteral("not a zip archive, or a truncated one"));
    const auto* e = reinterpret_cast<const uchar*>(tail.constData() + end);
    // The 32-bit record holds the entry count at 10, the directory's size at 12 and its offset at
    // 16. A field filled with ones means that the real value is in the zip64 record.
    quint64 entries = le16(e + 10);
    quint64 dirSize = le32(e + 12);
    quint64 dirOffset = le32(e + 16);
    if (entries == 0xFFFF || dirSize == 0xFFFFFFFF || dirOffset == 0xFFFFFFFF) {
        // A zip64 archive: its own end record, found through the locator just before this one.
        const qint64 locatorAt = size - tailSize + end - 20;
        QByteArray locator;
        if (locatorAt < 0 || !f.seek(locatorAt) || (locator = f.read(20)).size() != 20 ||
            le32(reinterpret_cast<const uchar*>(locator.constData())) != 0x07064b50)
            return refuse(QStringLiteral("a damaged zip64 archive"));
        // The locator gives the record's place as an absolute file offset, so it is not relative
        // to the tail read above.
        const qint64 recordAt = qint64(le64(reinterpret_cast<const uchar*>(locator.constData()) + 8));
        QByteArray record;
        if (!f.seek(recordAt) || (record = f.read(56)).size() != 56 ||
            le32(reinterpret_cast<const uchar*>(record.constData())) != 0x06064b50)
            return refuse(QStringLiteral("a damaged zip64 archive"));
        // The same three values as above, now 64 bits wide each, within the record's fixed 56
        // bytes.
        const auto* r = reinterpret_cast<const uchar*>(record.constData());
        entries = le64(r + 32);
        dirSize = le64(r + 40);
        dirOffset = le64(r + 48);
    }
    // The directory must lie inside the file, and the limit of 64 MiB bounds the memory taken, as
    // it is read in one piece.
    if (dirOffset + dirSize > quint64(size) || dirSize > quint64(64) * 1024 * 1024 ||
        !f.seek(qint64(dirOffset)))
        return refuse(QStringLiteral("a damaged archive directory"));
    const QByteArray dir = f.read(qint64(dirSize));
    if (quint64(dir.size()) != dirSize)
        return refuse(QStringLiteral("a damaged archive directory"));
    const auto* d = reinterpret_cast<const uchar*>(dir.constData());
    quint64 at = 0;
    // The count comes from the archive, but each round uses at least 46 bytes of the directory, so
    // a count that is too high ends in a refusal at its end.
    for (quint64 n = 0; n < entries; ++n) {
        // The fixed 46 bytes must be there before any field of the entry is read.
        if (at + 46 > dirSize || le32(d + at) != 0x02014b50)
            return refuse(QStringLiteral("a damaged archive directory"));
        const uchar* h = d + at;
        const quint16 nameLength = le16(h + 28);
        // Name, extra field and comment follow the fixed part: a name of 9 bytes and an extra
        // field of 24 make 46 + 9 + 24 + 0 = 79. Three lengths of at most 65535 cannot overflow 32
        // bits.
        const quint32 entryLength = 46u + nameLength + le16(h + 30) + le16(h + 32);
        if (at + entryLength > dirSize)
            return refuse(QStringLiteral("a damaged archive directory"));
        const QByteArray name(reinterpret_cast<const char*>(h + 46), nameLength);
        // Used for messages; the check itself works on the raw bytes.
        const QString shown = QString::fromUtf8(name);
        const QString problem = nameProblem(name);
        if (!problem.isEmpty())
            return refuse(QStringLiteral("%1: %2").arg(shown, problem));
        // The file type that a Unix-made entry carries in the high half of its attributes: only a
        // plain file or a folder (or none given) is taken; a link would let later entries write
        // wherever it points.
        const quint32 mode = le32(h + 38) >> 16;
        // The mask keeps the type and drops the permissions: 0100644 gives 0100000, a plain file,
        // and 0120777 gives 0120000, a link.
        const quint32 type = mode & 0170000;
        if (type != 0 && type != 0100000 && type != 0040000)
            return refuse(QStringLiteral("%1: %2").arg(shown, type == 0120000
                                                                  ? QStringLiteral("a symbolic link")
                                                                  : QStringLiteral("not a plain file")));
        at += entryLength;
    }
    return true;
}

// ---- The run ----------------------------------------------------------------------------------------

void UpdateRun::Execute() {
    // The run starts as accepted and the steps below can just lower that, so success needs no
    // assignment of its own.
    m_state = Accepted;
    if (!QDir().mkpath(m_places.updateDir)) {
        log(QStringLiteral("The update folder %1 cannot be made").arg(m_places.updateDir));
        m_state = TransferFailed;
        return;
    }
    if (m_source.mode == UpdateSource::Http) {
        if (!download())
            m_state = TransferFailed;
    } else {
        // A failed copy does not change the state here; it surfaces in check() as a missing or
        // different checksum.
        copyFile(QDir(m_source.folder).filePath(QStringLiteral("update.md5")), m_md5Path);
        copyFile(QDir(m_source.folder).filePath(QStringLiteral("update.zip")), m_zipPath);
        if (m_abort)
            m_state = TransferFailed;
    }
    if (m_state != Accepted)
        return; // the files stay as they are
    check();
    // Both files go whatever the verdict: an accepted package already lies unpacked in the staging
    // folder.
    QFile::remove(m_md5Path);
    QFile::remove(m_zipPath);
}

// ---- HTTP -----------------------------------------------------------------------------------------

// One request's state, and libcurl's callbacks for it.
struct UpdateRunTransfer {
    UpdateRun* run = nullptr;
    CURL* curl = nullptr;
    QFile* file = nullptr;
    // Points to a flag of download() shared by both requests, so the connection is logged once per
    // run.
    bool* connected = nullptr;
    // Set once the head of a 2xx answer has ended; until then no progress is signalled, and
    // workEnd follows only if it was set.
    bool began = false;
    bool writeFailed = false;
    // 0 when the server announced no size.
    qint64 total = 0;
    QElapsedTimer sinceSignal;

    static size_t body(char* data, size_t size, size_t count, void* user) {
        auto* r = static_cast<UpdateRunTransfer*>(user);
        const qint64 n = qint64(size * count);
        // Returning fewer bytes than were delivered makes libcurl end the transfer with a write
        // error; the flag lets fetch() log the real cause.
        if (r->file->write(data, n) != n) {
            r->writeFailed = true;
            return 0; // ends the transfer
        }
        return size_t(n);
    }

    // libcurl calls this for each header line and takes a return value other than the full length
    // as an error, hence n on every path.
    static size_t header(char* data, size_t size, size_t count, void* user) {
        auto* r = static_cast<UpdateRunTransfer*>(user);
        const size_t n = size * count;
        if (!*r->connected) {
            *r->connected = true;
            r->run->log(QStringLiteral("HTTP Connected"));
        }
        // The empty line ends a response's head: the body and its announced size follow.
        if (QByteArray(data, qsizetype(n)).trimmed().isEmpty() && !r->began) {
            long code = 0;
            curl_easy_getinfo(r->curl, CURLINFO_RESPONSE_CODE, &code);
            // An interim answer such as 100 also ends with an empty line; it leaves began false,
            // so the head of the final answer is still recognised.
            if (code >= 200 && code < 300) {
                curl_off_t length = -1;
                curl_easy_getinfo(r->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
                // libcurl reports -1 for an unknown length, which becomes 0.
                r->total = length > 0 ? qint64(length) : 0;
                r->began = true;
                r->sinceSignal.start();
                emit r->run->workBegin(r->total);
            }
        }
        return n;
    }

    static int progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
        auto* r = static_cast<UpdateRunTransfer*>(user);
        // A non-zero return makes libcurl abandon the transfer, which is how an abort takes effect
        // during a request.
        if (r->run->m_abort)
            return 1;
        // began is tested first because the timer is started only together with it.
        if (r->began && dlnow > 0 && r->sinceSignal.elapsed() >= ProgressGapMs) {
            r->sinceSignal.restart();
            emit r->run->work(qint64(dlnow), dltotal > 0 ? qint64(dltotal) : r->total);
        }
        return 0;
    }
};

// Gets one file with the handle that download() has prepared. The old file is removed first, so a
// failed request cannot leave an earlier download in its place.
bool UpdateRun::fetch(void* handle, const QString& url, const QString& path, bool* connected) {
    CURL* curl = static_cast<CURL*>(handle);
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        log(QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
        return false;
    }
    UpdateRunTransfer r;
    r.run = this;
    r.curl = curl;
    r.file = &file;
    r.connected = connected;
    const QByteArray urlBytes = url.toUtf8();
    char errorText[CURL_ERROR_SIZE] = {0};
    // The address, the error buffer and the transfer state are locals of this call, so these
    // options must be set anew for each request, before curl_easy_perform().
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &UpdateRunTransfer::body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &UpdateRunTransfer::header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &r);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &UpdateRunTransfer::progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &r);
    // Without this libcurl leaves the progress function uncalled, and an abort would go unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    const CURLcode result = curl_easy_perform(curl);
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    // QFile buffers its writes, so a full disk may show up only here; close() returns no result to
    // test.
    const bool flushed = file.flush();
    file.close();
    if (r.began) {
        // The spacing of the signals may have swallowed the last one, so a finished transfer
        // reports its full size here, with the file's own size as total when none was announced.
        if (result == CURLE_OK)
            emit work(file.size(), r.total > 0 ? r.total : file.size());
        // Sent after a failure as well, so each workBegin gets its end.
        emit workEnd();
    }
    if (result != CURLE_OK) {
        log(QStringLiteral("GET %1 failed: %2")
                .arg(url, r.writeFailed
                              ? QStringLiteral("the file cannot be written")
                              : QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(result))));
        return false;
    }
    // CURLOPT_FAILONERROR covers codes from 400 up; a redirect, which is not followed, completes
    // without an error and is turned away here.
    if (code < 200 || code >= 300) {
        log(QStringLiteral("GET %1 failed: HTTP %2").arg(url).arg(code));
        return false;
    }
    if (!flushed) {
        log(QStringLiteral("%1 cannot be written").arg(path));
        return false;
    }
    return true;
}

bool UpdateRun::download() {
    // The server: an address without a scheme is plain HTTP on port 80.
    QString address = m_source.host.trimmed();
    if (!address.contains(QStringLiteral("://")))
        address.prepend(QStringLiteral("http://"));
    // Strict mode makes a malformed address invalid instead of repairing it.
    const QUrl server(address, QUrl::StrictMode);
    const QString scheme = server.scheme().toLower();
    bool connected = false;
    bool ok = false;
    CURL* curl = nullptr;
    if (!server.isValid() || server.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        log(QStringLiteral("No update server: \"%1\"").arg(m_source.host));
    } else if (!(curl = curl_easy_init())) {
        log(QStringLiteral("The HTTP client cannot be started"));
    } else {
        QUrl base;
        base.setScheme(scheme);
        base.setHost(server.host());
        base.setPort(server.port(scheme == QLatin1String("https") ? 443 : 80));
        // Keeps libcurl from using signals for its timeouts, which do not suit a program with
        // several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        // An error answer's page is not the file asked for: it is not written.
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(connectTimeoutSeconds));
        // Ends a transfer that stays below the limit for the given time. No limit is set on the
        // total time, so a slow but steady download may finish.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, long(lowSpeedLimit));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(lowSpeedSeconds));
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "Kelvorat update");
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        const QByteArray caFile = QFile::encodeName(m_source.caFile);
        // Without a file of its own, libcurl keeps its default certificate store.
        if (!caFile.isEmpty())
            curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
        // An empty proxy is no proxy: the environment's proxy variables are not used either.
        const QByteArray proxy = m_source.proxyHost.trimmed().toUtf8();
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());
        if (!proxy.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(m_source.proxyPort));
            // An empty list overrides the environment's no_proxy, so the configured proxy serves
            // all hosts.
            curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
        }
        const QString root = base.toString(QUrl::FullyEncoded);
        // The checksum file comes first; when it fails, the archive is not requested.
        ok = fetch(curl, root + QStringLiteral("/update.md5"), m_md5Path, &connected) &&
             fetch(curl, root + QStringLiteral("/update.zip"), m_zipPath, &connected);
        if (ok)
            log(QStringLiteral("Files Downloaded"));
        curl_easy_cleanup(curl);
    }
    log(connected ? QStringLiteral("HTTP Disconnect") : QStringLiteral("HTTP Disconnected automaticly"));
    return ok;
}

// ---- Folder copy ----------------------------------------------------------------------------------

void UpdateRun::copyFile(const QString& from, const QString& to) {
    // What cannot be copied is not reported here: a missing or broken file fails the check.
    QFile::remove(to);
    QFile in(from);
    // After an abort during the first copy, the call for the second file stops here, having
    // removed just the old target.
    if (m_abort || !in.open(QIODevice::ReadOnly))
        return;
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const qint64 total = in.size();
    qint64 done = 0;
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    emit copyProgress(0, total);
    QByteArray chunk;
    while (!m_abort) {
        // Reads 1 MiB at a time, so an abort is noticed between pieces. The end of the file and a
        // read error both give an empty piece and end the loop.
        chunk = in.read(1 << 20);
        if (chunk.isEmpty())
            break;
        if (out.write(chunk) != chunk.size())
            break;
        done += chunk.size();
        if (sinceSignal.elapsed() >= ProgressGapMs) {
            sinceSignal.restart();
            emit copyProgress(done, total);
        }
    }
    // Reports the final position, which the spacing may have skipped; it stays below the total
    // when the copy stopped early.
    emit copyProgress(done, total);
}

// ---- Check and staging ------------------------------------------------------------------------------

void UpdateRun::check() {
    log(QStringLiteral("Download OK, checking MD5 summary"));
    QByteArray fileText;
    ReadFileHead(m_md5Path, &fileText);
    QByteArray toolText;
    // Option -b makes md5sum print the asterisk that Digest() requires. A failed run's output is
    // discarded, so a partial line is not taken for a digest.
    if (QFileInfo(m_zipPath).isFile() &&
        RunAndCapture(m_places.utilDir, QStringLiteral("md5sum"), {QStringLiteral("-b"), m_zipPath},
                      &toolText, 1024, ToolTimeoutMs) != 0)
        toolText.clear();
    if (fileText.isEmpty() || toolText.isEmpty()) {
        log(QStringLiteral("no MD5 checksum"));
        m_state = Refused;
        return;
    }
    const QByteArray expected = Digest(fileText);
    // The test for an empty digest is needed because two unreadable texts would both give an empty
    // array and so compare equal.
    if (expected.isEmpty() || expected != Digest(toolText)) {
        log(QString::fromUtf8(fileText));
        log(QString::fromUtf8(toolText));
        m_state = Refused;
        return;
    }
    QString reason;
    // The order matters: unzip runs only on an archive whose entries have passed. When both
    // succeed, the state stays Accepted.
    if (!CheckEntries(m_zipPath, &reason) || !stage(&reason)) {
        log(QStringLiteral("The update package is refused: %1").arg(reason));
        m_state = Refused;
    }
}

bool UpdateRun::stage(QString* reason) {
    // Made inside the update folder so that Install() can move files by rename(), which does not
    // work across file systems. Until auto-removal is switched off, each early return deletes it.
    QTemporaryDir staging(m_places.updateDir + QStringLiteral(".staging-XXXXXX"));
    if (!staging.isValid()) {
        *reason = QStringLiteral("no staging folder: %1").arg(staging.errorString());
        return false;
    }
    // With -o unzip overwrites without asking, so a name that occurs twice does not leave it
    // waiting for an answer. Any status but 0 refuses the package, unzip's warnings included.
    const int status =
        RunAndWait(m_places.utilDir, QStringLiteral("unzip"),
                   {QStringLiteral("-o"), QStringLiteral("-d"), staging.path(), m_zipPath}, ToolTimeoutMs);
    if (status != 0) {
        *reason = QStringLiteral("unzip ended with %1").arg(status);
        return false;
    }
    // What unzip made: plain files and folders only.
    QDirIterator it(staging.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // The link test is needed as well, because isDir() and isFile() follow a link and would
        // accept one that points to a file.
        if (info.isSymLink() || (!info.isDir() && !info.isFile())) {
            *reason = QStringLiteral("%1 is not a plain file").arg(info.filePath());
            return false;
        }
    }
    // From here the folder belongs to this object through m_staging, and Install() or the
    // destructor removes it.
    staging.setAutoRemove(false);
    m_staging = staging.path();
    return true;
}

bool UpdateRun::Install() {
    // With nothing staged the answer is the verdict so far: true again after an earlier success,
    // false after a refusal.
    if (m_staging.isEmpty())
        return m_state == Accepted;
    const QDir staging(m_staging);
    QStringList folders, files;
    QDirIterator it(m_staging, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        (it.fileInfo().isDir() ? folders : files) << staging.relativeFilePath(it.filePath());
    }
    folders.sort(); // a folder before the folders inside it
    QString problem;
    // Conflicts between files and folders are looked for before anything in the update folder
    // changes; if there are several, the last one found is reported.
    for (const QString& f : std::as_const(folders)) {
        const QFileInfo target(m_places.updateDir + f);
        if (target.exists() && !target.isDir())
            problem = QStringLiteral("%1 is not a folder").arg(target.filePath());
    }
    for (const QString& f : std::as_const(files)) {
        const QFileInfo target(m_places.updateDir + f);
        // A link to a folder is no obstacle, since rename() replaces the link itself.
        if (target.isDir() && !target.isSymLink())
            problem = QStringLiteral("%1 is a folder").arg(target.filePath());
    }
    // mkpath() also succeeds for a folder that exists. All folders are made before the files, so
    // each file's target folder is there.
    for (qsizetype i = 0; problem.isEmpty() && i < folders.size(); ++i)
        if (!QDir().mkpath(m_places.updateDir + folders[i]))
            problem = QStringLiteral("%1 cannot be made").arg(m_places.updateDir + folders[i]);
    for (qsizetype i = 0; problem.isEmpty() && i < files.size(); ++i) {
        // rename() puts the file in the place of the old one in one step.
        const QString target = m_places.updateDir + files[i];
        if (std::rename(QFile::encodeName(staging.filePath(files[i])).constData(),
                        QFile::encodeName(target).constData()) != 0)
            problem = QStringLiteral("%1 cannot be replaced").arg(target);
    }
    // Done on failure too, and clearing the path keeps the destructor and a second Install() from
    // using it again.
    QDir(m_staging).removeRecursively();
    m_staging.clear();
    if (!problem.isEmpty()) {
        log(QStringLiteral("The update package is refused: %1").arg(problem));
        // Recorded so that a later call, finding nothing staged, also returns false.
        m_state = Refused;
        return false;
    }
    return true;
}
