// The MD5 message digest (RFC 1321), computed over any number of byte
// pieces: zbMD5Init once, zbMD5Update for each piece, zbMD5Final once,
// then zbMD5GetDigest. The context is a plain record owned by the caller;
// nothing is allocated.
#ifndef KLV_BASE_MD5_H
#define KLV_BASE_MD5_H

#include <cstdint>

struct ZBMD5Context {
    uint32_t state[4];           // the state words A, B, C, D
    uint32_t countLow;           // bytes hashed so far, low 32 bits
    uint32_t countHigh;          // and high 32 bits
    uint32_t waiting;            // bytes waiting in the buffer; at most 64 between calls
    unsigned char buffer[128];   // the waiting bytes; the second half serves a running call and the closing pad
};

// The initial state words, counts 0, the buffer cleared.
void zbMD5Init(ZBMD5Context* context);
// Adds length bytes to the digest. A length of 0 changes nothing.
void zbMD5Update(ZBMD5Context* context, const void* bytes, uint32_t length);
// Appends the pad bytes and the length in bits and processes the last one
// or two blocks; the digest is then ready.
void zbMD5Final(ZBMD5Context* context);
// Writes the 16 digest bytes: A, B, C, D, each least significant byte first.
void zbMD5GetDigest(const ZBMD5Context* context, unsigned char digest[16]);

#endif
