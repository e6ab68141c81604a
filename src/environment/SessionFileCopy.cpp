/*
 * Copies source to target in 1 MiB chunks through QSaveFile, which replaces the target only on
 * commit. A read or write failure cancels the write, so the target stays as it was, and that
 * error's text is returned.
 */
#include "environment/SessionFileCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace SessionFileCopy {

QString Copy(const QString& source, const QString& target) {
    const QFileInfo from(source);
    const QFileInfo to(target);
    // canonicalFilePath is empty for a file that does not exist, hence the exists check. Links are
    // resolved, so two names for the same file compare equal.
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return QStringLiteral("That is the session's own file.");
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return input.errorString();
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly))
        return output.errorString();
    constexpr qint64 Chunk = 1 << 20;
    while (!input.atEnd()) {
        const QByteArray bytes = input.read(Chunk);
        // An empty read with no error is simply the end of the data; only an error stops the copy.
        if (bytes.isEmpty() && input.error() != QFileDevice::NoError) {
            output.cancelWriting();
            return input.errorString();
        }
        if (output.write(bytes) != bytes.size()) {
            output.cancelWriting();
            return output.errorString();
        }
    }
    if (!output.commit())
        return output.errorString();
    return {};
}

} // namespace SessionFileCopy
