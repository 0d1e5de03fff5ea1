/*
 * Computes an MD5 digest from bytes that may arrive in pieces of any length. Update counts the
 * bits, gathers the bytes into 64-byte blocks and has Transform mix each full block into the four
 * state words. Final sends the padding and the bit count through Update as well, then stores the
 * state as the digest. After that Update and Final do nothing, and HexDigest begins to return
 * text. Serialize carries the digest alone, so an object filled from a file cannot continue a
 * hash.
 */
#include "QFLibNG/QFMd5.h"

#include <cstring>

#include "QFLibNG/QFFile.h"

namespace {

// s must lie from 1 to 31, since shifting a 32-bit value by 32 is undefined; the steps use 4 to
// 23.
inline uint32_t Rotl(uint32_t v, int s) { return (v << s) | (v >> (32 - s)); }
// Built byte by byte, so the result depends on neither the machine's byte order nor the alignment
// of p.
inline uint32_t LoadLe(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void StoreLe(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

template <uint32_t (*Fn)(uint32_t, uint32_t, uint32_t)>
inline void Step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t)
{
    a = b + Rotl(a + Fn(b, c, d) + x + t, s);
}

}  // namespace

QFMd5::QFMd5()
    : m_state{0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u},
      m_count{0, 0},
      m_buffer{},
      m_digest{},
      m_finalized(0)
{
}

void QFMd5::Update(const void* data, uint32_t length)
{
    if (m_finalized || length == 0) return;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    // The bit count also tells how full the buffer is: after 70 bytes it is 560, and 560 / 8
    // modulo 64 gives 6 waiting bytes.
    uint32_t used = (m_count[0] >> 3) & 63u;
    const uint32_t addedLow = length << 3;
    m_count[0] += addedLow;
    // An unsigned sum smaller than what was added has wrapped, so a carry goes to the high word.
    // The three bits that length << 3 pushes out are added separately below: a length of
    // 0x20000000 adds 0 to the low word and 1 to the high one.
    if (m_count[0] < addedLow) ++m_count[1];
    m_count[1] += length >> 29;

    const uint32_t room = 64u - used;
    uint32_t i = 0;
    // With 60 bytes waiting and 100 arriving, room is 4: those four complete the buffered block,
    // bytes 4 to 67 are hashed straight from the input, and the last 32 go to the start of the
    // buffer.
    if (length >= room) {
        std::memcpy(m_buffer + used, in, room);
        Transform(m_buffer);
        for (i = room; i + 63 < length; i += 64) Transform(in + i);
        used = 0;
    }
    std::memcpy(m_buffer + used, in + i, length - i);
}

void QFMd5::Final()
{
    if (m_finalized) return;
    // The count is saved before padding, because Update adds the padding bytes to it too.
    uint8_t bits[8];
    StoreLe(bits, m_count[0]);
    StoreLe(bits + 4, m_count[1]);
    static const uint8_t padding[64] = {0x80};
    const uint32_t used = (m_count[0] >> 3) & 63u;
    // Padding is 1 to 64 bytes and ends at position 56 of a block, leaving exactly eight for the
    // bit count. With 3 bytes used it adds 53; with 60 used there is no room left in this block,
    // so it adds 60 and runs into the next.
    Update(padding, used < 56 ? 56 - used : 120 - used);
    Update(bits, 8);
    for (int i = 0; i < 4; ++i) StoreLe(m_digest + 4 * i, m_state[i]);
    // Set only now, since Update ignores its input once the flag is set and the padding had to
    // pass through it.
    m_finalized = 1;
}

std::string QFMd5::HexDigest() const
{
    if (!m_finalized) return {};
    static const char digits[] = "0123456789abcdef";
    std::string out(32, '0');
    for (int i = 0; i < 16; ++i) {
        out[2 * i] = digits[m_digest[i] >> 4];
        out[2 * i + 1] = digits[m_digest[i] & 15];
    }
    return out;
}

bool QFMd5::operator==(const QFMd5& other) const { return std::memcmp(m_digest, other.m_digest, 16) == 0; }

void QFMd5::Serialize(QFFile& archive)
{
    for (uint8_t& byte : m_digest) archive.ReadWrite(&byte, 1);
}

void QFMd5::Transform(const uint8_t block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLe(block + 4 * i);
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];

    // Each step changes only the variable passed first, and the argument order rotates so that
    // four steps renew all four. Every round uses each of the sixteen words once: in order here,
    // then from word 1 in strides of 5, from word 5 in strides of 3, and from word 0 in strides of
    // 7, all modulo 16.
    Step<F>(a, b, c, d, x[0], 7, 0xd76aa478u);
    Step<F>(d, a, b, c, x[1], 12, 0xe8c7b756u);
    Step<F>(c, d, a, b, x[2], 17, 0x242070dbu);
    Step<F>(b, c, d, a, x[3], 22, 0xc1bdceeeu);
    Step<F>(a, b, c, d, x[4], 7, 0xf57c0fafu);
    Step<F>(d, a, b, c, x[5], 12, 0x4787c62au);
    Step<F>(c, d, a, b, x[6], 17, 0xa8304613u);
    Step<F>(b, c, d, a, x[7], 22, 0xfd469501u);
    Step<F>(a, b, c, d, x[8], 7, 0x698098d8u);
    Step<F>(d, a, b, c, x[9], 12, 0x8b44f7afu);
    Step<F>(c, d, a, b, x[10], 17, 0xffff5bb1u);
    Step<F>(b, c, d, a, x[11], 22, 0x895cd7beu);
    Step<F>(a, b, c, d, x[12], 7, 0x6b901122u);
    Step<F>(d, a, b, c, x[13], 12, 0xfd987193u);
    Step<F>(c, d, a, b, x[14], 17, 0xa679438eu);
    Step<F>(b, c, d, a, x[15], 22, 0x49b40821u);

    Step<G>(a, b, c, d, x[1], 5, 0xf61e2562u);
    Step<G>(d, a, b, c, x[6], 9, 0xc040b340u);
    Step<G>(c, d, a, b, x[11], 14, 0x265e5a51u);
    Step<G>(b, c, d, a, x[0], 20, 0xe9b6c7aau);
    Step<G>(a, b, c, d, x[5], 5, 0xd62f105du);
    Step<G>(d, a, b, c, x[10], 9, 0x02441453u);
    Step<G>(c, d, a, b, x[15], 14, 0xd8a1e681u);
    Step<G>(b, c, d, a, x[4], 20, 0xe7d3fbc8u);
    Step<G>(a, b, c, d, x[9], 5, 0x21e1cde6u);
    Step<G>(d, a, b, c, x[14], 9, 0xc33707d6u);
    Step<G>(c, d, a, b, x[3], 14, 0xf4d50d87u);
    Step<G>(b, c, d, a, x[8], 20, 0x455a14edu);
    Step<G>(a, b, c, d, x[13], 5, 0xa9e3e905u);
    Step<G>(d, a, b, c, x[2], 9, 0xfcefa3f8u);
    Step<G>(c, d, a, b, x[7], 14, 0x676f02d9u);
    Step<G>(b, c, d, a, x[12], 20, 0x8d2a4c8au);

    Step<H>(a, b, c, d, x[5], 4, 0xfffa3942u);
    Step<H>(d, a, b, c, x[8], 11, 0x8771f681u);
    Step<H>(c, d, a, b, x[11], 16, 0x6d9d6122u);
    Step<H>(b, c, d, a, x[14], 23, 0xfde5380cu);
    Step<H>(a, b, c, d, x[1], 4, 0xa4beea44u);
    Step<H>(d, a, b, c, x[4], 11, 0x4bdecfa9u);
    Step<H>(c, d, a, b, x[7], 16, 0xf6bb4b60u);
    Step<H>(b, c, d, a, x[10], 23, 0xbebfbc70u);
    Step<H>(a, b, c, d, x[13], 4, 0x289b7ec6u);
    Step<H>(d, a, b, c, x[0], 11, 0xeaa127fau);
    Step<H>(c, d, a, b, x[3], 16, 0xd4ef3085u);
    Step<H>(b, c, d, a, x[6], 23, 0x04881d05u);
    Step<H>(a, b, c, d, x[9], 4, 0xd9d4d039u);
    Step<H>(d, a, b, c, x[12], 11, 0xe6db99e5u);
    Step<H>(c, d, a, b, x[15], 16, 0x1fa27cf8u);
    Step<H>(b, c, d, a, x[2], 23, 0xc4ac5665u);

    Step<I>(a, b, c, d, x[0], 6, 0xf4292244u);
    Step<I>(d, a, b, c, x[7], 10, 0x432aff97u);
    Step<I>(c, d, a, b, x[14], 15, 0xab9423a7u);
    Step<I>(b, c, d, a, x[5], 21, 0xfc93a039u);
    Step<I>(a, b, c, d, x[12], 6, 0x655b59c3u);
    Step<I>(d, a, b, c, x[3], 10, 0x8f0ccc92u);
    Step<I>(c, d, a, b, x[10], 15, 0xffeff47du);
    Step<I>(b, c, d, a, x[1], 21, 0x85845dd1u);
    Step<I>(a, b, c, d, x[8], 6, 0x6fa87e4fu);
    Step<I>(d, a, b, c, x[15], 10, 0xfe2ce6e0u);
    Step<I>(c, d, a, b, x[6], 15, 0xa3014314u);
    Step<I>(b, c, d, a, x[13], 21, 0x4e0811a1u);
    Step<I>(a, b, c, d, x[4], 6, 0xf7537e82u);
    Step<I>(d, a, b, c, x[11], 10, 0xbd3af235u);
    Step<I>(c, d, a, b, x[2], 15, 0x2ad7d2bbu);
    Step<I>(b, c, d, a, x[9], 21, 0xeb86d391u);

    // The old state is added to the result rather than replaced, which chains each block to the
    // ones before it.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}
