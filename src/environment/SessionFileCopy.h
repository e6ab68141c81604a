#pragma once

#include <QString>

// Copies a session file byte for byte to a new name. The new file appears whole or not at all:
// it is written beside its final name and renamed into place, so a full disk or a crash never
// leaves half a session under the new name, and the source is only read.
namespace SessionFileCopy {

// Empty on success, else what went wrong. A target that is the source itself is refused.
QString Copy(const QString& source, const QString& target);

} // namespace SessionFileCopy
