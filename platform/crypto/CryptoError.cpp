#include "CryptoError.h"

#include <gcrypt.h>
#include <mutex>

void EnsureGcrypt()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P))
            return; // someone else in the process set it up
        if (!gcry_check_version(GCRYPT_VERSION))
            throw ECryptoError("libgcrypt version mismatch");
        // Keys here protect documents, not long-lived secrets: no locked memory needed.
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}
