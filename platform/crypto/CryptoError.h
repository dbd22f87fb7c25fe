// Errors of the cipher and hash primitives (no Qt: the PDF writer uses them).
#pragma once

#include <stdexcept>

class ECryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Initialises libgcrypt once per process; every primitive calls it first.
void EnsureGcrypt();
