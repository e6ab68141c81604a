#include "support/TestMain.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace TestRegistry {

namespace {

std::map<std::string, Entry>& Entries() {
    static std::map<std::string, Entry> entries; // made on first use: registrations run before main
    return entries;
}

std::string NameOf(const char* path) {
    std::string name(path);
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

bool Add(const char* path, Entry entry) {
    return Entries().emplace(NameOf(path), entry).second;
}

int Run(int argc, char* argv[]) {
    const auto found = argc >= 2 ? Entries().find(argv[1]) : Entries().end();
    if (found == Entries().end()) {
        std::fprintf(stderr, "Usage: %s TEST [Qt Test options]\nTests:\n", argc > 0 ? argv[0] : "tests");
        for (const auto& [name, entry] : Entries())
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // The test sees the program's name and its own options, as if it were the program.
    std::vector<char*> arguments{argv[0]};
    for (int i = 2; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    return found->second(argc - 1, arguments.data());
}

} // namespace TestRegistry
