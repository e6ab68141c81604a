#include "session/CDelimitedFileHandler.h"

#include "common/MemoryAdvice.h"

#include "diagnostics/UserMessages.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>

namespace {

// Closes the file on every way out.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string ErrorText(int error) {
    return std::make_error_code(static_cast<std::errc>(error)).message();
}

// The system's error text, or an empty text when the file was read whole.
std::string ReadWholeFile(const std::filesystem::path& path, std::string& content) {
    // fopen opens a folder for reading on this platform; its read would fail later.
    std::error_code statusError;
    if (std::filesystem::is_directory(path, statusError))
        return ErrorText(EISDIR);
    errno = 0;
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return ErrorText(errno ? errno : ENOENT);
    errno = 0;
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        return ErrorText(errno ? errno : EIO);
    const long size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return ErrorText(errno ? errno : EIO);
    try {
        content.reserve(static_cast<std::size_t>(size));
        AdviseHugePages(content.data(), content.capacity());
        content.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return ErrorText(ENOMEM);
    } catch (const std::length_error&) {
        return ErrorText(EFBIG);
    }
    errno = 0;
    const std::size_t read = std::fread(content.data(), 1, content.size(), file.get());
    if (read != content.size()) {
        if (std::ferror(file.get()))
            return ErrorText(errno ? errno : EIO);
        content.resize(read); // the file got shorter since its size was taken
    }
    return {};
}

int ToInt(std::size_t value) {
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

} // namespace

bool CDelimitedFileHandler::LoadFile(const std::filesystem::path& path) {
    std::string content;
    std::string error = ReadWholeFile(path, content);
    if (error.empty()) {
        try {
            lines_ = TextLines::SplitAtCrLf(std::move(content));
            return true;
        } catch (const std::bad_alloc&) {
            error = ErrorText(ENOMEM);
        } catch (const std::length_error&) {
            error = ErrorText(EFBIG); // past what one line list can hold
        }
    }
    UserMessages::Show(MessageIcon::Critical, "Error Opening File:\n" + path.string() + "\n\n" + error,
                       UserMessages::ProductName);
    return false;
}

std::string CDelimitedFileHandler::GetRecordFromFile(const std::filesystem::path& path, int n) {
    const auto cannotOpen = [&path] {
        return FileAccessError(53, "CDelimitedFileHandler", "Cannot open " + path.string());
    };
    std::error_code statusError;
    if (std::filesystem::is_directory(path, statusError))
        throw cannotOpen();
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw cannotOpen();
    if (n < 1)
        return {};

    // Lines end at CR LF, as in LoadFile. Walk the file in blocks, counting line ends, and collect
    // the bytes of line n; a CR at the end of a block waits for the next block's first byte.
    std::string record;
    int line = 1;
    bool pendingCr = false;
    char block[64 * 1024];
    while (true) {
        const std::size_t got = std::fread(block, 1, sizeof block, file.get());
        if (got == 0) {
            if (std::ferror(file.get()))
                throw cannotOpen();
            break;
        }
        for (std::size_t i = 0; i < got; ++i) {
            const char c = block[i];
            if (pendingCr) {
                pendingCr = false;
                if (c == '\n') {
                    if (line == n)
                        return record;
                    ++line;
                    continue;
                }
                if (line == n)
                    record += '\r';
            }
            if (c == '\r')
                pendingCr = true;
            else if (line == n)
                record += c;
        }
    }
    if (pendingCr && line == n)
        record += '\r';
    // The last line has no CR LF after it: it counts when the file reaches it. Past it, "".
    return line == n ? record : std::string();
}

int CDelimitedFileHandler::CountFields(std::string_view text) const {
    if (delimiter_.size() != 1 || text.empty())
        return 1;
    std::size_t count = 0;
    for (const char *p = text.data(), *end = p + text.size();
         (p = static_cast<const char*>(std::memchr(p, delimiter_[0], static_cast<std::size_t>(end - p))));
         ++p)
        ++count;
    return ToInt(count + 1);
}

int CDelimitedFileHandler::pos(std::string_view text, int k) const {
    if (delimiter_.size() != 1 || k < 1 || text.empty())
        return 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    for (int seen = 0;
         (p = static_cast<const char*>(std::memchr(p, delimiter_[0], static_cast<std::size_t>(end - p))));
         ++p)
        if (++seen == k)
            return ToInt(static_cast<std::size_t>(p - text.data()) + 1);
    return 0;
}

std::string CDelimitedFileHandler::GetField(std::string_view text, int n) const {
    if (n < 1)
        return {};
    if (n == 1) {
        const auto first = delimiter_.size() == 1 ? text.find(delimiter_[0]) : std::string_view::npos;
        return std::string(text.substr(0, first));
    }
    if (CountFields(text) < n)
        return {};
    const auto a = static_cast<std::size_t>(pos(text, n - 1));
    const auto b = static_cast<std::size_t>(pos(text, n));
    return std::string(text.substr(a, b != 0 ? b - a - 1 : std::string_view::npos));
}
