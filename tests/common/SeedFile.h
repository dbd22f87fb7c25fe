// Seed corpus for the fuzz targets from tests without Qt: with
// CATALOX_SEED_DIR set, every fixture passed here is written into
// <dir>/<target>/, named by its content.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline void SaveSeedFile(const char *Target, const std::vector<std::uint8_t> &Data)
{
    const char *root = std::getenv("CATALOX_SEED_DIR");
    if (!root || !*root)
        return;
    const std::filesystem::path dir = std::filesystem::path(root) / Target;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::uint64_t h = 14695981039346656037ull; // FNV-1a
    for (std::uint8_t b : Data)
        h = (h ^ b) * 1099511628211ull;
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
    std::ofstream f(dir / name, std::ios::binary);
    f.write(reinterpret_cast<const char *>(Data.data()), std::streamsize(Data.size()));
}
