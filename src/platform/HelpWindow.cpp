/*
 * Opens the usage help as a non-modal window that is built once and reused while it stays open.
 */
#include "platform/HelpWindow.h"

#include "UsageHelp.h"

#include <QDialog>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace HelpWindow {

void Show(QWidget* parent) {
    // QPointer turns null once the closed window deletes itself, so the next call builds a fresh
    // one with the parent given then.
    static QPointer<QDialog> window;
    if (!window) {
        window = new QDialog(parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QStringLiteral("Using Korvane"));
        auto* text = new QTextBrowser(window);
        text->setAccessibleName(QStringLiteral("Help"));
        text->setMarkdown(QString::fromUtf8(UsageHelpMarkdown));
        auto* layout = new QVBoxLayout(window);
        layout->addWidget(text);
        window->resize(640, 560);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace HelpWindow
