/*
 * Checks a server description for a newer release. When there is one, it starts a separate updater
 * copied into a work folder, or else sends the user to the installer's download page. The
 * addresses come from build macros into one shared Endpoints record, which setEndpoints can
 * replace. Starting the program and opening the page go through replaceable hooks that fall back
 * to Qt. Each path runs checkVersion, then launchUpdate, which asks the caller's mayQuit before
 * the editor may end; updatefct does this at start-up, and menuCheck on request in the test mode
 * askTestMode stores.
 */
#include "UpdateLauncher.h"

#include "AppPaths.h"
#include "AppServices.h"
#include "DlgHttpDownLoad.h"
#include "KPrompt.h"
#include "SonaricParams.h"
#include "ZazuzoziZadiviDU.h"

#include <QCheckBox>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#ifndef TOVRA_UPDATE_DESC_URL
#error "TOVRA_UPDATE_DESC_URL must give the release update description"
#endif

// Passed to the updater after -c when test mode 2 is set.
const QString UpdateLauncher::TestCode = QStringLiteral("EssaiDeMiseAJour");

namespace {
// Read and execute for everybody, write for nobody.
constexpr QFileDevice::Permissions ReadAndExecute = QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                    | QFileDevice::ReadUser | QFileDevice::ExeUser
                                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                    | QFileDevice::ReadOther
                                                    | QFileDevice::ExeOther;

UpdateLauncher::Endpoints& currentEndpoints()
{
    // Built from the build's macros on the first call; every reader and setEndpoints share this
    // one record.
    static UpdateLauncher::Endpoints endpoints{
        QStringLiteral(TOVRA_UPDATE_DESC_URL), QStringLiteral(TOVRA_UPDATE_TEST_DESC_URL),
        QStringLiteral(TOVRA_UPDATE_NEWS_URL), QStringLiteral(TOVRA_UPDATE_SERVER_NAME),
        QStringLiteral(TOVRA_UPDATE_INSTALLER_URL)};
    return endpoints;
}

UpdateLauncher::Starter& starterOverride()
{
    // Empty until setStarter installs a function; while it is empty, startProgram uses QProcess.
    static UpdateLauncher::Starter starter;
    return starter;
}

UpdateLauncher::PageOpener& openerOverride()
{
    static UpdateLauncher::PageOpener opener;
    return opener;
}

bool startProgram(const QString& program, const QStringList& arguments, const QString& workDir)
{
    // A hook that is set replaces the real start entirely, and its answer becomes the result.
    if (starterOverride())
        return starterOverride()(program, arguments, workDir);
    return QProcess::startDetached(program, arguments, workDir);
}

bool openPage(const QUrl& url)
{
    if (openerOverride())
        return openerOverride()(url);
    return QDesktopServices::openUrl(url);
}
} // namespace

UpdateLauncher::Endpoints UpdateLauncher::endpoints()
{
    return currentEndpoints();
}

void UpdateLauncher::setEndpoints(const Endpoints& endpoints)
{
    currentEndpoints() = endpoints;
}

UpdateLauncher::Starter UpdateLauncher::setStarter(Starter starter)
{
    // Swapping hands back the previous hook, so a caller can restore it later by passing it in
    // again.
    std::swap(starterOverride(), starter);
    return starter;
}

UpdateLauncher::PageOpener UpdateLauncher::setPageOpener(PageOpener opener)
{
    std::swap(openerOverride(), opener);
    return opener;
}

bool UpdateLauncher::checkVersion(ZazuzoziZadiviDU* mainWindow, const QString& descriptionUrl,
                                  bool show, bool& upToDate, bool* unreadable)
{
    // The description lands in a private folder, never in the current one.
    upToDate = false;
    // The folder and the downloaded description in it are removed when scratch goes out of scope,
    // after versionCheckUp has returned. A folder that cannot be made fails the check, with
    // upToDate left false.
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        return false;
    const SonaricParams* params = mainWindow->getParams();
    const Endpoints where = endpoints();
    // The result and upToDate come from versionCheckUp; unreadable is only passed on and may be
    // null.
    return AppServices::versionCheckUp(upToDate, params->getCurrentVersion(), descriptionUrl,
                                       params->getSoftName(), where.serverName, where.newsPage,
                                       scratch.filePath("tvs_update.tmp"), mainWindow, show,
                                       unreadable);
}

bool updatefct(ZazuzoziZadiviDU* mainWindow)
{
    const int mode = mainWindow->getParams()->getUpdateSearch();
    if (mode == SonaricParams::UpdateOnRequest)
        return false;
    // A build whose update address is still a placeholder has nothing to ask at start-up; the
    // menu command says why it cannot check.
    if (DlgHttpDownLoad::isPlaceholderAddress(UpdateLauncher::endpoints().releaseDescription))
        return false;
    // Only "update and download" goes ahead without the notice.
    bool upToDate = false;
    // show is true for every mode except update-and-download, so only that mode skips the notice.
    // A failed or up-to-date check ends here with false.
    if (!UpdateLauncher::checkVersion(mainWindow, UpdateLauncher::endpoints().releaseDescription,
                                      mode != SonaricParams::UpdateAndDownload, upToDate))
        return false;
    // No extra arguments, and a mayQuit that always agrees: nothing here asks the window to close.
    const UpdateLauncher::Launch launch = UpdateLauncher::launchUpdate(mainWindow, QStringList(),
                                                                       [] { return true; });
    // Both outcomes count as an update under way; a refusal or a failure shows the warning.
    if (launch == UpdateLauncher::Launch::Started
        || launch == UpdateLauncher::Launch::InstallerOpened)
        return true;
    KPrompt::warning(mainWindow, UpdateLauncher::tr("Update"),
                     UpdateLauncher::tr("Cannot start update !"));
    return false;
}

void UpdateLauncher::menuCheck(ZazuzoziZadiviDU* mainWindow)
{
    const int testMode = mainWindow->getUpdateTest();
    const Endpoints where = endpoints();
    bool upToDate = false;
    bool unreadable = false;
    // Test modes 1 and 2 read the test description; mode 0 reads the release one.
    if (!checkVersion(mainWindow, testMode >= 1 ? where.testDescription : where.releaseDescription,
                      true, upToDate, &unreadable)) {
        // A server that could not be reached has already said so; an answer that is no update
        // description is told here, since the user asked.
        if (upToDate)
            KPrompt::information(mainWindow, tr("Vérification des Mises à Jour"),
                                 tr("Vous bénéficiez déjà de la dernière version !"));
        else if (unreadable)
            KPrompt::warning(
                mainWindow, tr("Vérification des Mises à Jour"),
                tr("Les informations de mise à jour reçues de %1 n'ont pas pu être lues.")
                    .arg(where.serverName));
        return;
    }
    QStringList arguments;
    // Only mode 2 tells the updater itself to run as a test, through -c and TestCode.
    if (testMode == 2)
        arguments << QStringLiteral("-c") << TestCode;
    // The window closes (asking to save the project) before anything starts, so the updater never
    // replaces the files of an editor that stays open.
    const Launch launch = launchUpdate(mainWindow, arguments,
                                       [mainWindow] { return mainWindow->close(); });
    // QuitRefused means the user kept the window open, so it is not reported. Declined covers both
    // a No to the download offer and a page that would not open.
    if (launch == Launch::Declined)
        KPrompt::warning(mainWindow, tr("Mise à Jour Tovra Sonaric Pro"),
                         tr("Impossible d'effectuer les mises à jour !"));
}

void UpdateLauncher::askTestMode(ZazuzoziZadiviDU* mainWindow)
{
    // One field, a check box, and "Test" / "Réel"; none of these texts is translated.
    QDialog dialog(mainWindow);
    dialog.setWindowTitle(QStringLiteral("Update Test"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QStringLiteral("Mot de Passe :"), &dialog);
    auto* password = new QLineEdit(&dialog);
    password->setObjectName(QStringLiteral("password"));
    password->setEchoMode(QLineEdit::Password);
    label->setBuddy(password);
    auto* testFile = new QCheckBox(
        QStringLiteral("Utiliser le xml de test (Localisation des serveurs)."), &dialog);
    testFile->setObjectName(QStringLiteral("testFile"));
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* test = buttons->addButton(QStringLiteral("Test"), QDialogButtonBox::AcceptRole);
    test->setObjectName(QStringLiteral("test"));
    buttons->addButton(QStringLiteral("Réel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("real"));
    test->setDefault(true);
    layout->addWidget(label);
    layout->addWidget(password);
    layout->addWidget(testFile);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    // The dialog runs first and the password is judged afterwards, so a wrong password with any
    // button, Escape included, changes nothing.
    const bool accepted = KPrompt::exec(&dialog) == QDialog::Accepted;
    const QString title = QStringLiteral("Update");
    if (password->text() != QLatin1String("Le chat est gris !")) {
        KPrompt::information(mainWindow, QStringLiteral("Update Test"),
                             QStringLiteral("Mot de passe incorrect"));
        return;
    }
    // With the right password, a rejection (Réel or Escape) gives mode 0. Test gives mode 1, or
    // mode 2 when the box is checked.
    if (!accepted) {
        mainWindow->setUpdateTest(0);
        KPrompt::information(mainWindow, title, QStringLiteral("Mode réel pour la mise à jour."));
    } else if (!testFile->isChecked()) {
        mainWindow->setUpdateTest(1);
        KPrompt::information(
            mainWindow, title,
            QStringLiteral("Mode test pour la mise à jour, avec fichier xml de localisation "
                           "des serveurs réels."));
    } else {
        mainWindow->setUpdateTest(2);
        KPrompt::information(
            mainWindow, title,
            QStringLiteral("Mode test pour la mise à jour, avec fichier xml de test de "
                           "localisation des serveurs."));
    }
}

bool UpdateLauncher::prepareWorkFolder(const QString& workDir, const QString& updater)
{
    // A folder that cannot be made is only logged; the copies below then fail, and the updater
    // copy decides the result.
    if (!QDir().mkpath(workDir))
        qDebug().noquote() << "Cannot create directory : [" + workDir + "]";
    const QString appDir = AppPaths::programDir();
    // Libraries the updater needs while the editor's own copies are replaced; a copy already
    // there is kept.
    for (const QString& name : Snc::UpdateLibBinaries) {
        const QString source = appDir + "/" + name;
        const QString target = workDir + "/" + name;
        if (!QFile::copy(source, target))
            qDebug().noquote() << "Cannot copy [" + source + "] to [" + target + "]";
        // The permissions are set whether the copy was made now or kept from before.
        QFile::setPermissions(target, ReadAndExecute);
    }
    // The updater is the one installed beside the editor, copied afresh every time.
    const QFileInfo stale(updater);
    // QFile::copy never overwrites, so the old updater is removed first. isSymLink also catches a
    // link whose target is gone, which exists() reports as absent.
    if (stale.exists() || stale.isSymLink())
        QFile::remove(updater);
    const QString installed = appDir + "/" + Snc::UpdateFile;
    const bool copied = QFile::copy(installed, updater);
    if (!copied)
        qDebug().noquote() << "Cannot copy [" + installed + "] to [" + updater + "]";
    QFile::setPermissions(updater, ReadAndExecute);
    // Only the updater copy counts: a library that failed to copy is logged and does not stop the
    // update.
    return copied;
}

UpdateLauncher::Launch UpdateLauncher::launchUpdate(ZazuzoziZadiviDU* mainWindow,
                                                    const QStringList& arguments,
                                                    const std::function<bool()>& mayQuit)
{
    const QString appDir = AppPaths::programDir();
    const QString workDir = SonaricParams::updateWorkDir();
    const QString updater = workDir + "/" + Snc::UpdateFile;
    // The caller's arguments come first, then -p and the program folder in quote marks, e.g. -c,
    // TestCode, -p, "<dir>" in test mode 2.
    const QStringList launchArguments = QStringList(arguments)
                                        << QStringLiteral("-p") << "\"" + appDir + "\"";

    bool quitAgreed = false;
    // mayQuit is asked only once the updater is in place and before it starts. A failed start
    // falls through to the manual download, with the quit already agreed.
    if (prepareWorkFolder(workDir, updater)) {
        if (!mayQuit())
            return Launch::QuitRefused;
        quitAgreed = true;
        if (startProgram(updater, launchArguments, workDir))
            return Launch::Started;
    }

    // These texts have no English translation.
    const QString title = mainWindow->getParams()->getSoftName() + " " + tr("Update");
    const QString text = tr("Impossible de mettre à jour le logiciel automatiquement.") + "\n"
                         + tr("Pour mettre à jour votre logiciel, merci de télécharger") + "\n"
                         + tr("manuellemment le programme de mise à jour.") + "\n\n"
                         + tr("Télécharger le programme de mise à jour maintenant ?");
    // Any answer but Yes, closing the box included, declines.
    if (KPrompt::warning(mainWindow, title, text, QMessageBox::Yes | QMessageBox::No,
                         QMessageBox::Yes)
        != QMessageBox::Yes)
        return Launch::Declined;
    // The editor ends only when the installer page really opened.
    if (!openPage(QUrl(endpoints().installerPage)))
        return Launch::Declined;
    // When the work folder could not be prepared, the user has not yet been asked about quitting;
    // the question comes now, after the page has opened.
    if (!quitAgreed && !mayQuit())
        return Launch::QuitRefused;
    return Launch::InstallerOpened;
}
