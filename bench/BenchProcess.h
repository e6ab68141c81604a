#pragma once

// What the benchmarks measure of their own process: its peak memory, and a file read once before
// timing so that the figures are the program's, not the disk's.

#include <sys/resource.h>

#include <fstream>
#include <string>
#include <vector>

namespace BenchProcess {

inline double PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0; // kilobytes on Linux
}

inline void WarmPageCache(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    }
}

} // namespace BenchProcess
