/*
 * Fills a buffer from libgcrypt at its strong random level.
 */
#include "CryptoRandom.h"

#include "CryptoError.h"

#include <gcrypt.h>

void RandomBytes(void *Buffer, std::size_t Length)
{
    EnsureGcrypt();
    if (Length)
        gcry_randomize(Buffer, Length, GCRY_STRONG_RANDOM);
}
