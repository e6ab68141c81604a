#pragma once

// Helpers shared by the profile layer tests.

#include "settings/ProfileScanner.h"

#include <QtTest>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ProfileTest {

inline std::string Std(const QByteArray& bytes) {
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}
inline QByteArray QBytes(std::string_view bytes) {
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string Describe(const ProfileScanner::Location& where) {
    std::string text = where.sectionFound ? "section" : "no section";
    text += " insert at " + std::to_string(where.insertAt) + (where.insertNeedsBreak ? " after a break" : "");
    if (where.keyFound)
        text += " key [" + std::to_string(where.keyBegin) + "," + std::to_string(where.keyContentEnd) + "," +
                std::to_string(where.keyEnd) + ") " + where.keyName + " | " + where.keyContent + " | " +
                where.keyValue;
    return text;
}

// The scanner reads through a small buffer that moves along the file; whatever the buffer size
// and however the reads are cut, it must find exactly what one look at the whole file finds.
inline void VerifyEveryChunkingAgrees(const std::string& content, std::string_view section,
                                      std::string_view key) {
    auto scan = [&](std::size_t step, std::size_t bufferSize) {
        std::size_t offset = 0;
        return Describe(ProfileScanner::Locate(
            [&](char* into, std::size_t room) {
                const std::size_t count = std::min({room, step, content.size() - offset});
                std::memcpy(into, content.data() + offset, count);
                offset += count;
                return count;
            },
            section, key, bufferSize));
    };
    const std::string whole = scan(content.size() + 1, content.size() + 1);
    for (std::size_t bufferSize : {1, 2, 3, 8, 64})
        for (std::size_t step : {1, 2, 3, 7, 1000})
            QCOMPARE(scan(step, bufferSize), whole);
}

// Session-like sample lines, about `bytes` long; past a megabyte the lines repeat.
inline std::string SampleLines(std::size_t bytes) {
    std::string block;
    for (int row = 0; block.size() < std::min<std::size_t>(bytes, 1 << 20); ++row)
        block += std::to_string(1000 + row % 7000) + " " + std::to_string(row % 97) + " " +
                 std::to_string(row * 10) + "\r\n";
    std::string lines;
    lines.reserve(bytes + block.size());
    while (lines.size() < bytes)
        lines += block;
    return lines;
}

// The file's bytes, read with pread so that a file of hundreds of megabytes costs one copy.
inline std::string ReadWhole(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<cannot open>";
    std::string bytes(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (got <= 0)
            break;
        done += std::size_t(got);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

// The user nobody, whom a test running as root becomes in a child process.
struct Nobody {
    uid_t uid = 65534;
    gid_t gid = 65534;
    Nobody() {
        if (const passwd* user = ::getpwnam("nobody")) {
            uid = user->pw_uid;
            gid = user->pw_gid;
        }
    }
};

// Runs `work` in a child process, as the user nobody when `asNobody`; returns the child's failure
// text, empty when it succeeded.
inline std::string RunInChild(bool asNobody, const std::function<std::string()>& work) {
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string failure;
        const Nobody nobody;
        if (asNobody &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(nobody.gid, nobody.gid, nobody.gid) != 0 ||
             ::setresuid(nobody.uid, nobody.uid, nobody.uid) != 0)) {
            failure = "cannot become nobody";
        } else {
            try {
                failure = work();
            } catch (const std::exception& error) {
                failure = error.what();
            }
        }
        [[maybe_unused]] const ssize_t put = ::write(channel[1], failure.data(), failure.size());
        ::_exit(failure.empty() ? 0 : 1);
    }
    ::close(channel[1]);
    std::string failure;
    char chunk[256];
    for (ssize_t got; (got = ::read(channel[0], chunk, sizeof(chunk))) > 0;)
        failure.append(chunk, std::size_t(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (failure.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        failure = "the child ended abnormally";
    return failure;
}

// The journals moved aside in the folder.
inline std::vector<std::string> Orphans(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& name : FolderEntries(folder))
        if (name.find(".journal.orphaned-") != std::string::npos)
            names.push_back(name);
    return names;
}

} // namespace ProfileTest
