#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <filesystem>
#include <string>
#include <string_view>

// Every conversion between Qt's text and the core's bytes. File contents stay bytes in the core;
// paths reach the file system exactly as it names them (UTF-8 on Linux), never through Latin-1.
namespace TextCodec {

// Text read from a file, for display: UTF-8 when it is valid UTF-8, Latin-1 otherwise.
inline QString FromFileText(std::string_view bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

// Text the user typed, for a file or for the core: UTF-8.
inline std::string ToFileText(const QString& text) {
    return text.toStdString();
}

// A path in the core's bytes (as the file system names it) for display or for a Qt dialog.
inline QString FromPathBytes(std::string_view bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

inline QString FromPath(const std::filesystem::path& path) {
    return FromPathBytes(path.native());
}

// A path from Qt (dialog, drop, command line) in the file system's own bytes.
inline std::string ToPathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

inline std::filesystem::path ToPath(const QString& path) {
    return std::filesystem::path(ToPathBytes(path));
}

// Plain ASCII texts of the program's own (captions, keys); ASCII is the same in every encoding.
inline QString FromAscii(std::string_view text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace TextCodec
