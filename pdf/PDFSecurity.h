// Encryption of the written PDF with the standard security handler
// (revision 2: RC4 40 bit, 3: RC4 128 bit, 4: AES 128 bit).
#pragma once

#include "PDFTypes.h"

#include <array>
#include <cstdint>
#include <vector>

class TPDFMemoryStream;
class TPDFStream;

struct TPDFSecurity {
    TPDFSecurityState State = ssNone;
    std::array<std::uint8_t, 16> Key{}; // 5 bytes used for ss40RC4
    std::int32_t Permission = 0;
    PDFString FileID;                   // 32 upper-case hexadecimal digits
    PDFString Owner;                    // the /O value, 32 bytes
    PDFString User;                     // the /U value, 32 bytes
};

// The document's choice of encryption.
struct TPDFSecurityOptions {
    PDFString OwnerPassword;
    TPDFSecurityPermissions Permissions;
    TPDFSecurityState State = ssNone;
    PDFString UserPassword;
};

// Fills the record: the file identifier for every document, and for the
// encrypted states the permission value, /O, /U and the file key.
void InitDocumentSecurity(TPDFSecurity &Security, TPDFSecurityState State, TPDFSecurityPermissions Options,
                          const PDFString &UserPassword, const PDFString &OwnerPassword,
                          const PDFString &FileName);
// The string encrypted with the key of object ID; with Escape set, escaped
// and put in parentheses as a literal string.
PDFString CryptString(const TPDFSecurity &Security, const PDFString &S, int ID, bool Escape);
void CryptStringToStream(const TPDFSecurity &Security, TPDFStream &Stream, const PDFString &S, int ID);
// Writes Data (whole, from position 0) encrypted with the key of object ID.
// RC4 encrypts Data in place first.
void CryptStreamToStream(const TPDFSecurity &Security, TPDFMemoryStream &Data, TPDFStream &Output, int ID);
// Bytes AES output of Size input bytes takes (vector plus padded data).
std::int64_t CalcAESSize(std::int64_t Size);
// Number of bytes the encryption of Size bytes takes in the given state.
std::int64_t CryptedSize(const TPDFSecurity &Security, std::int64_t Size);
// The entries of the encryption dictionary, one per line.
std::vector<PDFString> EncryptDictionaryEntries(const TPDFSecurity &Security);
