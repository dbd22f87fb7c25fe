// What the PDF reader takes from a file through qpdf: the text entries of the
// document information and the page boxes. Plain standard types: the qpdf
// side is compiled on its own (as C++17 where the compiler needs it).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct TPdfPageBox {
    double Width = 0, Height = 0;   // points
    long long Rotate = 0;           // degrees as stored
    bool HasBox = false;
};

struct TPdfFacts {
    // Text entries of /Info: name without "/", value in UTF-8.
    std::vector<std::pair<std::string, std::string>> Info;
    long long PageCount = 0;
    std::vector<TPdfPageBox> Pages;   // the first ten pages at most
};

// File (read from the start, left open) or, when File is null, Data/Size.
// False when the document cannot be opened (damaged, or a user password);
// a damaged page tree leaves the information read and no pages.
bool ReadPdfFacts(FILE *File, const char *Data, size_t Size, TPdfFacts &Facts);
