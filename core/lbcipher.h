#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// The cipher of the stored operator passwords (the quick-login column ql_pwd, and older forms of the
// ini passwords): AES-256 in ECB mode under a key derived from a pass phrase by the LMD hash, with a
// final block that always follows the whole 16-byte blocks (the remaining bytes, zero filled, their
// count in byte 15), written as one line of standard Base64. Values that older workstations stored
// must stay readable, so every step here is fixed bit for bit.
//
// A password is single-byte text in the Windows code page 1250 (as the older workstations stored
// it), both ways: its characters become code page 1250 bytes, and deciphered bytes are always read
// back as code page 1250. A password with a character that the code page lacks cannot be stored
// (CanHold); callers refuse it before anything is changed.

// A value that cannot be deciphered: "Invalid Base64 Character" (not Base64) or "Invalid file format"
// (not a positive multiple of 16 bytes, a count byte above 15, or a final block whose padding is not
// zero).
class ECipherException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The LMD hash of <data> with an output of <size> bytes (1 to 256); a shorter output is a prefix of a
// longer one. The key of the cipher is the 32-byte LMD of the pass phrase.
QByteArray GenerateLMDKey(const QByteArray& data, int size);

class TLbRijndael {
public:
    static constexpr int KeyBytes = 32;
    static constexpr int BlockBytes = 16;

    TLbRijndael() = default;

    // Derives the key from the pass phrase (its code page 1250 bytes; its UTF-8 bytes when the code
    // page cannot hold it).
    void GenerateKey(const QString& passPhrase);
    void GenerateKeyFromBytes(const QByteArray& passPhrase);
    // Sets the 32-byte key directly.
    void SetKey(const QByteArray& key);
    const QByteArray& Key() const { return m_key; }

    // The stored text of a password.
    QString EncryptString(const QString& plain) const;
    // The password of a stored text; throws ECipherException when the text cannot be deciphered.
    QString DecryptString(const QString& stored) const;
    // As DecryptString, without throwing: false with the reason in <error>.
    bool TryDecryptString(const QString& stored, QString* plain, QString* error = nullptr) const;

    // The same on bytes: the cipher text as Base64, and back.
    QString EncryptBytes(const QByteArray& plain) const;
    QByteArray DecryptBytes(const QString& stored) const;

    // Whether every character of the text has a byte in code page 1250, so that it comes back
    // deciphered as it was.
    static bool CanHold(const QString& text);
    // The bytes a text is enciphered as (a character the code page lacks becomes '?'), and the text
    // that deciphered bytes stand for.
    static QByteArray TextBytes(const QString& text);
    static QString BytesText(const QByteArray& bytes);

private:
    QByteArray m_key = QByteArray(KeyBytes, '\0');
};
