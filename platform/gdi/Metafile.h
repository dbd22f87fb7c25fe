// Enhanced metafiles (EMF) as bytes: the header and a bounds-checked walk
// over the records. Every read through a record view is checked against the
// record's own size; nothing here trusts a count or an offset of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// The bytes are no enhanced metafile (bad or truncated header).
class EMetafileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A read past the end of a record.
class EEmfRangeError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

constexpr std::uint32_t EMR_HEADER = 1;
constexpr std::uint32_t EMR_EOF = 14;
constexpr std::uint32_t ENHMETA_SIGNATURE = 0x464D4520; // " EMF"

struct TEmfRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TEmfPoint {
    std::int32_t x = 0, y = 0;
};

struct TEmfSize {
    std::int32_t cx = 0, cy = 0;
};

struct TEnhMetaHeader {
    std::uint32_t iType = 0;
    std::uint32_t nSize = 0;
    TEmfRect rclBounds;          // device pixels, both edges included
    TEmfRect rclFrame;           // hundredths of a millimetre
    std::uint32_t dSignature = 0;
    std::uint32_t nVersion = 0;
    std::uint32_t nBytes = 0;
    std::uint32_t nRecords = 0;
    std::uint16_t nHandles = 0;
    std::uint32_t nDescription = 0;   // UTF-16 units
    std::uint32_t offDescription = 0;
    std::uint32_t nPalEntries = 0;
    TEmfSize szlDevice;          // pixels of the reference device
    TEmfSize szlMillimeters;     // its size in millimetres
    bool HasMicrometers = false; // the extension with szlMicrometers is present
    TEmfSize szlMicrometers;
};

// A view of one record inside a metafile's bytes (the metafile must outlive it).
class TEmfRecord {
public:
    TEmfRecord() = default;
    TEmfRecord(const std::uint8_t *Data, std::size_t Size) : FData(Data), FSize(Size) {}

    std::uint32_t Type() const { return U32(0); }
    std::size_t Size() const { return FSize; }
    const std::uint8_t *Data() const { return FData; }

    // True when Len bytes at Offset lie inside the record (no overflow).
    bool Has(std::size_t Offset, std::size_t Len) const
    {
        return Offset <= FSize && Len <= FSize - Offset;
    }
    // Raises EEmfRangeError unless Len bytes at Offset lie inside the record.
    void Check(std::size_t Offset, std::size_t Len) const;
    // Len bytes at Offset, checked.
    const std::uint8_t *Bytes(std::size_t Offset, std::size_t Len) const
    {
        Check(Offset, Len);
        return FData + Offset;
    }
    // Count items of ItemSize bytes at Offset, checked without overflow.
    void CheckArray(std::size_t Offset, std::uint64_t Count, std::size_t ItemSize) const;

    std::uint8_t U8(std::size_t Offset) const { return *Bytes(Offset, 1); }
    std::uint16_t U16(std::size_t Offset) const;
    std::int16_t I16(std::size_t Offset) const { return std::int16_t(U16(Offset)); }
    std::uint32_t U32(std::size_t Offset) const;
    std::int32_t I32(std::size_t Offset) const { return std::int32_t(U32(Offset)); }
    float F32(std::size_t Offset) const;
    TEmfPoint Point(std::size_t Offset) const { return {I32(Offset), I32(Offset + 4)}; }
    TEmfPoint Point16(std::size_t Offset) const { return {I16(Offset), I16(Offset + 2)}; }
    TEmfRect Rect(std::size_t Offset) const
    {
        return {I32(Offset), I32(Offset + 4), I32(Offset + 8), I32(Offset + 12)};
    }

private:
    const std::uint8_t *FData = nullptr;
    std::size_t FSize = 0;
};

class TMetafile {
public:
    // An empty metafile (no bytes, no records).
    TMetafile() = default;
    // Takes the bytes of an enhanced metafile; raises EMetafileError when the
    // header is not one: type 1, signature " EMF", nSize at least 88 and at
    // most nBytes, nBytes at most the data (bytes after nBytes are ignored).
    explicit TMetafile(std::vector<std::uint8_t> Bytes);
    static TMetafile LoadFromFile(const std::string &FileName); // EMetafileError also for I/O
    void SaveToFile(const std::string &FileName) const;         // EMetafileError on failure

    bool Empty() const { return FData.empty(); }
    const std::vector<std::uint8_t> &Data() const { return FData; }
    const TEnhMetaHeader &Header() const { return FHeader; }

    // Size of the picture frame: hundredths of a millimetre, and in pixels of
    // the reference device.
    int MMWidth() const { return FHeader.rclFrame.Right - FHeader.rclFrame.Left; }
    int MMHeight() const { return FHeader.rclFrame.Bottom - FHeader.rclFrame.Top; }
    int Width() const;
    int Height() const;
    // Resolution of the reference device in pixels per inch (szlDevice over
    // szlMillimeters, or szlMicrometers when present); 96 when unknown.
    double DpiX() const;
    double DpiY() const;
    // The description text (UTF-16 units), empty when absent or out of range.
    std::u16string Description() const;

    // Calls Visit for each record from the header on, in file order, up to and
    // including EMR_EOF or the first record that is not sound (smaller than 8
    // bytes, size not a multiple of 4, or reaching past nBytes), which ends the
    // walk. Visit returns false to stop. Returns the number of records visited.
    std::size_t Enumerate(const std::function<bool(const TEmfRecord &)> &Visit) const;
    std::vector<TEmfRecord> Records() const;

private:
    std::vector<std::uint8_t> FData;
    TEnhMetaHeader FHeader;
};
