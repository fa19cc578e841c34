/*
 * Shows a worker thread's progress in a modal box and reports how the work ended. open() builds
 * the dialog, starts its bar, starts the thread, runs the dialog and waits for the thread before
 * returning the outcome. The worker's success, failure and finished signals arrive queued on the
 * GUI thread. The button, Escape and the close box all lead to cancelAction, which either asks a
 * running worker to stop and waits for finished, or hides the dialog. m_reported and m_cancelling
 * keep these paths from closing the box twice or hiding a late result.
 */
#include "DlgProgBar.h"

#include "KObjProgress.h"
#include "KObjThread.h"
#include "KPrompt.h"
#include "KProgBar.h"
#include "KitFonts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

QString DlgProgBar::SuccessEndMsg = QCoreApplication::translate("QObject",
                                                                "Action terminée avec succès !");
QString DlgProgBar::ErrorEndMsg = QCoreApplication::translate("QObject",
                                                              "Action terminée avec des erreurs !");

DlgProgBar::Result DlgProgBar::open(bool autoClose, KObjThread* thread, const QString& title,
                                    const QString& successMsg, const QString& errorMsg,
                                    QWidget* parent, const QString& imagePath)
{
    DlgProgBar dialog(autoClose, thread, title, parent);
    dialog.setSuccessMsg(successMsg);
    dialog.setErrorMsg(errorMsg);
    if (!imagePath.isEmpty())
        dialog.setImage(imagePath);
    // When the bar cannot start, an error box has already been shown and the thread is never
    // started.
    if (!dialog.start()) {
        dialog.hide();
        return Failure;
    }
    thread->start(QThread::InheritPriority);
    dialog.setFocus();
    KPrompt::exec(&dialog);
    // The worker has reported or been asked to stop; it ends within one of its steps.
    thread->wait();
    // Success, Failure or Cancelled, as the slots below set it.
    return dialog.outcome();
}

DlgProgBar::DlgProgBar(bool autoClose, KObjThread* thread, const QString& title, QWidget* parent)
    : QDialog(parent), m_autoClose(autoClose), m_thread(thread), m_successMsg(SuccessEndMsg),
      m_errorMsg(ErrorEndMsg), m_layout(new QVBoxLayout(this)),
      m_label(new QLabel("TextLabel", this)), m_cancelButton(new QPushButton(this)),
      m_progBar(nullptr)
{
    setObjectName("DlgProgBar");
    m_layout->setObjectName("verticalLayout");
    m_label->setObjectName("label");
    m_cancelButton->setObjectName("cancelButton");
    m_layout->setSpacing(5);
    m_layout->setContentsMargins(5, 5, 5, 5);
    m_layout->addWidget(m_label);
    auto* row = new QHBoxLayout;
    row->setObjectName("horizontalLayout");
    row->setSpacing(0);
    row->addStretch();
    row->addWidget(m_cancelButton);
    m_layout->addLayout(row);
    resize(301, 63);
    QFont form = font();
    form.setPointSize(9);
    setFont(form);
    passParentFont(this, parent);

    // The bar reads the thread's progress record, or none without a thread, and goes above the
    // label and the button row.
    m_progBar = new KProgBar(thread ? thread->getProgress() : nullptr, this);
    m_layout->insertWidget(0, m_progBar);
    // The label stays hidden until a failure has a cause to show.
    m_label->hide();
    m_cancelButton->setText(tr("Annuler"));
    connect(m_cancelButton, &QPushButton::released, this, &DlgProgBar::cancelAction);
    setWindowTitle(title);
    if (thread) {
        // Queued because the worker emits from its own thread; the slots then run on the GUI
        // thread.
        connect(thread, &KObjThread::success, this, &DlgProgBar::stop_ok, Qt::QueuedConnection);
        connect(thread, &KObjThread::failure, this, &DlgProgBar::stop_bad, Qt::QueuedConnection);
        connect(thread, &QThread::finished, this, &DlgProgBar::workerEnded, Qt::QueuedConnection);
    }
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    activateWindow();
}

void DlgProgBar::setSuccessMsg(const QString& text)
{
    m_successMsg = text;
}

void DlgProgBar::setErrorMsg(const QString& text)
{
    m_errorMsg = text;
}

void DlgProgBar::setImage(const QString& path)
{
    if (path.isEmpty())
        return;
    const QPixmap picture(path);
    auto* image = new QLabel(this);
    image->setObjectName("image");
    image->setAlignment(Qt::AlignHCenter);
    image->setPixmap(picture);
    // Inserted at index 0 after the bar, so the picture sits above it.
    m_layout->insertWidget(0, image);
    // Only a bounded maximum height grows by the picture's height, capped at QWIDGETSIZE_MAX; for
    // example, a maximum of 200 with a 50-pixel picture becomes 250, while an unbounded one stays
    // as it is.
    if (maximumHeight() < QWIDGETSIZE_MAX)
        setMaximumHeight(std::min(QWIDGETSIZE_MAX, maximumHeight() + picture.height()));
}

bool DlgProgBar::start()
{
    setModal(true);
    show();
    // The dialog is shown first, so the error box has a visible parent.
    const bool started = m_progBar->start();
    if (!started)
        KPrompt::critical(this, tr("Erreur"), m_errorMsg, QMessageBox::Ok);
    return started;
}

void DlgProgBar::stop_ok()
{
    // Marks the worker as reported, so a later cancel closes the box instead of asking the worker
    // to stop.
    m_reported = true;
    if (m_cancelling) {
        // The cancel came past the worker's point of no return: the work was done, and the
        // dialog says so instead of closing as if nothing had been written.
        m_cancelling = false;
        m_cancelButton->setEnabled(true);
    }
    if (m_progBar->isRunning())
        m_progBar->stop();
    if (!m_autoClose)
        m_cancelButton->setText(tr("Ok"));
    m_progBar->setProgress(100);
    m_progBar->setText(m_successMsg);
    m_outcome = Success;
    if (m_autoClose)
        cancelAction();
}

void DlgProgBar::stop_bad()
{
    m_reported = true;
    // A failure during a cancel leaves the outcome Cancelled, and workerEnded then closes the box.
    if (m_cancelling)
        return;
    if (m_progBar->isRunning())
        m_progBar->stop();
    m_cancelButton->setText(tr("Ok"));
    m_progBar->setText(m_errorMsg);
    // A failed worker leaves its cause in the progress record: shown whole under the bar.
    KObjProgress* progress = m_thread ? m_thread->getProgress() : nullptr;
    // Only a progress state of -2 supplies its message as the cause.
    const QString cause = progress && progress->getState() == -2 ? progress->getMsg() : QString();
    // The cause is shown only when it adds something beyond the general error text.
    if (!cause.isEmpty() && cause != m_errorMsg) {
        m_label->setWordWrap(true);
        m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_label->setText(cause);
        m_label->show();
        // Grows the box to fit the wrapped text.
        adjustSize();
    }
    m_outcome = Failure;
}

void DlgProgBar::cancelAction()
{
    // Further presses while waiting for the worker do nothing.
    if (m_cancelling)
        return;
    if (!m_reported && m_thread && m_thread->isRunning()) {
        m_cancelling = true;
        m_outcome = Cancelled;
        m_progBar->stop();
        m_progBar->setText(tr("Annulation en cours..."));
        m_cancelButton->setEnabled(false);
        // Repaints at once, so the disabled button shows before the thread is asked to stop.
        m_cancelButton->repaint();
        m_thread->quit();
        // workerEnded() closes the dialog once the worker has stopped.
        return;
    }
    // After a report, or with no running worker, the button simply closes the box.
    hide();
}

void DlgProgBar::workerEnded()
{
    // Hides only after a cancel; after a report, the user closes the box with the button.
    if (m_cancelling)
        hide();
}

void DlgProgBar::reject()
{
    // Escape goes through the same cancel rules instead of closing at once.
    cancelAction();
}

void DlgProgBar::closeEvent(QCloseEvent* event)
{
    // The close event is ignored so the box stays up while a cancelled worker is still stopping;
    // cancelAction hides it once that is allowed.
    event->ignore();
    cancelAction();
}
