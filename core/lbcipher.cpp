/*
 * Enciphers short texts to Base64 with AES-256 in ECB mode, under a key hashed from a pass phrase,
 * and deciphers them again. The key has to be set before either direction is used. Enciphering
 * goes from code page 1250 bytes through a final block that records its own length to AES and
 * Base64; deciphering runs the same path backwards and checks the stages. Failures travel as
 * ECipherException, which TryDecryptString turns into a return value. Stored values stay readable
 * only while the hash, the text encoding and the block layout remain exactly as they are.
 */
#include "lbcipher.h"

#include "textcodec.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <openssl/evp.h>
#include <utility>

namespace {

// ---- LMD -----------------------------------------------------------------------------------------

// The first 256 bytes of the fractional part of pi in hexadecimal.
constexpr std::array<uint8_t, 256> Pi256 = {
    0x24, 0x3f, 0x6a, 0x88, 0x85, 0xa3, 0x08, 0xd3, 0x13, 0x19, 0x8a, 0x2e, 0x03, 0x70, 0x73, 0x44,
    0xa4, 0x09, 0x38, 0x22, 0x29, 0x9f, 0x31, 0xd0, 0x08, 0x2e, 0xfa, 0x98, 0xec, 0x4e, 0x6c, 0x89,
    0x45, 0x28, 0x21, 0xe6, 0x38, 0xd0, 0x13, 0x77, 0xbe, 0x54, 0x66, 0xcf, 0x34, 0xe9, 0x0c, 0x6c,
    0xc0, 0xac, 0x29, 0xb7, 0xc9, 0x7c, 0x50, 0xdd, 0x3f, 0x84, 0xd5, 0xb5, 0xb5, 0x47, 0x09, 0x17,
    0x92, 0x16, 0xd5, 0xd9, 0x89, 0x79, 0xfb, 0x1b, 0xd1, 0x31, 0x0b, 0xa6, 0x98, 0xdf, 0xb5, 0xac,
    0x2f, 0xfd, 0x72, 0xdb, 0xd0, 0x1a, 0xdf, 0xb7, 0xb8, 0xe1, 0xaf, 0xed, 0x6a, 0x26, 0x7e, 0x96,
    0xba, 0x7c, 0x90, 0x45, 0xf1, 0x2c, 0x7f, 0x99, 0x24, 0xa1, 0x99, 0x47, 0xb3, 0x91, 0x6c, 0xf7,
    0x08, 0x01, 0xf2, 0xe2, 0x85, 0x8e, 0xfc, 0x16, 0x63, 0x69, 0x20, 0xd8, 0x71, 0x57, 0x4e, 0x69,
    0xa4, 0x58, 0xfe, 0xa3, 0xf4, 0x93, 0x3d, 0x7e, 0x0d, 0x95, 0x74, 0x8f, 0x72, 0x8e, 0xb6, 0x58,
    0x71, 0x8b, 0xcd, 0x58, 0x82, 0x15, 0x4a, 0xee, 0x7b, 0x54, 0xa4, 0x1d, 0xc2, 0x5a, 0x59, 0xb5,
    0x9c, 0x30, 0xd5, 0x39, 0x2a, 0xf2, 0x60, 0x13, 0xc5, 0xd1, 0xb0, 0x23, 0x28, 0x60, 0x85, 0xf0,
    0xca, 0x41, 0x79, 0x18, 0xb8, 0xdb, 0x38, 0xef, 0x8e, 0x79, 0xdc, 0xb0, 0x60, 0x3a, 0x18, 0x0e,
    0x6c, 0x9e, 0x0e, 0x8b, 0xb0, 0x1e, 0x8a, 0x3e, 0xd7, 0x15, 0x77, 0xc1, 0xbd, 0x31, 0x4b, 0x27,
    0x78, 0xaf, 0x2f, 0xda, 0x55, 0x60, 0x5c, 0x60, 0xe6, 0x55, 0x25, 0xf3, 0xaa, 0x55, 0xab, 0x94,
    0x57, 0x48, 0x98, 0x62, 0x63, 0xe8, 0x14, 0x40, 0x55, 0xca, 0x39, 0x6a, 0x2a, 0xab, 0x10, 0xb6,
    0xb4, 0xcc, 0x5c, 0x34, 0x11, 0x41, 0xe8, 0xce, 0xa1, 0x54, 0x86, 0xaf, 0x7c, 0x72, 0xe9, 0x93};

constexpr std::array<uint32_t, 4> Salt = {0x55555555u, 0xAAAAAAAAu, 0x33333333u, 0xCCCCCCCCu};

// Takes the lowest byte first whatever the machine's byte order, so a key comes out the same
// everywhere: 01 02 03 04 loads as 0x04030201.
uint32_t loadLE(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void storeLE(uint8_t* p, uint32_t w) {
    p[0] = uint8_t(w);
    p[1] = uint8_t(w >> 8);
    p[2] = uint8_t(w >> 16);
    p[3] = uint8_t(w >> 24);
}

// The four-word stir. Step 7 shifts d, not c: the stored keys depend on it.
// clang-format off
void stir(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) {
    // The steps build on words changed by the steps before them, and the sums rely on uint32_t
    // wrapping at 32 bits, so neither the order nor the types may change.
    a += d; d += a; a ^= a >> 7;
    b += a; a += b; b ^= b << 13;
    c += b; b += c; c ^= c >> 17;
    d += c; c += d; d ^= d << 9;
    a += d; d += a; a ^= a >> 3;
    b += a; a += b; b ^= b << 7;
    c += b; b += c; c ^= d >> 15;
    d += c; c += d; d ^= d << 11;
}
// clang-format on

struct LmdState {
    std::array<uint8_t, 256> buf = Pi256;
    int bpos = 0;
    std::array<uint8_t, 16> bk{};
    int kpos = 0;

    LmdState() { bk.fill(0x55); }

    // Works the byte into two places: the 256-byte buffer, where longer input wraps round to the
    // start, and the first half of the block key, which is stirred after each eighth byte.
    void absorb(uint8_t x) {
        buf[bpos] ^= x;
        bpos = (bpos + 1) % 256;
        bk[kpos] ^= x;
        if (++kpos == 8) {
            // The words are loaded last to first and stored first to last, so this also reverses
            // their order: the next eight bytes fall on what were the last two words.
            uint32_t a = loadLE(&bk[12]), b = loadLE(&bk[8]), c = loadLE(&bk[4]), d = loadLE(&bk[0]);
            for (int i = 0; i < 4; ++i)
                stir(a, b, c, d);
            storeLE(&bk[0], a);
            storeLE(&bk[4], b);
            storeLE(&bk[8], c);
            storeLE(&bk[12], d);
            kpos = 0;
        }
    }
};

// The round keys of the block cipher that finishes the hash, from the 16-byte block key.
std::array<uint32_t, 16> lbcRoundKeys(const std::array<uint8_t, 16>& bk) {
    const uint32_t k0 = loadLE(&bk[0]), k1 = loadLE(&bk[4]), k2 = loadLE(&bk[8]), k3 = loadLE(&bk[12]);
    std::array<uint32_t, 32> w{};
    for (int i = 0; i < 4; ++i) {
        uint32_t a = k0, b = Salt[i], c = k1, d = Salt[i], e = k2, f = Salt[i], g = k3, h = Salt[i];
        // clang-format off
        for (int r = 0; r < 8; ++r) {
            a ^= b << 11; d += a; b += c;
            b ^= c >> 2;  e += b; c += d;
            c ^= d << 8;  f += c; d += e;
            d ^= e >> 16; g += d; e += f;
            e ^= f << 10; h += e; f += g;
            f ^= g >> 4;  a += f; g += h;
            g ^= h << 8;  b += g; h += a;
            h ^= a >> 9;  c += h; a += b;
        }
        // clang-format on
        const uint32_t out[8] = {a, b, c, d, e, f, g, h};
        for (int j = 0; j < 8; ++j)
            w[8 * i + j] = out[j];
    }
    std::array<uint32_t, 16> keys{};
    for (int j = 0; j < 16; ++j)
        keys[j] = w[j];
    return keys;
}

// Enciphers 16 bytes in place as a Feistel network of eight rounds: a round mixes the r half with
// two round keys, XORs the outcome into the l half and exchanges the halves. Round r takes keys 2r
// and 2r+1, so the last one uses 14 and 15.
void lbcEncryptSlice(uint8_t* slice, const std::array<uint32_t, 16>& keys) {
    uint32_t r0 = loadLE(slice), r1 = loadLE(slice + 4), l0 = loadLE(slice + 8), l1 = loadLE(slice + 12);
    for (int r = 0; r < 8; ++r) {
        uint32_t a = r0, b = keys[2 * r], c = r1, d = keys[2 * r + 1];
        stir(a, b, c, d);
        std::swap(a, c);
        std::swap(b, d);
        stir(a, b, c, d);
        const uint32_t t0 = l0 ^ a ^ b, t1 = l1 ^ c ^ d;
        l0 = r0;
        l1 = r1;
        r0 = t0;
        r1 = t1;
    }
    // The halves are written in the opposite order to the one they were loaded in: l first, then
    // r.
    storeLE(slice, l0);
    storeLE(slice + 4, l1);
    storeLE(slice + 8, r0);
    storeLE(slice + 12, r1);
}

// ---- Base64 --------------------------------------------------------------------------------------

const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Standard Base64 in groups of four, "=" only as the padding of the last group; anything else
// (blanks and line ends included) is refused.
bool decodeBase64(const QByteArray& text, QByteArray* out) {
    // On a refusal out may hold the groups decoded so far, so it counts only when the result is
    // true. Empty text passes and gives no bytes.
    out->clear();
    if (text.size() % 4 != 0)
        return false;
    for (qsizetype i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int pad = 0;
        for (int j = 0; j < 4; ++j) {
            const char c = text[i + j];
            // Padding can stand only in the last two places, because a group carries at least one
            // whole byte and that takes two characters.
            if (c == '=' && last && j >= 2) {
                v[j] = 0;
                ++pad;
                continue;
            }
            if (pad > 0) // a character after "="
                return false;
            v[j] = base64Value(c);
            if (v[j] < 0)
                return false;
        }
        // Four values of six bits make 24 bits. "QUI=" has the values 16, 20, 8 and 0, so n is
        // 0x414200; with one pad character the bytes 41 and 42 are kept.
        const uint32_t n =
            (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
        out->append(char(n >> 16));
        if (pad < 2)
            out->append(char((n >> 8) & 0xFF));
        if (pad < 1)
            out->append(char(n & 0xFF));
    }
    return true;
}

QString encodeBase64(const QByteArray& bytes) {
    QString out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (qsizetype i = 0; i < bytes.size(); i += 3) {
        const qsizetype left = bytes.size() - i;
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (left > 1)
            n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (left > 2)
            n |= uint32_t(uint8_t(bytes[i + 2]));
        out += QLatin1Char(Alphabet[(n >> 18) & 63]);
        out += QLatin1Char(Alphabet[(n >> 12) & 63]);
        out += left > 1 ? QLatin1Char(Alphabet[(n >> 6) & 63]) : QLatin1Char('=');
        out += left > 2 ? QLatin1Char(Alphabet[n & 63]) : QLatin1Char('=');
    }
    return out;
}

// ---- AES-256 on whole blocks ---------------------------------------------------------------------

QByteArray aesEcb(const QByteArray& key, const QByteArray& in, bool encrypt) {
    QByteArray out(in.size() + TLbRijndael::BlockBytes, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0, total = 0;
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    // The key has to hold 32 bytes, since AES-256 reads that many and no length is passed. Padding
    // is off because EncryptBytes builds the final block itself; input that is not whole blocks
    // then fails in EVP_CipherFinal_ex.
    bool ok = ctx && EVP_CipherInit_ex(ctx, EVP_aes_256_ecb(), nullptr, k, nullptr, encrypt ? 1 : 0) == 1 &&
              EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
              EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                               reinterpret_cast<const unsigned char*>(in.constData()), int(in.size())) == 1;
    total = len;
    ok = ok && EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len) == 1;
    total += len;
    // Freed before the check, so that the exception does not leak the context; a null one is
    // accepted here.
    EVP_CIPHER_CTX_free(ctx);
    if (!ok || total != in.size())
        throw ECipherException("AES failed");
    out.truncate(total);
    return out;
}

const char InvalidBase64[] = "Invalid Base64 Character";
const char InvalidFormat[] = "Invalid file format";

} // namespace

QByteArray GenerateLMDKey(const QByteArray& data, int size) {
    size = std::clamp(size, 0, 256);
    LmdState s;
    for (char c : data)
        s.absorb(uint8_t(c));
    // Taken before the 0x01 moves kpos. The marker and the zeros complete the last group of eight
    // so that it is stirred as well: three bytes of input leave kpos at 3 and get the marker and
    // four zeros, while eight bytes leave it at 0 and get a whole group of padding.
    const int pad = 8 - s.kpos;
    s.absorb(0x01);
    for (int i = 1; i < pad; ++i)
        s.absorb(0x00);
    const auto keys = lbcRoundKeys(s.bk);
    for (int slice = 0; slice < 16; ++slice)
        lbcEncryptSlice(&s.buf[16 * slice], keys);
    return QByteArray(reinterpret_cast<const char*>(s.buf.data()), size);
}

void TLbRijndael::GenerateKey(const QString& passPhrase) {
    // A pass phrase is never deciphered: one that the code page cannot hold keeps a key of its own
    // through its UTF-8 bytes rather than sharing one with every phrase that differs only there.
    GenerateKeyFromBytes(CanHold(passPhrase) ? TextBytes(passPhrase) : passPhrase.toUtf8());
}

void TLbRijndael::GenerateKeyFromBytes(const QByteArray& passPhrase) {
    m_key = GenerateLMDKey(passPhrase, KeyBytes);
}

// Takes raw key bytes without hashing them: a longer key is cut and a shorter one filled up with
// zeros, so that AES finds a key of full length.
void TLbRijndael::SetKey(const QByteArray& key) {
    m_key = key.left(KeyBytes);
    if (m_key.size() < KeyBytes)
        m_key.append(QByteArray(KeyBytes - m_key.size(), '\0'));
}

bool TLbRijndael::CanHold(const QString& text) {
    return DecodeCp1250(EncodeCp1250(text)) == text;
}

QByteArray TLbRijndael::TextBytes(const QString& text) {
    return EncodeCp1250(text);
}

QString TLbRijndael::BytesText(const QByteArray& bytes) {
    // Always code page 1250: bytes such as "Ő€12" (D5 80 31 32) happen to be valid UTF-8 as well,
    // and read that way they would give another password.
    return DecodeCp1250(bytes);
}

// The final block holds up to 15 leftover bytes, zeros and, in its last byte, the count of the
// leftovers. Twenty bytes give one full block and a final one with 4 bytes, 11 zeros and the count
// 4; sixteen bytes, or none, still get a final block with count 0.
QString TLbRijndael::EncryptBytes(const QByteArray& plain) const {
    const qsizetype whole = plain.size() / BlockBytes * BlockBytes;
    const int rest = int(plain.size() - whole);
    QByteArray blocks = plain.left(whole);
    QByteArray final(BlockBytes, '\0');
    std::memcpy(final.data(), plain.constData() + whole, size_t(rest));
    final[BlockBytes - 1] = char(rest);
    blocks += final;
    return encodeBase64(aesEcb(m_key, blocks, true));
}

QByteArray TLbRijndael::DecryptBytes(const QString& stored) const {
    for (QChar c : stored)
        if (c.unicode() > 127)
            throw ECipherException(InvalidBase64);
    QByteArray cipher;
    if (!decodeBase64(stored.toLatin1(), &cipher))
        throw ECipherException(InvalidBase64);
    if (cipher.isEmpty() || cipher.size() % BlockBytes != 0)
        throw ECipherException(InvalidFormat);
    const QByteArray plain = aesEcb(m_key, cipher, false);
    const qsizetype lastAt = plain.size() - BlockBytes;
    // Unsigned, so that a byte such as 0xC8 reads as 200 and is refused below instead of passing
    // as a negative count.
    const int count = uint8_t(plain[lastAt + BlockBytes - 1]);
    if (count > BlockBytes - 1)
        throw ECipherException(InvalidFormat);
    // The enciphering zero-fills the final block: anything else is not a stored value (most often a
    // value written under another pass phrase).
    for (int i = count; i < BlockBytes - 1; ++i)
        if (plain[lastAt + i] != '\0')
            throw ECipherException(InvalidFormat);
    return plain.left(lastAt + count);
}

// Text for which CanHold is false does not come back unchanged from DecryptString.
QString TLbRijndael::EncryptString(const QString& plain) const {
    return EncryptBytes(TextBytes(plain));
}

QString TLbRijndael::DecryptString(const QString& stored) const {
    return BytesText(DecryptBytes(stored));
}

// Either pointer may be null. plain is written only on success and error only on failure;
// exceptions of other types pass through to the caller.
bool TLbRijndael::TryDecryptString(const QString& stored, QString* plain, QString* error) const {
    try {
        const QString p = DecryptString(stored);
        if (plain)
            *plain = p;
        return true;
    } catch (const ECipherException& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}
