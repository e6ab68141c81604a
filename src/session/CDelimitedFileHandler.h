#pragma once

#include "session/ReadControl.h"
#include "session/TextLines.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

// Raised by GetRecordFromFile: error number 53, source "CDelimitedFileHandler".
class FileAccessError : public std::runtime_error {
public:
    FileAccessError(int number, std::string source, const std::string& description)
        : std::runtime_error(description), number_(number), source_(std::move(source)) {}
    int Number() const { return number_; }
    const std::string& Source() const { return source_; }

private:
    int number_;
    std::string source_;
};

// Reads a delimited text file whole into a list of lines (split at CR LF only), and cuts single
// lines into fields numbered from 1.
class CDelimitedFileHandler {
public:
    const std::string& Delimiter() const { return delimiter_; }
    void Delimiter(std::string delimiter) { delimiter_ = std::move(delimiter); }

    const TextLines& Lines() const { return lines_; }
    // True when the last LoadFile read the file while another program kept it locked for writing
    // longer than a load waits: its lines may hold part of that write.
    bool ReadWhileWritten() const { return readWhileWritten_; }
    void Lines(TextLines lines) { lines_ = std::move(lines); }

    // Reads a regular file whole and splits it at CR LF as it arrives. Anything else (a folder, a
    // named pipe, a device, a socket) and a file of TextLines::MaxBytes or more are refused before a
    // byte is read, without waiting. On failure shows the "Error Opening File:" box, keeps the
    // previous Lines and returns false. A read that `control` cancels returns false without a box.
    bool LoadFile(const std::filesystem::path& path, const ReadControl& control = {});
    // Line n (from 1) of the file, "" past its end. Throws FileAccessError when it cannot be read.
    std::string GetRecordFromFile(const std::filesystem::path& path, int n);
    // Field n (from 1), exactly as it stands; "" when the line has fewer fields.
    std::string GetField(std::string_view text, int n) const;
    int CountFields(std::string_view text) const;
    // 1-based position of the k-th delimiter, 0 when there is none.
    int pos(std::string_view text, int k) const;

private:
    std::string delimiter_;
    TextLines lines_;
    bool readWhileWritten_ = false;
};
