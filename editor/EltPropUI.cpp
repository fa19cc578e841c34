/*
 * Shows and edits the properties of one track, through a TrackPropUI page in a stacked widget, for
 * the document given to setKFile. A selection reaches it through setElement, which fills the page
 * with printTrackProp and remembers the track in shownTrack. Document signals refresh or rename
 * that track, and the page's edits go back to the document, some directly and some through slots
 * here. Turning a track always on may ask for a minimum level and save the answer in the params.
 * DlgProperty wraps any widget in a modal OK/Cancel tool dialog.
 */
#include "EltPropUI.h"

#include "AppServices.h"
#include "KCheckBoxDlg.h"
#include "KCtrlFile.h"
#include "KNotMuteLevelUI.h"
#include "KPrompt.h"
#include "SonaricParams.h"
#include "TrackPropUI.h"
#include "ZazuzoziZadiviDU.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QVBoxLayout>

namespace {
// Minimum level set back when the always-on switch is turned off.
const int SilentLevel = -240;
}

EltPropUI::EltPropUI(KCtrlFile* file, QWidget* parent) : QStackedWidget(parent)
{
    if (parent)
        AppServices::setFontParent(this, parent->font());
    trackPage = new TrackPropUI(file, this);
    // setKFile needs trackPage to exist: it connects the page to the document and resets it.
    setKFile(file);
    insertWidget(0, trackPage);
    connect(trackPage, &TrackPropUI::buttonFileClicked, this, &EltPropUI::pathButtonTrackClicked);
    connect(trackPage, &TrackPropUI::isStereo, this, &EltPropUI::isStereo);
    connect(trackPage, &TrackPropUI::trkCheckBoxChanged, this, &EltPropUI::trkChecked);
    connect(trackPage, &TrackPropUI::filePathChanged, this, &EltPropUI::filePathChanged_slot);
}

QString EltPropUI::getName() const
{
    return trackPage->getName();
}

void EltPropUI::setKFile(KCtrlFile* file)
{
    // The old document is cut off both ways, so its signals no longer reach this class and the
    // page's edits no longer reach it.
    if (document) {
        disconnect(document, nullptr, this, nullptr);
        disconnect(trackPage, nullptr, document, nullptr);
    }
    document = file;
    if (document) {
        connect(document, &KCtrlFile::renamedElement, this, &EltPropUI::renamedElement);
        connect(document, &KCtrlFile::modifiedElement, this, &EltPropUI::modifiedElement);
        // Name and export-visibility edits go straight from the page to the document, not through
        // this class.
        connect(trackPage, &TrackPropUI::nameChanged, document, &KCtrlFile::renameElt);
        connect(trackPage, &TrackPropUI::visibleChanged, document, &KCtrlFile::setVisibleToExport);
    }
    // Reset for every document, null included, so no track of the previous one stays shown.
    trackPage->reset();
}

void EltPropUI::setElement(const QStringList& names)
{
    // Anything but exactly one selected track, such as a group or several names, leaves the page
    // as it was.
    if (!document || names.size() != 1 || !document->isElement(names[0])
        || !document->isTrack(names[0]))
        return;
    printTrackProp(names[0]);
    update();
}

void EltPropUI::printTrackProp(const QString& name)
{
    if (!document || name.isEmpty())
        return;
    shownTrack = name;
    trackPage->setName(name);
    trackPage->setFilePath(document->getTrackPath(name));
    trackPage->setFormat(document->getTrackAudioFormat(name));
    trackPage->setSize(document->getTrackSize(name));
    trackPage->setChannels(document->getTrackChannels(name));
    const int bits = document->getTrackBPS(name);
    // A bits-per-sample of -1 makes the page show the kbit/s figure instead.
    if (bits == -1)
        trackPage->setKBPS(document->getTrackMpgKBPS(name));
    else
        trackPage->setBits(bits);
    trackPage->setRate(document->getTrackRate(name));
    trackPage->setLength(document->getTrackLength(name));
    trackPage->setFileSize();
    trackPage->setStereo(document->getExportToStereo(name));
    trackPage->setCheckNotMute(document->isNotMute(name));
    trackPage->setTrackVisible(document->isVisibleToExport(name));
    // Selection constraints are switched off for tracks under the ImportAudioGrpName group.
    trackPage->setContraintsEnabled(!document->isParent(KObjFile::ImportAudioGrpName, name));
}

void EltPropUI::modifiedElement(const QString& name)
{
    // Changes to other elements are ignored.
    if (name == shownTrack)
        printTrackProp(name);
}

void EltPropUI::renamedElement(const QString& oldName, const QString& newName)
{
    if (oldName != shownTrack)
        return;
    // Followed so later edits go to the track under its new name.
    shownTrack = newName;
    trackPage->setName(newName);
}

void EltPropUI::isStereo(bool stereo)
{
    if (document)
        document->setExportToStereo(shownTrack, stereo);
}

void EltPropUI::pathButtonTrackClicked()
{
    ZazuzoziZadiviDU* window = ZazuzoziZadiviDU::getInstance();
    // Uses the main window's current file, not the document set with setKFile.
    KCtrlFile* file = window->getTovraFile();
    if (!file || shownTrack.isEmpty())
        return;
    SonaricParams* params = window->getParams();
    QString folder = file->getTrackPath(shownTrack);
    // Starts in the track's current path, or in the last import folder when it has none.
    if (folder.isEmpty())
        folder = params->getLastImportDirectory();
    const QString path = KPrompt::getOpenFileName(window, tr("Importer une piste"), folder,
                                                  params->getAudioFileFilter());
    if (path.isEmpty())
        return;
    // On failure the page keeps the old path and an error box names the file and the track.
    if (file->setTrackPath(shownTrack, path)) {
        trackPage->setFilePath(path);
        return;
    }
    KPrompt::critical(window, tr("Import d'une piste"),
                      tr("Impossible d'associer le fichier audio ") + '"' + path + '"'
                          + tr(" avec la piste ") + '"' + shownTrack + '"');
}

int EltPropUI::askNotMuteMode(int& level)
{
    const QString text =
        tr("Vous venez de sélectionner l'option \"Piste toujours allumée\".") + '\n'
        + tr("L'auditeur ne pourra donc pas la désactiver.") + '\n'
        + tr("Vous ne pourrez pas y ajouter de contraintes de sélection (exclusion, implication).")
        + '\n' + tr("Toutefois, l'auditeur pourra modifier le volume de cette piste.") + "\n\n"
        + tr("Souhaitez-vous définir un volume minimum ?");
    KCheckBoxDlg dialog(tr("Piste toujours allumée"), text, tr("Se souvenir de ma réponse"),
                        tr("Ok"), tr("Annuler"), false, ZazuzoziZadiviDU::getInstance());
    auto* levelPanel = new KNotMuteLevelUI;
    levelPanel->setObjectName("notMuteLevelPanel");
    levelPanel->setVisibleAlwaysAsk(false);
    // Without its "ask" choice the panel starts on the minimum level.
    levelPanel->setMinLevel(level);
    dialog.setWidget(levelPanel);
    // Any result but 1, such as Cancel, returns NotMuteAsk and leaves level as given, so
    // trkChecked sets no minimum.
    if (KPrompt::exec(&dialog) != 1)
        return SonaricEnums::NotMuteAsk;
    const int mode = levelPanel->getNotMuteLevelMode();
    level = levelPanel->getMinLevelCB();
    // With the box checked the answer is saved, the level only in minimum-level mode; trkChecked
    // then reads the saved mode and asks again only if that mode is NotMuteAsk.
    if (dialog.isChecked()) {
        SonaricParams* params = ZazuzoziZadiviDU::getInstance()->getParams();
        params->setNotMuteLevelMode(mode);
        if (mode == SonaricEnums::NotMuteMinLevel)
            params->setNotMuteMinLevel(level);
    }
    return mode;
}

void EltPropUI::trkChecked(const QString& name, bool on)
{
    if (!document)
        return;
    // The document decides first; the params and levels are touched only when it accepts.
    if (!document->setEltNotMute(name, on)) {
        // Refused or aborted: the box shows what the document kept.
        trackPage->setCheckNotMute(document->isNotMute(name));
        return;
    }
    SonaricParams* params = ZazuzoziZadiviDU::getInstance()->getParams();
    int mode = params->getNotMuteLevelMode();
    int level = params->getNotMuteMinLevel();
    if (!on) {
        // The minimum goes back only when it is still the one this switch set.
        if (mode == SonaricEnums::NotMuteMinLevel && document->getMinEltLevel(name) == level)
            document->setEltMinLevel(name, SilentLevel);
        return;
    }
    // With no saved answer the user is asked now, and the dialog may change the level.
    if (mode == SonaricEnums::NotMuteAsk)
        mode = askNotMuteMode(level);
    // The minimum is only raised: with level -60, a minimum of -100 becomes -60 while one of -30
    // stays.
    if (mode == SonaricEnums::NotMuteMinLevel && document->getMinEltLevel(name) < level)
        document->setEltMinLevel(name, level);
}

void EltPropUI::filePathChanged_slot(const QString& name)
{
    // The conversion belongs to the main window's audio edits.
    if (ZazuzoziZadiviDU::getInstance()->convertStereoToMono(name))
        setElement({name});
}

void EltPropUI::stop()
{
    trackPage->stop();
}

// A tool window; the OK/Cancel box is added first and setCentralWidget puts the content above it.
DlgProperty::DlgProperty(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    layout = new QVBoxLayout(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("buttonBox");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setModal(true);
    setWindowIcon(AppServices::pictureIcon(":/Img/SonaricIcon"));
}

void DlgProperty::setCentralWidget(QWidget* widget)
{
    // Index 0 with stretch 1: the content goes above the buttons and takes the spare height.
    layout->insertWidget(0, widget, 1);
}

void DlgProperty::open(QWidget* widget, const QString& title, QWidget* parent)
{
    // Through the layout the widget becomes a child of this stack dialog and is deleted with it
    // when open returns; the dialog's result is discarded.
    DlgProperty dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setCentralWidget(widget);
    KPrompt::exec(&dialog);
}
