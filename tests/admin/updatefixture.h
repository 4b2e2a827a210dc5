#pragma once

// The program update screen reached as an administrator reaches it (Ctrl+F3, F5), with the package
// files made as a publisher makes them: archives by Python's zipfile, the checksum line as md5sum -b
// writes it. Every test starts with an empty update folder.

#include "adminfixture.h"
#include "frissites.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

// One entry of a test archive.
struct ZipEntry {
    QString name;
    QByteArray data;
    QString kind = QStringLiteral("file"); // "file", "dir" or "symlink" (data: its target)
};

// Writes the archive with Python's zipfile (Unix attributes); cut to half its length with <truncate>.
inline bool MakeZip(const QString& path, const QList<ZipEntry>& entries, bool truncate = false) {
    static const char* const script = R"(
import json, sys, zipfile
plan = json.load(sys.stdin)
with zipfile.ZipFile(plan['path'], 'w') as z:
    for e in plan['entries']:
        info = zipfile.ZipInfo(e['name'])
        info.create_system = 3
        kind = e['kind']
        if kind == 'symlink':
            info.external_attr = 0o120777 << 16
        elif kind == 'dir':
            info.external_attr = (0o40755 << 16) | 0x10
        else:
            info.external_attr = 0o100644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, bytes.fromhex(e['hex']))
if plan['truncate']:
    data = open(plan['path'], 'rb').read()
    open(plan['path'], 'wb').write(data[:len(data) // 2])
)";
    QJsonArray list;
    for (const ZipEntry& e : entries)
        list.append(QJsonObject{{QStringLiteral("name"), e.name},
                                {QStringLiteral("kind"), e.kind},
                                {QStringLiteral("hex"), QString::fromLatin1(e.data.toHex())}});
    const QJsonObject plan{{QStringLiteral("path"), path},
                           {QStringLiteral("entries"), list},
                           {QStringLiteral("truncate"), truncate}};
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script)});
    p.write(QJsonDocument(plan).toJson());
    p.closeWriteChannel();
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline QByteArray Md5Hex(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash h(QCryptographicHash::Md5);
    h.addData(&f);
    return h.result().toHex();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

class UpdateTest : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        updateDir = F_Main->UpdateDir();
        QDir(updateDir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(updateDir));
        FR_frissites->CaFile.clear();
        F_Main->ProxyHost.clear();
        F_Main->ProxyPort.clear();
        // The settings screen's F5, as the administrator goes there.
        key(Qt::Key_F3, Qt::ControlModifier);
        key(Qt::Key_F5);
        ASSERT_EQ(F_Main->ContentFrame, FR_frissites);
        FR_frissites->e_localupdate->setText(source.path());
        env->resetMessageLine();
    }

    void TearDown() override {
        waitForRun();
        AdminTest::TearDown();
    }

    // Waits for the run going on to end (its end handled on the main thread).
    static bool waitForRun(int ms = 60000) {
        QElapsedTimer t;
        t.start();
        while ((FR_frissites->RunningUpdate || FR_frissites->property("updateThreadRunning").toBool()) &&
               t.elapsed() < ms)
            QTest::qWait(5);
        kvtest::processEvents();
        return !FR_frissites->RunningUpdate;
    }
    // The key pressed, the run waited for: the message line's rows of the run.
    QList<std::pair<int, QString>> run(Qt::Key k) {
        env->resetMessageLine();
        key(k);
        EXPECT_TRUE(waitForRun());
        return messages();
    }

    // A package in <folder>: the archive and its checksum line in md5sum's binary form.
    static void publish(const QString& folder, const QList<ZipEntry>& entries) {
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString zip = QDir(folder).filePath(QStringLiteral("update.zip"));
        ASSERT_TRUE(MakeZip(zip, entries));
        ASSERT_TRUE(
            WriteBytes(QDir(folder).filePath(QStringLiteral("update.md5")), Md5Hex(zip) + " *update.zip\n"));
    }
    static QList<ZipEntry> goodEntries() {
        return {{QStringLiteral("version.log"), "3.14 - new screens\n"},
                {QStringLiteral("db.sql"), "3.14:update kv_version set ver_num = '3.14'\n"},
                {QStringLiteral("lng/"), QByteArray(), QStringLiteral("dir")},
                {QStringLiteral("lng/kv_lng_text.csv"), "\"HU\";\"x\";\"y\"\r\n"}};
    }

    // Every file under the folder (hidden ones too) with its content; folders as "name/".
    static QMap<QString, QByteArray> snapshot(const QString& folder) {
        QMap<QString, QByteArray> out;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        const QDir base(folder);
        while (it.hasNext()) {
            it.next();
            const QString rel = base.relativeFilePath(it.filePath());
            if (it.fileInfo().isDir()) {
                out.insert(rel + QLatin1Char('/'), QByteArray());
            } else {
                QFile f(it.filePath());
                out.insert(rel, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
            }
        }
        return out;
    }
    QString inUpdate(const char* name) const { return updateDir + QString::fromLatin1(name); }

    QString updateDir;
    QTemporaryDir source;
};
