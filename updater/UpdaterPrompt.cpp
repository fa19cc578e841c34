/*
 * Routes every updater message box through one replaceable handler kept in a function-local
 * static. When a handler is set, each call builds a Request and passes it on; when the handler is
 * empty, the matching QMessageBox opens. Only question reads an answer back, through the Request's
 * yes pointer.
 */
#include "UpdaterPrompt.h"

namespace {
UpdaterPrompt::Handler& installedHandler()
{
    // Created on first use, so the order of static start-up does not matter.
    static UpdaterPrompt::Handler handler;
    return handler;
}
} // namespace

UpdaterPrompt::Handler UpdaterPrompt::setHandler(Handler handler)
{
    // The previous handler is moved out first, so the caller gets it back while the slot takes the
    // new one.
    Handler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}

void UpdaterPrompt::critical(QWidget* parent, const QString& title, const QString& text)
{
    show(Critical, parent, title, text);
}

void UpdaterPrompt::warning(QWidget* parent, const QString& title, const QString& text)
{
    show(Warning, parent, title, text);
}

void UpdaterPrompt::information(QWidget* parent, const QString& title, const QString& text)
{
    show(Information, parent, title, text);
}

bool UpdaterPrompt::question(QWidget* parent, const QString& title, const QString& text)
{
    // Starts as No, so a handler that never writes through the pointer answers No.
    bool yes = false;
    if (installedHandler())
        installedHandler()(Request{Question, parent, title, text, &yes});
    else
        yes = QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::No)
              == QMessageBox::Yes;
    return yes;
}

void UpdaterPrompt::show(Kind kind, QWidget* parent, const QString& title, const QString& text)
{
    if (installedHandler()) {
        installedHandler()(Request{kind, parent, title, text});
        return;
    }
    switch (kind) {
    case Warning:
        QMessageBox::warning(parent, title, text, QMessageBox::Ok);
        break;
    case Information:
        QMessageBox::information(parent, title, text, QMessageBox::Ok);
        break;
    case Critical:
    case Question:
        QMessageBox::critical(parent, title, text, QMessageBox::Ok);
        break;
    }
}
