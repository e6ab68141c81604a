#include "platform/QtMessagePresenter.h"

#include "platform/MessageBox.h"

namespace {
QString FromBytes(std::string_view text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}
} // namespace

void QtMessagePresenter::ShowMessage(MessageIcon icon, std::string_view text, std::string_view title) {
    Platform::ShowMessage(icon, FromBytes(text), FromBytes(title));
}
