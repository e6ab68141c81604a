/*
 * Writes through QSaveFile, so the target is replaced only by commit; each failure returns its
 * reason as UTF-8 text, and nullopt means saved.
 */
#include "platform/SavedFile.h"

#include "platform/TextCodec.h"

#include <QSaveFile>

namespace SavedFile {

std::optional<std::string> Write(const std::filesystem::path& path,
                                 const std::function<bool(QIODevice&)>& write) {
    QSaveFile file(TextCodec::FromPath(path));
    if (!file.open(QIODevice::WriteOnly))
        return TextCodec::ToFileText(file.errorString());
    if (!write(file)) {
        // Discards the temporary file; a callback failure may leave no error text, so a plain
        // reason replaces an empty or generic one.
        file.cancelWriting();
        const QString reason = file.errorString();
        return reason.isEmpty() || reason == QStringLiteral("Unknown error")
                   ? std::string("the data could not be written")
                   : TextCodec::ToFileText(reason);
    }
    if (!file.commit())
        return TextCodec::ToFileText(file.errorString());
    return std::nullopt;
}

std::optional<std::string> Write(const std::filesystem::path& path, std::string_view bytes) {
    // Succeeds only when every byte was written.
    return Write(path, [bytes](QIODevice& device) {
        return device.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
    });
}

} // namespace SavedFile
