/*
 * Checks a web-published description for a newer version and, when one is found, offers it in a
 * small modal dialog. checkup() builds the dialog and downloads the description to a file. It then
 * reads at most MaxDescriptionBytes of that file, parses the version and text through
 * readDescription(), and compares the version with the installed one through VersionRule. The
 * dialog's buttons only set its result and hide it, which ends the modal run started through
 * KPrompt::exec(). fitHeight() keeps the window at a fixed height that follows whether the
 * description pane is shown.
 */
#include "DlgUpdate.h"

#include "AppServices.h"
#include "DlgHttpDownLoad.h"
#include "KPrompt.h"
#include "KXml.h"
#include "VersionRule.h"
#include "ui_DlgUpdate.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace {
// Heights in pixels: the closed one applies while the description pane is hidden and the open one
// while it is shown; fitHeight() may raise only the closed one.
const int closedHeight = 75;
const int openHeight = 220;

// Removes the downloaded description on every way out of the check.
class FileRemover
{
public:
    explicit FileRemover(const QString& path) : m_path(path) {}
    // Runs on each return of checkup() once the download has produced a file, the error returns
    // included, so the downloaded description never outlives the check.
    ~FileRemover() { QFile::remove(m_path); }
    FileRemover(const FileRemover&) = delete;
    FileRemover& operator=(const FileRemover&) = delete;

private:
    QString m_path;
};

// The text at ROOT/first, or at ROOT/second when the first is empty.
QString fieldWithFallback(const KXml& xml, const char* first, const char* second)
{
    // When the field under first reads as empty, the field under second is returned, even if that
    // one is empty too; a non-empty first field always wins.
    const QString text = xml.getStringField({"TOVRA_UPDATE", first});
    return text.isEmpty() ? xml.getStringField({"TOVRA_UPDATE", second}) : text;
}
} // namespace

DlgUpdate::DlgUpdate(QWidget* parent) : QDialog(parent), ui(new Ui::DlgUpdate)
{
    ui->setupUi(this);
    // The font is set before fitHeight() runs, because the wrapped label's height depends on it.
    if (parent)
        AppServices::setFontParent(this, parent->font());
    ui->label->setText(tr("Une nouvelle version de ce logiciel est disponible sur le web."));
    // Starts collapsed; info_action() toggles the pane and fitHeight() then picks the matching
    // height.
    ui->textBrowser->hide();
    ui->cancelButton->setText(tr("Annuler"));
    ui->updateButton->setText(tr("Mettre à jour"));
    ui->infoButton->setText(tr("Plus d'informations"));
    setWindowTitle(tr("Recherche de nouvelles versions..."));
    connect(ui->updateButton, &QPushButton::released, this, &DlgUpdate::update_action);
    connect(ui->cancelButton, &QPushButton::released, this, &DlgUpdate::cancel_action);
    connect(ui->infoButton, &QPushButton::released, this, &DlgUpdate::info_action);
    setWindowFlags(Qt::Tool);
    fitHeight();
}

DlgUpdate::~DlgUpdate()
{
    delete ui;
}

void DlgUpdate::setLinks(const QString& product, const QString& server, const QString& infoUrl)
{
    ui->label->setText(tr("Une nouvelle version d'") + product + tr(" est disponible sur ") + server
                       + tr("."));
    m_infoUrl = infoUrl;
    // The longer message may wrap onto more lines, so the height is fitted again.
    fitHeight();
}

void DlgUpdate::setDesc(const QString& text)
{
    ui->textBrowser->setText(text);
}

void DlgUpdate::update_action()
{
    // Only a product whose name contains Player (case-sensitive) opens the information URL; every
    // other product just accepts.
    if (m_product.contains("Player", Qt::CaseSensitive))
        QDesktopServices::openUrl(QUrl(m_infoUrl));
    // Hiding a modal QDialog ends its exec(), which then returns the result set just before.
    setResult(QDialog::Accepted);
    hide();
}

void DlgUpdate::cancel_action()
{
    setResult(QDialog::Rejected);
    hide();
}

void DlgUpdate::info_action()
{
    // A hidden pane becomes visible and a visible one hidden.
    ui->textBrowser->setVisible(ui->textBrowser->isHidden());
    fitHeight();
}

// The fixed heights, grown when the message wraps onto more lines than they hold (a large font,
// a long product or server name).
void DlgUpdate::fitHeight()
{
    int height = ui->textBrowser->isHidden() ? closedHeight : openHeight;
    // Only the collapsed state can grow: a layout needing 90 for the current width gives 90, one
    // needing 60 keeps 75; the open state always stays at 220.
    if (ui->textBrowser->isHidden() && layout()->hasHeightForWidth())
        height = qMax(height, layout()->totalHeightForWidth(width()));
    // Equal minimum and maximum fix the height while the width stays free.
    setMinimumHeight(height);
    setMaximumHeight(height);
}

bool DlgUpdate::isMoreRecent(const QString& remote, const QString& installed)
{
    return VersionRule::isNewer(remote, installed);
}

bool DlgUpdate::isMoreRecent(const QStringList& remote, const QStringList& installed)
{
    return VersionRule::isNewer(remote, installed);
}

bool DlgUpdate::readDescription(const QByteArray& bytes, QString& version, QString& text)
{
    // A null document means the bytes could not be parsed; nothing is written to version or text
    // then.
    const KXml description(AppServices::KStringToQString(bytes.constData()));
    if (description.isNull())
        return false;
    // version and text are written even when the function then returns false.
    version = fieldWithFallback(description, "TOVRA_VERSION", "TVS_VERSION");
    text = fieldWithFallback(description, "TOVRA_DESC", "TVS_DESC");
    // A description without a valid version announces nothing.
    return VersionRule::isValid(version);
}

bool DlgUpdate::checkup(bool& upToDate, const QString& current, const QString& descUrl,
                        const QString& product, const QString& server, const QString& infoUrl,
                        const QString& localFile, QWidget* parent, bool show, bool* unreadable)
{
    // A stack dialog: it lives only for this call, whatever the return path.
    DlgUpdate dialog(parent);
    dialog.m_product = product;
    dialog.setLinks(product, server, infoUrl);
    dialog.setModal(true);
    // Outputs are reset first so every return leaves them defined; upToDate turns true only at the
    // end, unreadable only on a parse failure.
    upToDate = false;
    if (unreadable)
        *unreadable = false;

    const QString fetched = DlgHttpDownLoad::download(descUrl, localFile, server, parent,
                                                      MaxDescriptionBytes);
    // An empty path means the download produced no file; nothing is shown here and both outputs
    // keep their reset values.
    if (fetched.isEmpty())
        return false;
    FileRemover remover(fetched);

    QFile file(fetched);
    if (!file.open(QIODevice::ReadOnly)) {
        KPrompt::critical(parent, tr("Recherche de nouvelles versions..."),
                          tr("Impossible de télécharger le fichier !"), QMessageBox::Ok);
        return false;
    }
    // The read is capped at MaxDescriptionBytes, the same cap given to the download.
    const QByteArray bytes = file.read(MaxDescriptionBytes);
    file.close();
    QString version;
    QString text;
    if (!readDescription(bytes, version, text)) {
        if (unreadable)
            *unreadable = true;
        return false;
    }
    // A silent check (show false) reports a newer version without any dialog; otherwise true means
    // the user accepted the update.
    if (isMoreRecent(version, current)) {
        if (!show)
            return true;
        dialog.setDesc(text);
        return KPrompt::exec(&dialog) == QDialog::Accepted;
    }
    // Reached only when the remote version is not newer as VersionRule judges it.
    upToDate = true;
    return false;
}
