/*
 * Turns a text into one prefixed Base64 string and back, with OpenSSL's AES-256-GCM under a key
 * read from a file. protect() and unprotect() read that key anew at each call, and protect() alone
 * may create it. Both cut the bytes by the same constants, so a change of layout has to be made on
 * both sides and leaves values stored before it unreadable.
 */
#include "protect.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "corecontext.h"
#include "wholefile.h"

namespace {
const QLatin1String Prefix("kvp1:");
constexpr int KeyLen = 32;
constexpr int NonceLen = 12;
constexpr int TagLen = 16;

bool readKey(const QString& path, QByteArray* key) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray k = QByteArray::fromBase64(f.readAll().trimmed());
    // Decoding skips stray characters instead of failing, so this length test is what rejects an
    // empty or damaged key file.
    if (k.size() != KeyLen)
        return false;
    *key = k;
    return true;
}

// The caller gets the key only after the file is written, so no value is protected with a key that
// was never stored.
bool createKey(const QString& path, QByteArray* key, QString* error) {
    QByteArray k(KeyLen, 0);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(k.data()), KeyLen) != 1) {
        if (error)
            *error = QStringLiteral("no random bytes for the machine key");
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Whole or not at all: a key file cut short would leave the passwords protected with the key in
    // memory unreadable after the next start.
    if (!WriteFileWhole(path, k.toBase64() + '\n', error, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    *key = k;
    return true;
}
} // namespace

namespace Protect {

QString defaultKeyPath() {
    return HomeDir() + QStringLiteral("machine.key");
}

bool looksProtected(const QString& stored) {
    return stored.trimmed().startsWith(Prefix);
}

bool protect(const QString& plain, QString* stored, QString* error, const QString& keyPath) {
    const QString path = keyPath.isEmpty() ? defaultKeyPath() : keyPath;
    QByteArray key;
    if (!readKey(path, &key)) {
        // A key file that exists but does not read is an error, not a reason to make a new key:
        // overwriting it would lose every value protected with the old one.
        if (QFileInfo::exists(path)) {
            if (error)
                *error = QStringLiteral("the machine key %1 cannot be read").arg(path);
            return false;
        }
        if (!createKey(path, &key, error))
            return false;
    }
    // GCM must not meet the same nonce twice under one key, so each call draws a new one. The same
    // text therefore gives a different stored value each time.
    QByteArray nonce(NonceLen, 0);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), NonceLen) != 1)
        return false;
    const QByteArray in = plain.toUtf8();
    QByteArray out(in.size() + 16, 0);
    QByteArray tag(TagLen, 0);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0, total = 0;
    // The cipher is chosen first, without key or nonce, because the nonce length has to be set
    // before the nonce is given. The first failing step stops the chain.
    bool ok =
        ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, NonceLen, nullptr) == 1 &&
        EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
        EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(in.constData()), int(in.size())) == 1;
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len) == 1;
    total += len;
    // The tag exists only after the final step.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, TagLen, tag.data()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) {
        if (error)
            *error = QStringLiteral("the value could not be protected");
        return false;
    }
    // GCM adds no padding, so this drops the 16 spare bytes. A text of 5 bytes gives 12 + 5 + 16 =
    // 33 bytes, which is 44 Base64 characters after the prefix.
    out.truncate(total);
    *stored = Prefix + QString::fromLatin1((nonce + out + tag).toBase64());
    return true;
}

bool unprotect(const QString& stored, QString* plain, const QString& keyPath) {
    const QString s = stored.trimmed();
    if (!s.startsWith(Prefix))
        return false;
    auto decoded = QByteArray::fromBase64Encoding(s.mid(Prefix.size()).toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    // An empty text still has a nonce and a tag, so 28 bytes is the shortest valid value.
    if (!decoded || decoded.decoded.size() < NonceLen + TagLen)
        return false;
    const QByteArray& raw = decoded.decoded;
    QByteArray key;
    if (!readKey(keyPath.isEmpty() ? defaultKeyPath() : keyPath, &key))
        return false;
    const QByteArray nonce = raw.left(NonceLen);
    const QByteArray tag = raw.right(TagLen);
    const QByteArray body = raw.mid(NonceLen, raw.size() - NonceLen - TagLen);
    QByteArray out(body.size() + 16, 0);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0, total = 0;
    bool ok =
        ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, NonceLen, nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(body.constData()), int(body.size())) == 1;
    total = len;
    // The expected tag must be set before the final step, which compares it. Until that succeeds
    // the decrypted bytes are unproven, so <plain> is written only afterwards.
    ok = ok &&
         EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, TagLen, const_cast<char*>(tag.constData())) == 1 &&
         EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len) == 1;
    total += len;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return false;
    out.truncate(total);
    *plain = QString::fromUtf8(out);
    return true;
}

} // namespace Protect
