/*
 * Pins the stored-password cipher to fixed vectors and to the rules of its stored form. A pass
 * phrase gives a 32-byte key, and a text becomes code page 1250 bytes. These are filled with zeros
 * to whole 16-byte blocks, the last byte of the final block holding how many data bytes that block
 * has. Each block is enciphered on its own with AES-256, and the result is written as Base64.
 * Reading takes the same path backwards and refuses input that breaks a rule at any stage.
 */
#include "lbcipher.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <openssl/evp.h>

// The stored-password cipher: the LMD key derivation and the stored form must match what older
// workstations wrote, byte for byte, or the stored quick-login passwords become unreadable.

namespace {

// Spaces are dropped, so a vector may be written in groups.
QByteArray hex(const char* h) {
    return QByteArray::fromHex(QByteArray(h).replace(' ', ""));
}

// Takes the pass phrase as raw bytes, with no code page conversion. The cipher is returned by
// value, so its key must survive a copy or move.
TLbRijndael cipherFor(const QByteArray& passPhrase) {
    TLbRijndael c;
    c.GenerateKeyFromBytes(passPhrase);
    return c;
}

// If the value can be read after all, the failure is recorded here with the stored text, and the
// caller's comparison still runs.
QString errorOf(const TLbRijndael& c, const QString& stored) {
    QString plain, error;
    EXPECT_FALSE(c.TryDecryptString(stored, &plain, &error)) << stored.toStdString();
    return error;
}

} // namespace

TEST(LmdKey, MatchesKnownKeys) {
    // All 256 byte values and then the first 44 (0x2C) again make 300 bytes. The zero byte at the
    // front would expose a derivation that treats the phrase as a C string.
    QByteArray bytes300;
    for (int i = 0; i < 256; ++i)
        bytes300.append(char(i));
    for (int i = 0; i < 0x2C; ++i)
        bytes300.append(char(i));
    // The phrase is a QByteArray so that its length and zero bytes are kept. The key is lower-case
    // hex, as toHex() writes it.
    const struct {
        QByteArray phrase;
        const char* key;
    } cases[] = {
        {"", "0bd132aa831c56ac1f92e61084a342d27e4f9a70b731ca1d0b76a3b9da8ece2c"},
        {"a", "845eb2948758dc943b8a2f887491032e9163f8eaa0d4657fd17aace963efb42b"},
        {"Kelvorat", "509d63b6bb0979496e81bab13991de5e54d36b354aa98ecbeb80f878d57e867a"},
        {"secret pass phrase 123", "3f7bbfef3845196f6be858b3bcee77edf508b2101ad5689d067580c77b6c4cc4"},
        {"The quick brown fox jumps over the lazy dog; LMD key derivation test phrase, one hundred bytes "
         "long!",
         "1dfbfabf58fe26432ae0cc58e9f0473954ce653f5a2227f69cf981db726511b1"},
        {"Kelvora", "3f943ac58a427a1c2afdc974dc8e8d54a4541fb3265bc81ea3a83392c219fa0d"},
        {"Kelvorat1", "6e0a5b7bd739d22f316a4022d36b3d383573cd4a7992e2ee4bf0795320fd476f"},
        {"0123456789abcdef", "b0141fa9015030642846394efe181b3d8e91e1055dc3b4ab265db3ff6f405689"},
        {hex("6a656c737af3"), "622d55ed19c74ed34e84111c9289af76d8b6b19c4de7ab7ad81fa26d074b24e5"},
        {bytes300, "8a3bd2092b82e6cd309656451c690379d8542f7d19ecae0b6d08a17a75b14273"},
    };
    for (const auto& c : cases) {
        // The same key is checked by two routes: the function asked for 32 bytes, and the key that
        // the cipher derives for itself.
        EXPECT_EQ(GenerateLMDKey(c.phrase, 32).toHex(), QByteArray(c.key)) << c.phrase.size() << " bytes";
        EXPECT_EQ(cipherFor(c.phrase).Key().toHex(), QByteArray(c.key));
    }
}

TEST(LmdKey, ShorterOutputIsPrefixOfLonger) {
    EXPECT_EQ(GenerateLMDKey("Kelvorat", 16).toHex(), QByteArray("509d63b6bb0979496e81bab13991de5e"));
    // Asking for more bytes only appends to the output: the first 32 of these 64 are the key that
    // MatchesKnownKeys expects for the same phrase. The requested length must therefore not enter
    // the derivation.
    EXPECT_EQ(GenerateLMDKey("Kelvorat", 64).toHex(),
              QByteArray("509d63b6bb0979496e81bab13991de5e54d36b354aa98ecbeb80f878d57e867a"
                         "c43e181b2942b29ed97c68df4010edb9706401812bdc617ae07c586ee1a21f4e"));
}

TEST(LmdKey, TextPassPhraseUsesCodePage1250) {
    TLbRijndael c;
    // In code page 1250 "ó" is the single byte f3, so the phrase is the six bytes 6a 65 6c 73 7a
    // f3, whose key is also in MatchesKnownKeys. As UTF-8 it would be c3 b3 and give another key.
    c.GenerateKey(QStringLiteral("jelszó"));
    EXPECT_EQ(c.Key().toHex(),
              QByteArray("622d55ed19c74ed34e84111c9289af76d8b6b19c4de7ab7ad81fa26d074b24e5"));
}

TEST(StoredPasswordCipher, EncryptsToKnownStoredTexts) {
    // Lengths 15, 16 and 17 lie around a block boundary: 15 bytes and the count fill one block,
    // while 16 bytes push the count into a second. The stored texts for 16 and 17 letters share
    // their first 21 characters because their first blocks are equal. The vector ending in 0f 0f
    // shows that data that looks like a count still gets a block of its own after it.
    const struct {
        QByteArray phrase;
        QByteArray plain;
        const char* stored;
    } cases[] = {
        {"Kelvorat", "", "dugFh14TbGYRXlVZ4B8+zg=="},
        {"Kelvorat", "a", "Z01b528SzP0w0v33wI6YAQ=="},
        {"Kelvorat", "abcdefghijklmno", "TiifGqxavKAed55RuAgfkQ=="},
        {"Kelvorat", "abcdefghijklmnop", "F2ndwycKeNHq/YsKyJbceXboBYdeE2xmEV5VWeAfPs4="},
        {"Kelvorat", "abcdefghijklmnopq", "F2ndwycKeNHq/YsKyJbceSlSu3r/RzXEOwn/69QMOj0="},
        {"Kelvorat", "jelszo123", "WKNsljM1cCVPHAlJBjgUvA=="},
        {"Kelvorat", "abcdefghijklmnopqrstuvwxyz0123456789ABCD",
         "F2ndwycKeNHq/YsKyJbcedqibHnk2+YWirvuQx68Nhf4I7WZ0GIX3VzUmvGDOLOj"},
        {"Kelvorat", QByteArray(32, 'A'), "4Zj/ASXGYZTuDu/CMk91C+GY/wElxmGU7g7vwjJPdQt26AWHXhNsZhFeVVngHz7O"},
        {"Kelvorat", hex("6a656c737af3"), "ahefd+kXh2vdRZggnH1xuA=="},
        {"Kelvorat", hex("0102030405060708090a0b0c0d0e0f0f"), "41ZU1ZBiDYp1l+5Nuy0nnXboBYdeE2xmEV5VWeAfPs4="},
        {"Kelvorat", QByteArray(100, 'x'),
         "4VBSKKHvUvf26R7UzSJVhuFQUiih71L39uke1M0iVYbhUFIooe9S9/"
         "bpHtTNIlWG4VBSKKHvUvf26R7UzSJVhuFQUiih71L39uke"
         "1M0iVYbhUFIooe9S9/bpHtTNIlWGWvyOzPtmVgiWNwGOvAR8eg=="},
        {"secret pass phrase 123", "jelszo123", "rYYhM88Vqu6TaI6DSn1RpB=="},
        {"", "jelszo123", "y9v5tbnISddehHQ3hZ29AA=="},
    };
    for (const auto& c : cases) {
        const TLbRijndael lr = cipherFor(c.phrase);
        EXPECT_EQ(lr.EncryptBytes(c.plain), QString::fromLatin1(c.stored)) << c.plain.toStdString();
        // Comparing bytes keeps the code page out of this test, since some vectors are not text.
        EXPECT_EQ(lr.DecryptBytes(QString::fromLatin1(c.stored)), c.plain) << c.stored;
    }
}

TEST(StoredPasswordCipher, TextsRoundTripInCodePage1250) {
    TLbRijndael lr = cipherFor("Kelvorat");
    // The stored text is the one EncryptsToKnownStoredTexts expects for the bytes 6a656c737af3, so
    // the text form is the byte form after conversion.
    EXPECT_EQ(lr.EncryptString(QStringLiteral("jelszó")), QStringLiteral("ahefd+kXh2vdRZggnH1xuA=="));
    EXPECT_EQ(lr.DecryptString(QStringLiteral("ahefd+kXh2vdRZggnH1xuA==")), QStringLiteral("jelszó"));
    // Accented capitals followed by symbols: their code page 1250 bytes are valid UTF-8 as well
    // ("Ő€" is D5 80, "Ö°" D6 B0), and still come back as the code page's characters.
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("Ő€12"), hex("d5803132")},
        {QStringLiteral("Ö°C"), hex("d6b043")},
        {QStringLiteral("ÁÉÍÓÖŐÚÜŰ§ß"), hex("c1c9cdd3d6d5dadcdba7df")},
        {QStringLiteral("Ű±x"), hex("dbb178")},
        {QStringLiteral("ő"), hex("f5")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_TRUE(TLbRijndael::CanHold(c.text));
        // One byte for each character: "Ő€12" gives four bytes, where UTF-8 would need seven.
        EXPECT_EQ(TLbRijndael::TextBytes(c.text), c.bytes);
        const QString stored = lr.EncryptString(c.text);
        EXPECT_EQ(stored, lr.EncryptBytes(c.bytes));
        // Decoding must not try UTF-8 first: d5 80 would then come back as one other character
        // instead of two.
        EXPECT_EQ(lr.DecryptString(stored), c.text);
    }
    // A character that code page 1250 lacks cannot be stored as it is.
    EXPECT_FALSE(TLbRijndael::CanHold(QStringLiteral("пароль")));
    // One foreign character is enough to refuse the whole text, even though the seven before it
    // fit.
    EXPECT_FALSE(TLbRijndael::CanHold(QStringLiteral("jelszó-中")));
    // The same password always gives the same stored text.
    EXPECT_EQ(lr.EncryptString(QStringLiteral("x")), lr.EncryptString(QStringLiteral("x")));
}

TEST(StoredPasswordCipher, StoredLengthFollowsBlocks) {
    const TLbRijndael lr = cipherFor("Kelvorat");
    const struct {
        int bytes;
        int chars;
    } cases[] = {{0, 24}, {1, 24}, {15, 24}, {16, 44}, {31, 44}, {32, 64}, {47, 64}, {48, 88}};
    // A text of n bytes takes n / 16 + 1 blocks (whole division), and Base64 writes 4 characters
    // for every 3 bytes begun. So 15 bytes give 1 block, 16 bytes and 24 characters; 16 give 2
    // blocks, 32 bytes and 44 characters; 48 give 4 blocks, 64 bytes and 88 characters. A column
    // for stored values must be sized by this and not by the password's length.
    for (const auto& c : cases) {
        const QString stored = lr.EncryptBytes(QByteArray(c.bytes, 'k'));
        EXPECT_EQ(stored.size(), c.chars) << c.bytes;
        EXPECT_EQ(lr.DecryptBytes(stored), QByteArray(c.bytes, 'k'));
    }
    // 16 bytes: the second block holds only the count 0, the block an empty password gives.
    EXPECT_EQ(QByteArray::fromBase64(lr.EncryptBytes(QByteArray(16, 'k')).toLatin1()).mid(16),
              QByteArray::fromBase64(lr.EncryptBytes(QByteArray()).toLatin1()));
}

TEST(StoredPasswordCipher, RejectsWhatIsNotAStoredText) {
    const TLbRijndael lr = cipherFor("Kelvorat");
    // The two messages tell the stages apart: the characters and grouping of the Base64 text, then
    // the length, count and padding of the decoded blocks.
    const QString badBase64 = QStringLiteral("Invalid Base64 Character");
    const QString badFormat = QStringLiteral("Invalid file format");
    // The blocks of a 16-byte password swapped: the last block deciphers to "abcdefghijklmnop",
    // whose count byte is 'p' (112).
    const QByteArray twoBlocks = QByteArray::fromBase64("F2ndwycKeNHq/YsKyJbceXboBYdeE2xmEV5VWeAfPs4=");
    // Blocks can change places and still decipher because none depends on its neighbour. The count
    // can be at most 15, since the last byte of the block is the count itself.
    const QString swapped = QString::fromLatin1((twoBlocks.mid(16) + twoBlocks.left(16)).toBase64());
    // One block whose count byte is 2 and whose padding is not zero: the first block of a 16-byte
    // text ending in 02.
    const QByteArray block =
        QByteArray::fromBase64(lr.EncryptBytes(QByteArray(15, 'A') + '\x02').toLatin1()).left(16);
    // The empty string is valid Base64 but holds no block, so it is a format error. Line ends and
    // spaces are not skipped, so a value must be passed without them.
    const struct {
        QString stored;
        QString error;
    } cases[] = {
        {QString(), badFormat},
        {QStringLiteral("WKNsljM1cCVPHAlJBjgU"), badFormat},         // 15 bytes
        {QStringLiteral("WKNsljM1cCVPHAlJBjgUvAECAwQ="), badFormat}, // a block and 4 bytes more
        {swapped, badFormat},
        {QString::fromLatin1(block.toBase64()), badFormat},
        {QStringLiteral("WKNsljM1cCVPHAlJBjgUvA==\r\n"), badBase64},
        {QStringLiteral(" WKNsljM1cCVPHAlJBjgUvA=="), badBase64},
        {QStringLiteral("WKNsljM1cCVPHAlJBjg:vA=="), badBase64},
        {QStringLiteral("WKNsljM1cCVPHAlJBjgUvA="), badBase64},  // not whole groups
        {QStringLiteral("WKNs=jM1cCVPHAlJBjgUvA=="), badBase64}, // "=" inside
        {QStringLiteral("WKNsljM1cCVPHAlJBjgUvő=="), badBase64},
        {QStringLiteral("jelszo123"), badBase64}, // a password in clear
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(lr, c.stored), c.error) << c.stored.toStdString();
    // DecryptString reports by exception what TryDecryptString reports by returning false.
    EXPECT_THROW(lr.DecryptString(QStringLiteral("WKNsljM1cCVPHAlJBjgU")), ECipherException);
}

TEST(StoredPasswordCipher, OtherPassPhraseDoesNotReadTheValue) {
    const QString stored = cipherFor("Kelvorat").EncryptString(QStringLiteral("jelszo123"));
    QString plain;
    // The stored form carries no check of the key. A wrong key mostly gives a bad count or
    // padding, but it may by chance give a valid block, so a refusal and a different text are both
    // accepted.
    const bool read = cipherFor("Kelvorat1").TryDecryptString(stored, &plain);
    EXPECT_TRUE(!read || plain != QStringLiteral("jelszo123"));
}

TEST(StoredPasswordCipher, BlocksAreAes256Ecb) {
    // FIPS-197 appendix C.3.
    TLbRijndael lr;
    // Sets the 32 key bytes directly, without the pass phrase derivation, so that a published AES
    // vector can be used.
    lr.SetKey(hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"));
    const QByteArray cipher =
        QByteArray::fromBase64(lr.EncryptBytes(hex("00112233445566778899aabbccddeeff")).toLatin1());
    // The 16 bytes of input produce a second block for the count, which the vector does not cover.
    EXPECT_EQ(cipher.left(16).toHex(), QByteArray("8ea2b7ca516745bfeafc49904b496089"));
}
