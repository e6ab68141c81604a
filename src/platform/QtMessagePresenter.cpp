/*
 * Decodes the core's message bytes as UTF-8, or as Latin-1 when they are invalid, then shows the
 * box.
 */
#include "platform/QtMessagePresenter.h"

#include "platform/MessageBox.h"
#include "platform/TextCodec.h"

void QtMessagePresenter::ShowMessage(MessageIcon icon, std::string_view text, std::string_view title) {
    Platform::ShowMessage(icon, TextCodec::FromFileText(text), TextCodec::FromFileText(title));
}
