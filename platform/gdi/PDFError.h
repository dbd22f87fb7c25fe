// Errors of the PDF writer and of the pictures it takes; messages are UTF-8.
#pragma once

#include <stdexcept>

class EPDFError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
