/*
 * Each prompt first asks whether a handler is installed. With one, the arguments are packed into a
 * Request, the handler is called once, and its Answer is mapped back to the type the Qt call would
 * return. Without one, the matching QMessageBox, QFileDialog or QInputDialog static function runs,
 * or the dialog's own exec(). The handler is kept in a single function-local static that starts
 * empty, so hasHandler() is false until setHandler() installs one.
 */
#include "KPrompt.h"

#include <QDialog>

namespace {
KPrompt::Handler& installedHandler()
{
    // Built once on first use and shared by every call; it starts as an empty std::function.
    static KPrompt::Handler handler;
    return handler;
}

KPrompt::Answer ask(const KPrompt::Request& request)
{
    // Precondition: a handler is installed. Calling an empty std::function throws
    // std::bad_function_call, so every caller tests hasHandler() first.
    return installedHandler()(request);
}
} // namespace

KPrompt::Handler KPrompt::setHandler(Handler handler)
{
    // Moving the old handler out before assigning lets a test keep it and later restore it by
    // passing it back.
    Handler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}

bool KPrompt::hasHandler()
{
    return static_cast<bool>(installedHandler());
}

QMessageBox::StandardButton KPrompt::messageBox(Kind kind, QWidget* parent, const QString& title,
                                                const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton,
                                                Qt::TextFormat format)
{
    if (hasHandler()) {
        Request request;
        request.kind = kind;
        request.parent = parent;
        request.title = title;
        request.text = text;
        request.buttons = buttons;
        request.defaultButton = defaultButton;
        request.format = format;
        // The handler's button value is returned as the standard button; format travels in the
        // request so a handler can see how the text would be read.
        return static_cast<QMessageBox::StandardButton>(ask(request).button);
    }
    if (format != Qt::AutoText) {
        // The static helpers take no text format, so the box is built here; any kind other than
        // Critical gets the Warning icon.
        QMessageBox box(kind == Critical ? QMessageBox::Critical : QMessageBox::Warning, title,
                        text, buttons, parent);
        box.setTextFormat(format);
        box.setDefaultButton(defaultButton);
        // exec() returns the standard button that closed the box.
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }
    switch (kind) {
    case Warning:
        return QMessageBox::warning(parent, title, text, buttons, defaultButton);
    case Information:
        return QMessageBox::information(parent, title, text, buttons, defaultButton);
    case Question:
        return QMessageBox::question(parent, title, text, buttons, defaultButton);
    // Critical and any other kind end here.
    default:
        return QMessageBox::critical(parent, title, text, buttons, defaultButton);
    }
}

QMessageBox::StandardButton KPrompt::critical(QWidget* parent, const QString& title,
                                              const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    return messageBox(Critical, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton KPrompt::criticalPlain(QWidget* parent, const QString& title,
                                                   const QString& text)
{
    // Ok is the only button and no default button is set.
    return messageBox(Critical, parent, title, text, QMessageBox::Ok, QMessageBox::NoButton,
                      Qt::PlainText);
}

QMessageBox::StandardButton KPrompt::warning(QWidget* parent, const QString& title,
                                             const QString& text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    return messageBox(Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton KPrompt::information(QWidget* parent, const QString& title,
                                                 const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    return messageBox(Information, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton KPrompt::question(QWidget* parent, const QString& title,
                                              const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    return messageBox(Question, parent, title, text, buttons, defaultButton);
}

namespace {
// The handler's answer to a file chooser: its text, or nothing when cancelled.
KPrompt::Answer askChooser(KPrompt::Kind kind, QWidget* parent, const QString& caption,
                           const QString& dir, const QString& filter)
{
    KPrompt::Request request;
    request.kind = kind;
    request.parent = parent;
    request.title = caption;
    request.text = dir;
    request.filter = filter;
    KPrompt::Answer answer = ask(request);
    // A cancelled chooser gives an empty name or list, as the Qt choosers do, whatever text the
    // handler left in its answer.
    if (!answer.ok) {
        answer.text.clear();
        answer.texts.clear();
    }
    return answer;
}

// The handler's answer to an input dialog; ok tells whether it was accepted.
KPrompt::Answer askInput(KPrompt::Request request, bool* ok)
{
    const KPrompt::Answer answer = ask(request);
    // ok is optional; when given, it mirrors the handler's accept flag.
    if (ok)
        *ok = answer.ok;
    return answer;
}

KPrompt::Request inputRequest(KPrompt::Kind kind, QWidget* parent, const QString& title,
                              const QString& label)
{
    KPrompt::Request request;
    request.kind = kind;
    request.parent = parent;
    request.title = title;
    request.text = label;
    return request;
}
} // namespace

QString KPrompt::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter, QString* selectedFilter,
                                 QFileDialog::Options options)
{
    // selectedFilter and options do not reach the handler, and selectedFilter is left as it was.
    if (hasHandler())
        return askChooser(OpenFileName, parent, caption, dir, filter).text;
    return QFileDialog::getOpenFileName(parent, caption, dir, filter, selectedFilter, options);
}

QStringList KPrompt::getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                      const QString& filter, QString* selectedFilter,
                                      QFileDialog::Options options)
{
    if (hasHandler())
        return askChooser(OpenFileNames, parent, caption, dir, filter).texts;
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter, selectedFilter, options);
}

QString KPrompt::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter, QString* selectedFilter,
                                 QFileDialog::Options options)
{
    if (hasHandler())
        return askChooser(SaveFileName, parent, caption, dir, filter).text;
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter, options);
}

QString KPrompt::getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir,
                                      QFileDialog::Options options)
{
    if (hasHandler())
        return askChooser(ExistingDirectory, parent, caption, dir, QString()).text;
    return QFileDialog::getExistingDirectory(parent, caption, dir, options);
}

QString KPrompt::getText(QWidget* parent, const QString& title, const QString& label,
                         QLineEdit::EchoMode echo, const QString& text, bool* ok,
                         Qt::WindowFlags flags)
{
    if (hasHandler()) {
        Request request = inputRequest(TextInput, parent, title, label);
        request.value = text;
        const Answer answer = askInput(request, ok);
        // echo and flags are not passed on; a cancelled input returns a null string.
        return answer.ok ? answer.text : QString();
    }
    return QInputDialog::getText(parent, title, label, echo, text, ok, flags);
}

int KPrompt::getInt(QWidget* parent, const QString& title, const QString& label, int value,
                    int minValue, int maxValue, int step, bool* ok, Qt::WindowFlags flags)
{
    if (hasHandler()) {
        Request request = inputRequest(IntInput, parent, title, label);
        request.number = value;
        const Answer answer = askInput(request, ok);
        // Cancel returns the proposed value. The handler's number is cast, so 3.7 gives 3, and it
        // is not clamped to minValue..maxValue, which the handler never sees.
        return answer.ok ? static_cast<int>(answer.number) : value;
    }
    return QInputDialog::getInt(parent, title, label, value, minValue, maxValue, step, ok, flags);
}

double KPrompt::getDouble(QWidget* parent, const QString& title, const QString& label, double value,
                          double minValue, double maxValue, int decimals, bool* ok,
                          Qt::WindowFlags flags)
{
    if (hasHandler()) {
        Request request = inputRequest(DoubleInput, parent, title, label);
        request.number = value;
        const Answer answer = askInput(request, ok);
        // Cancel gives back the proposed value; bounds and decimals are not passed to the handler.
        return answer.ok ? answer.number : value;
    }
    return QInputDialog::getDouble(parent, title, label, value, minValue, maxValue, decimals, ok,
                                   flags);
}

QString KPrompt::getItem(QWidget* parent, const QString& title, const QString& label,
                         const QStringList& items, int current, bool editable, bool* ok,
                         Qt::WindowFlags flags)
{
    if (hasHandler()) {
        Request request = inputRequest(ItemInput, parent, title, label);
        request.items = items;
        // QStringList::value gives an empty string when current is out of range, e.g. current 5
        // with two items.
        request.value = items.value(current);
        const Answer answer = askInput(request, ok);
        // Cancel returns the current item: items a and b with current 1 give b.
        return answer.ok ? answer.text : request.value;
    }
    return QInputDialog::getItem(parent, title, label, items, current, editable, ok, flags);
}

int KPrompt::exec(QDialog* dialog)
{
    // A null dialog is rejected without asking anyone.
    if (!dialog)
        return QDialog::Rejected;
    if (hasHandler()) {
        Request request;
        request.kind = Dialog;
        request.parent = dialog->parentWidget();
        request.title = dialog->windowTitle();
        request.dialog = dialog;
        // For a message box run as a dialog, its text is copied so a handler can match on it.
        if (auto* box = qobject_cast<QMessageBox*>(dialog))
            request.text = box->text();
        // The handler's button becomes the dialog's result, which callers compare with
        // QDialog::Accepted.
        return ask(request).button;
    }
    return dialog->exec();
}
