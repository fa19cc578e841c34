#include "ZazuzoziZadiviDU.h"

#include "EltPropUI.h"
#include "MixViewUI.h"
#include "ProjectPropUI.h"

#include "AppServices.h"
#include "DlgOpenSonaric.h"
#include "DlgProgBar.h"
#include "ExportThread.h"
#include "ExportUI.h"
#include "ExcluWidget.h"
#include "KCheckAudioDlg.h"
#include "KCheckMixTV.h"
#include "KColorBox.h"
#include "KCtrlFile.h"
#include "KObjProgress.h"
#include "KParamsDlg.h"
#include "KDDMenuTV.h"
#include "KDragMenuLV.h"
#include "KSuperUI.h"
#include "MiniPlayerUI.h"
#include "PreMixView.h"
#include "SncItemDeleg.h"
#include "KPrompt.h"
#include "KXml.h"
#include "TovraOLib.h"
#include "XmlObject.h"
#include "tvr_utils.h"
#include "KTheme.h"
#include "KTypes.h"
#include "SonaricParams.h"
#include "TVRAction.h"
#include "UpdateLauncher.h"
#include "WorkSpaceUI.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace {
const char* const ToolBarStyle =
    " QToolBar { border:0; background : url(:/Img/DWBar); spacing: 3px; } QToolButton { color: "
    "#A0A0A0; max-height : 19px; } QToolBar::handle { color: green; background: green; } "
    "QToolBar::tab:hover { background-color: yellow; color: yellow; background: yellow; } "
    "QAbstractButton:hover { background: green; } QToolButton:pressed { background-color: red; "
    "color: red; background: red; }";
const char* const TreeStyle =
    " QTreeView { show-decoration-selected: 0; } QTreeView::branch:has-siblings:!adjoins-item { "
    "border-image: url(:/Img/LigneTV) 0; } QTreeView::branch:has-siblings:adjoins-item { "
    "border-image: url(:/Img/NoeudTV) 0; } "
    "QTreeView::branch:!has-children:!has-siblings:adjoins-item "
    "{ border-image: url(:/Img/CoudeTV) 0; } QTreeView::branch:has-children:!has-siblings:closed, "
    "QTreeView::branch:closed:has-children:has-siblings { border-image: none; image: "
    "url(:/Img/CloseTV); } QTreeView::branch:open:has-children:!has-siblings, "
    "QTreeView::branch:open:has-children:has-siblings  { border-image: none; image: "
    "url(:/Img/OpenTV); }";
const char* const CaptionStyle =
    " QLabel { color : #FF9900; min-height : 45px; background : url(:/Img/LabelBar); }";
const char* const StructSplitterStyle =
    "QSplitter::handle { background : url(:/Img/Splitter); }QSplitter::handle:hover { background: "
    "url(:/Img/SplitterOverStruct);}";
const char* const PageSplitterStyle =
    "QSplitter::handle { background : url(:/Img/Splitter); }QSplitter::handle:hover { background: "
    "url(:/Img/SplitterOver);}";
const char* const MenuBarStyle =
    "QMenuBar { min-height:19px; background : url(:/Img/MenuBar); }QMenuBar::item{ background : "
    "url(:/Img/MenuBarBtn); }";

QSplitter* pageSplitter(const QList<QWidget*>& widgets, const QList<int>& sizes, const char* style,
                        QWidget* parent)
{
    // The style sheet goes on before the pages: set afterwards, it would polish each page's
    // whole widget tree a second time.
    auto* splitter = new QSplitter(Qt::Horizontal, parent);
    splitter->setStyleSheet(style);
    splitter->setHandleWidth(6);
    for (QWidget* widget : widgets)
        splitter->addWidget(widget);
    splitter->setSizes(sizes);
    return splitter;
}
} // namespace

ZazuzoziZadiviDU* ZazuzoziZadiviDU::instance = nullptr;

ZazuzoziZadiviDU* ZazuzoziZadiviDU::getInstance()
{
    if (!instance) {
        // Stored before initUI(), so that a panel asking for the window while it is being
        // built gets the window under construction.
        instance = new ZazuzoziZadiviDU;
        instance->initUI();
    }
    return instance;
}

void ZazuzoziZadiviDU::deleteInstance()
{
    delete instance;
    instance = nullptr;
}

QString ZazuzoziZadiviDU::DefaultProjetName()
{
    return tr("[Sans Titre]");
}

QString ZazuzoziZadiviDU::titleFor(const QString& path, bool isSaved, const QString& softName)
{
    // completeBaseName keeps "my.song" of "my.song.tvprj" whole.
    QString name = path.isEmpty() ? DefaultProjetName() : QFileInfo(path).completeBaseName();
    if (!isSaved)
        name += "*";
    return name + " - " + softName;
}

ZazuzoziZadiviDU::ZazuzoziZadiviDU() : QMainWindow(nullptr)
{
    setWindowIcon(AppServices::pictureIcon(":/Img/SonaricIcon"));
    QStyle* style = KTheme::createStyle();
    style->setParent(this);
    setStyle(style);
    setFont(QFont("Tahoma", 11, QFont::Normal));
}

ZazuzoziZadiviDU::~ZazuzoziZadiviDU()
{
    // Views are told before the document goes, as on every close.
    installDocument(nullptr);
    // The widgets go before the window's style, an older child that they use until the end
    // (focus changes while they are torn down).
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    delete controller;
    if (instance == this)
        instance = nullptr;
}

void ZazuzoziZadiviDU::initUI()
{
    windowFont = font();
    setStyleSheet("QMainWindow { background-color:#303030;}");
    // Without a window manager the maximised state does nothing: start at the screen's size.
    if (QScreen* shown = screen())
        resize(shown->availableSize());
    setWindowState(Qt::WindowMaximized);

    params = new SonaricParams(this);
    controller = new TVRAction(nullptr);
    connect(controller, &TVRAction::projectModified, this, &ZazuzoziZadiviDU::setUnsavedProject);
    addAction(controller->getAction(51));
    addAction(controller->getAction(52));
    // The constraints and mixing-rules tab commands are in no menu: their shortcuts (Shift+F2,
    // Shift+F3) work through the window, which has to own them for Qt to fire them.
    addAction(controller->getAction(25));
    addAction(controller->getAction(24));

    workspace = new WorkSpaceUI(this);
    connect(workspace, &WorkSpaceUI::dropOnRoot, this, &ZazuzoziZadiviDU::dropOnRootTV);
    setCentralWidget(workspace);

    // The rules page, the mixing-rules page and the export page are built when first needed:
    // until then a stand-in takes their place.
    auto* rulesPage = new QWidget(this);
    auto* page2 = new QWidget(this);
    auto* page3 = new QWidget(this);

    // The first page is built apart from the window and placed in its frame once: under the
    // window's style sheet each move of a widget (into its panel, its splitter, its frame)
    // would work out its style again for its whole tree.
    structureView = new KDDMenuTV(nullptr, nullptr);
    structureView->setObjectName("structureView");
    SItemSkinOptions skin;
    skin.text = tr("Ma musique");
    structureView->setSkinOptions(skin);
    structureView->setActionManager(controller);
    structureView->setFont(windowFont);
    connect(this, &ZazuzoziZadiviDU::newKOFile, structureView, &KDDMenuTV::setKFile);
    connect(structureView, &KDDMenuTV::dropOnRoot, this, &ZazuzoziZadiviDU::dropOnRootTV);
    // Expansion kept in step across the element trees; the trees' own slots do not echo.
    followTreeExpansion(structureView);

    libraryView = new KDragMenuLV(nullptr, nullptr);
    libraryView->setObjectName("libraryView");
    auto* rowDelegate = new SncItemDeleg(libraryView);
    rowDelegate->setLineColor(KTheme::color(KTheme::Line));
    libraryView->setItemDelegate(rowDelegate);
    libraryView->setItemBackground(true);
    structureView->setIconSize(QSize(16, 16));
    structureView->setColorSelection(true);
    connect(structureView, &KDDMenuTV::iconClicked, this, &ZazuzoziZadiviDU::colorSelection_slot);
    connect(structureView, &KDDMenuTV::clearLV, libraryView, &KDragMenuLV::clearSel);
    libraryView->setActionManager(controller);
    libraryView->setFont(windowFont);
    connect(this, &ZazuzoziZadiviDU::newKOFile, libraryView, &KDragMenuLV::setKFile);

    QToolBar* libraryBar = createPanelToolBar({12, 14, 13}, QSize(16, 18));
    createMenus();
    libraryPanel = createPanel(libraryBar, libraryView, tr("Bibliothèque des pistes"));
    QToolBar* structureBar = createPanelToolBar({16, 19, 18}, QSize(20, 18));
    QWidget* structurePanel = createPanel(structureBar, structureView, tr("Structure"));

    auto* page4 = new QWidget(this);
    // The first page's splitter sits in its frame before the panels enter it, each with its
    // own style sheets already on: the panels' styles are then worked out once, in place.
    QSplitter* page0 = pageSplitter({}, {}, StructSplitterStyle, nullptr);
    for (QWidget* page : {static_cast<QWidget*>(page0), rulesPage, static_cast<QWidget*>(page2),
                          static_cast<QWidget*>(page3), page4})
        workspace->addCentralWidget(page);
    structureView->setStyleSheet(TreeStyle);
    for (QToolBar* bar : {libraryBar, structureBar})
        bar->setStyleSheet(ToolBarStyle);
    for (QWidget* panel : {libraryPanel, structurePanel}) {
        panel->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly)
            ->setStyleSheet(CaptionStyle);
        page0->addWidget(panel);
    }
    page0->setSizes({130, 500});
    resetUI();
    setWindowTitle(params->getSoftName());
}

void ZazuzoziZadiviDU::followTreeExpansion(KDragDropTreeView* elementTree)
{
    connect(elementTree, qOverload<QString>(&KDragDropTreeView::collapsed), this,
            &ZazuzoziZadiviDU::collapse_slot);
    connect(elementTree, qOverload<QString>(&KDragDropTreeView::expanded), this,
            &ZazuzoziZadiviDU::expand_slot);
    connect(this, &ZazuzoziZadiviDU::collapsed, elementTree,
            qOverload<const QString&>(&KDragDropTreeView::collapse));
    connect(this, &ZazuzoziZadiviDU::expanded, elementTree,
            qOverload<const QString&>(&KDragDropTreeView::expand));
}

void ZazuzoziZadiviDU::ensurePage(int index)
{
    if (index == RulesTab && !excluWidget)
        buildRulesPage();
    else if (index == RuleMixingTab && !preMixView)
        buildRuleMixingPage();
    else if (index == MixEditorTab && !mixView)
        buildMixEditorPage();
    else if (index == ExportTab && !exportPage)
        buildExportPage();
}

void ZazuzoziZadiviDU::buildRulesPage()
{
    excluWidget = new ExcluWidget(this);
    connect(this, &ZazuzoziZadiviDU::newKOFile, excluWidget, &ExcluWidget::setKFile);
    if (document)
        excluWidget->setKFile(document);
    workspace->replacePage(RulesTab, excluWidget);
}

void ZazuzoziZadiviDU::buildRuleMixingPage()
{
    preMixView = new PreMixView(nullptr, this);
    preMixView->setCreateRuleAction(controller->getAction(7));
    connect(this, &ZazuzoziZadiviDU::newKOFile, preMixView, &PreMixView::setKFile);
    KDragDropTreeView* preMixTree = preMixView->getKDragDropTV();
    preMixTree->setAcceptDrops(false);
    preMixTree->setHeaderHidden(true);
    followTreeExpansion(preMixTree);
    if (!language.isEmpty())
        preMixView->setPixmapPath(language);
    QSplitter* page2 = pageSplitter({preMixView}, {120, 500}, PageSplitterStyle, this);
    if (document) {
        preMixView->setKFile(document);
        // The tree opens its branches as the structure tree shows them.
        preMixTree->followExpansion(structureView->names());
    }
    workspace->replacePage(RuleMixingTab, page2);
}

void ZazuzoziZadiviDU::buildMixEditorPage()
{
    mixView = new MixViewUI(nullptr, nullptr, this);
    mixView->setObjectName("mixEditor");
    mixView->setCreateTovixAction(controller->getAction(15));
    // Any change to the open mix is a change of the project.
    connect(mixView, &MixViewUI::mixEdited, this, &ZazuzoziZadiviDU::setUnsavedProject);
    connect(mixView, &MixViewUI::mixesChanged, this, &ZazuzoziZadiviDU::setUnsavedProject);
    connect(mixView, &MixViewUI::exportRequested, this, [this](const QString& mix) {
        setCurrentTab(ExportTab);
        // The page that renders mixes, with the mix just edited chosen.
        exportPage->setCurrentIndex(1);
        exportPage->setSelectedMix(mix);
    });
    connect(this, &ZazuzoziZadiviDU::newKOFile, mixView, &MixViewUI::setKFile);
    connect(params, &SonaricParams::useCnsttSelectionChanged, mixView,
            &MixViewUI::setConstraintsUse);
    connect(params, &SonaricParams::useCnsttLevelChanged, mixView, &MixViewUI::setMixRules);
    mixView->setConstraintsUse(params->getUseCnsttSelection());
    mixView->setMixRules(params->getUseCnsttLevel());
    KCheckableTreeView* mixTree = mixView->getKCheckableTV();
    mixTree->setHeaderHidden(true);
    mixTree->setFont(windowFont);
    SItemSkinOptions skin;
    skin.text = tr("Ma musique");
    mixTree->setSkinOptions(skin);
    connect(mixTree, qOverload<QString>(&KCheckableTreeView::collapsed), this,
            &ZazuzoziZadiviDU::collapse_slot);
    connect(mixTree, qOverload<QString>(&KCheckableTreeView::expanded), this,
            &ZazuzoziZadiviDU::expand_slot);
    connect(this, &ZazuzoziZadiviDU::collapsed, mixTree,
            qOverload<const QString&>(&KCheckableTreeView::collapse));
    connect(this, &ZazuzoziZadiviDU::expanded, mixTree,
            qOverload<const QString&>(&KCheckableTreeView::expand));
    if (!language.isEmpty())
        mixView->setPixmapPath(language);
    QSplitter* page3 = pageSplitter({mixView}, {100, 700}, PageSplitterStyle, this);
    if (document) {
        mixView->setKFile(document);
        mixTree->followExpansion(structureView->names());
    }
    // The editor starts at its first step once a project has been opened or made.
    if (mixEditorStarted)
        mixView->initUI();
    workspace->replacePage(MixEditorTab, page3);
}

MixViewUI* ZazuzoziZadiviDU::getMixView() const
{
    const_cast<ZazuzoziZadiviDU*>(this)->ensurePage(MixEditorTab);
    return mixView;
}

PreMixView* ZazuzoziZadiviDU::getPreMixView() const
{
    const_cast<ZazuzoziZadiviDU*>(this)->ensurePage(RuleMixingTab);
    return preMixView;
}

void ZazuzoziZadiviDU::buildExportPage()
{
    auto* page4 = new QWidget(this);
    auto* exportGrid = new QGridLayout(page4);
    exportPage = new ExportUI(page4);
    exportPage->setObjectName("exportPage");
    connect(exportPage, &ExportUI::exported, this, &ZazuzoziZadiviDU::export_slot);
    exportGrid->addWidget(exportPage, 0, 0);
    exportGrid->setColumnStretch(0, 0);
    exportGrid->setColumnStretch(1, 10);
    exportGrid->setRowStretch(0, 0);
    exportGrid->setRowStretch(1, 10);
    // The song metadata panel lives as long as the window; the export page shows it.
    projectProp = new ProjectPropUI(this);
    exportGrid->addWidget(projectProp, 1, 0);
    projectProp->init();
    if (metadataShown && document)
        projectProp->setMediaSong(document);
    workspace->replacePage(ExportTab, page4);
}

ProjectPropUI* ZazuzoziZadiviDU::getProjectProp() const
{
    const_cast<ZazuzoziZadiviDU*>(this)->ensurePage(ExportTab);
    return projectProp;
}

ExportUI* ZazuzoziZadiviDU::getExportPage() const
{
    const_cast<ZazuzoziZadiviDU*>(this)->ensurePage(ExportTab);
    return exportPage;
}

QToolBar* ZazuzoziZadiviDU::createPanelToolBar(const QList<int>& ids, const QSize& iconSize)
{
    auto* bar = new QToolBar;
    for (int id : ids)
        bar->addAction(controller->getAction(id));
    bar->setIconSize(iconSize);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return bar;
}

QWidget* ZazuzoziZadiviDU::createPanel(QToolBar* toolBar, QWidget* view, const QString& caption)
{
    auto* panel = new QWidget;
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto* label = new QLabel(caption, panel);
    label->setFont(QFont("Tahoma", 14, QFont::Normal));
    label->setAlignment(Qt::AlignCenter);
    box->addWidget(toolBar);
    box->addWidget(view);
    box->addWidget(label);
    return panel;
}

void ZazuzoziZadiviDU::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setFont(windowFont);
    bar->setStyleSheet(MenuBarStyle);
    // -1 stands for a separator.
    const auto fill = [this](QMenu* menu, const QList<int>& ids) {
        for (int id : ids) {
            if (id < 0)
                menu->addSeparator();
            else
                menu->addAction(controller->getAction(id));
        }
    };
    fill(bar->addMenu(tr("Fichier")), {0, 1, -1, 4, -1, 2, 3, -1, 5});
    projectMenu = bar->addMenu(tr("Projet"));
    fill(projectMenu, {12, -1, 16, -1, 15, 53, 54, 55, -1, 20});
    viewMenu = bar->addMenu(tr("Affichage"));
    fill(viewMenu, {23, 26, 27});
    fill(bar->addMenu(tr("Outils")), {36, 37, 38});
    fill(bar->addMenu(tr("?")), {35, -1, 10, 9, -1, 33, 34, 11});
}

void ZazuzoziZadiviDU::addCreateRuleMenu()
{
    projectMenu->addAction(controller->getAction(7));
    projectMenu->addSeparator();
}

void ZazuzoziZadiviDU::addConstraintsProjectMenu()
{
    projectMenu->addAction(controller->getAction(22));
    projectMenu->addAction(controller->getAction(21));
    projectMenu->addSeparator();
}

void ZazuzoziZadiviDU::addConstraintsViewMenu()
{
    viewMenu->addAction(controller->getAction(25));
}

void ZazuzoziZadiviDU::changeLanguage(const QString& code)
{
    language = code;
    if (preMixView)
        preMixView->setPixmapPath(code);
    if (mixView)
        mixView->setPixmapPath(code);
}

QString ZazuzoziZadiviDU::getCurPrjName() const
{
    return document ? document->getTitle() : QString();
}

bool ZazuzoziZadiviDU::hasTrack() const
{
    return document && !document->getTrackNames().isEmpty();
}

bool ZazuzoziZadiviDU::hasTrackInStructure() const
{
    if (!document)
        return false;
    // Imported tracks wait in the import group until they are placed in the structure.
    const QStringList waiting = document->getSubElt(KObjFile::ImportAudioGrpName);
    const QStringList tracks = document->getTrackNames();
    return std::any_of(tracks.begin(), tracks.end(),
                       [&waiting](const QString& name) { return !waiting.contains(name); });
}

void ZazuzoziZadiviDU::setCurrentTab(int index)
{
    workspace->setCurrentTab(index);
}

int ZazuzoziZadiviDU::currentTab() const
{
    return workspace->currentTab();
}

void ZazuzoziZadiviDU::stopPlayers()
{
    if (preMixView)
        preMixView->getMiniPlayer()->stop();
    if (mixView)
        mixView->getMiniPlayer()->stop();
}

KAudioFilePlayer* ZazuzoziZadiviDU::getKAFPlayer() const
{
    return getMixView()->getMiniPlayer()->getKAFPlayer();
}

bool ZazuzoziZadiviDU::grpNameIsValid(const QString& name) const
{
    return !name.trimmed().isEmpty() && document && !document->isElement(name);
}

bool ZazuzoziZadiviDU::isValidMixName(const QString& name) const
{
    return !name.trimmed().isEmpty() && document && !document->getMixNames().contains(name);
}

bool ZazuzoziZadiviDU::createMixRule()
{
    getPreMixView()->createRule();
    return true;
}

bool ZazuzoziZadiviDU::createTovix()
{
    return getMixView()->createMix();
}

void ZazuzoziZadiviDU::runMixCommand(MixCommand command)
{
    if (!document)
        return;
    setCurrentTab(MixEditorTab);
    MixViewUI* editor = getMixView();
    switch (command) {
    case ModifyMix:
        editor->modifyItem();
        break;
    case StoreMix:
        editor->save_slot();
        break;
    case DeleteMix:
        editor->removeItem();
        break;
    }
}

void ZazuzoziZadiviDU::setSavedProject(bool isSaved)
{
    saved = isSaved;
    refreshWindowTitle(saved);
}

void ZazuzoziZadiviDU::setUnsavedProject()
{
    setSavedProject(false);
}

void ZazuzoziZadiviDU::refreshWindowTitle(bool isSaved)
{
    setWindowTitle(titleFor(projectPath, isSaved, params->getSoftName()));
}

void ZazuzoziZadiviDU::setProjectCommandsEnabled(bool enabled)
{
    centralWidget()->setEnabled(enabled);
    for (int id : {2, 20, 3, 4})
        controller->getAction(id)->setEnabled(enabled);
    viewMenu->setEnabled(enabled);
    projectMenu->setEnabled(enabled);
}

void ZazuzoziZadiviDU::resetUI()
{
    libraryView->reset();
    workspace->setCurrentTab(0);
    metadataShown = false;
    if (projectProp)
        projectProp->init();
    setProjectCommandsEnabled(false);
    setWindowTitle(params->getSoftName());
}

void ZazuzoziZadiviDU::initUIForOpenedProject()
{
    DlgOpenSonaric::closeWindow();
    setProjectCommandsEnabled(true);
    mixEditorStarted = true;
    if (mixView)
        mixView->initUI();
}

void ZazuzoziZadiviDU::updateUI()
{
    libraryView->modelLayoutChanged();
    // The trees opened every branch when they were handed the new project: opening them again
    // would lay out every row once more.
    if (preMixView)
        preMixView->setKFile(document);
    const QStringList mixes = document->getMixNames();
    if (!mixes.isEmpty())
        if (mixView)
            mixView->currentMixChanged(mixes.first());
    initUIForOpenedProject();
    metadataShown = true;
    if (projectProp)
        projectProp->setMediaSong(document);
}

void ZazuzoziZadiviDU::changeViewIntermed(int index)
{
    changeViewMenu(index);
}

void ZazuzoziZadiviDU::changeViewMenu(int index)
{
    // A tab change alone leaves the saved state as it is: only edits mark the project modified.
    ensurePage(index);
    stopPlayers();
    // Leaving the mix editor stores the open mix's unsaved changes while the elements still
    // hold them.
    if (index != 3)
        if (mixView)
            mixView->currentMixChanged(QString());
    // A rule half-edited on the mixing-rules page is kept or given up now (the console asks),
    // and every element goes back to its stored play status, so that the levels and statuses
    // of an edit left behind never stay in the project.
    if (preMixView)
        preMixView->getSuperUI()->checkSaveForModidf();
    if (document) {
        // Putting the stored statuses back is no edit of the mix shown.
        const QSignalBlocker quiet(mixView);
        document->resetEltsStatus();
    }
    // That reset is no change of the mix the mix editor shows.
    if (mixView)
        mixView->setSaveCheck(false);
    // Only the console of the page shown follows the document's edits: the mixing-rules console
    // needs them to add the strips dropped on an open rule and to show moved levels. The rules
    // page keeps the connections as they are.
    if (index == 0 || index == 2 || index == 3 || index == ExportTab) {
        if (mixView)
            mixView->getSuperUI()->activeExternConnections(index == 3);
        if (preMixView)
            preMixView->getSuperUI()->activeExternConnections(index == 2);
    }
    // Entering the mix editor reopens the mix it shows.
    if (index == 3)
        mixView->openMix();
    workspace->viewWidget(index);
    if (index == ExportTab && document) {
        exportPage->setCurrentIndex(0);
        exportPage->setAvailableRates(document->getTracksRates());
        exportPage->setAvailableMix(document->getMixNames());
    }
}

void ZazuzoziZadiviDU::setListViewVisible(bool)
{
}

void ZazuzoziZadiviDU::setElementPropVisible(bool)
{
}

void ZazuzoziZadiviDU::beforeClosing()
{
}

void ZazuzoziZadiviDU::listView_visibilityChanged(bool visible)
{
    controller->getAction(6)->setChecked(visible);
}

void ZazuzoziZadiviDU::eltProp_visibilityChanged(bool visible)
{
    controller->getAction(8)->setChecked(visible);
}

void ZazuzoziZadiviDU::collapse_slot(const QString& name)
{
    emit collapsed(name);
}

void ZazuzoziZadiviDU::expand_slot(const QString& name)
{
    emit expanded(name);
}

void ZazuzoziZadiviDU::storePendingMix()
{
    // As a tab change does: the mix editor asks whether to store its open mix's changes.
    if (document && mixView)
        mixView->currentMixChanged(QString());
}

void ZazuzoziZadiviDU::closeEvent(QCloseEvent* event)
{
    storePendingMix();
    if (document && !saved) {
        const auto answer = KPrompt::question(
            this, tr("Quitter"), tr("Voulez-vous sauvegarder votre projet avant de quitter ?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !saveProject(true))) {
            event->ignore();
            return;
        }
    }
    event->accept();
    closing = true;
    DlgOpenSonaric::closeWindow();
}

void ZazuzoziZadiviDU::setPropWidget(int mode)
{
    if (mode != 0)
        return;
    // The library's selection, else the element current in the structure tree.
    QStringList names = selectedLibraryTracks();
    const QString current = currentTreeElement();
    clearLibrarySelection();
    structureView->clearSelection();
    if (names.isEmpty() && !current.isEmpty())
        names << current;
    auto* panel = new EltPropUI(document, this);
    panel->setElement(names);
    DlgProperty dialog(this);
    dialog.setWindowTitle(tr("Propriétés de la piste"));
    dialog.setCentralWidget(panel);
    KPrompt::exec(&dialog);
    panel->stop();
    dialog.close();
    delete panel;
}

namespace {
// The file chooser's filter for project files, with its description.
QString projectFilter()
{
    return ZazuzoziZadiviDU::tr("Projets Tovra Sonaric") + " (*.tvprj *.kpr)";
}
const QString IgnoreAudio = "::ignore_audio::";

// Every "FILE" node of the tree with the node that holds it, in document order.
void collectFileNodes(XmlObjectStruct* node,
                      QList<QPair<XmlObjectStruct*, XmlObjectStruct*>>& found)
{
    if (!node)
        return;
    for (int i = 0; i < node->count; ++i) {
        XmlObjectStruct* child = node->children[i];
        if (child && child->name && std::strcmp(child->name, "FILE") == 0)
            found << qMakePair(node, child);
        collectFileNodes(child, found);
    }
}

// Drops the stored stream format of a track whose file was replaced: the track then takes the
// format of its new file.
void forgetStoredFormat(XmlObjectStruct* track)
{
    for (int i = 0; i < track->count; ++i) {
        XmlObjectStruct* child = track->children[i];
        if (child && child->name && std::strcmp(child->name, "SFORMAT") == 0) {
            DeleteRecXmlObject(child);
            std::copy(track->children + i + 1, track->children + track->count, track->children + i);
            --track->count;
            --i;
        }
    }
}
} // namespace

bool ZazuzoziZadiviDU::askToSave(const QString& title)
{
    // A mix stored now is a change of the project, asked about with the rest.
    storePendingMix();
    if (saved)
        return true;
    const auto answer = KPrompt::warning(
        this, title, tr("Voulez-vous enregistrer votre projet Tovra ?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel)
        return false;
    return answer != QMessageBox::Yes || saveProject(true);
}

void ZazuzoziZadiviDU::installDocument(KCtrlFile* replacement)
{
    // The views move straight to the replacement, so each rebuilds its rows once; the old
    // document goes only once none of them follows it.
    KCtrlFile* old = std::exchange(document, replacement);
    if (old || replacement)
        emit newKOFile(replacement);
    delete old;
}

void ZazuzoziZadiviDU::createFileObj()
{
    installDocument(new KCtrlFile(this));
}

bool ZazuzoziZadiviDU::newProject(bool ask)
{
    workspace->show();
    if (ask && document && !askToSave(tr("Nouveau projet")))
        return false;
    closeProject(false);
    initUIForOpenedProject();
    createFileObj();
    projectPath.clear();
    setSavedProject(true);
    return true;
}

bool ZazuzoziZadiviDU::openProject(bool ask)
{
    workspace->show();
    if (ask && document && !askToSave(tr("Ouvrir un projet")))
        return false;
    return openProject(-1);
}

bool ZazuzoziZadiviDU::openProject(int recent)
{
    QString path = recent >= 0 ? params->getRecentPathPrj(recent) : QString();
    if (path.isEmpty())
        path = KPrompt::getOpenFileName(this, tr("Ouvrir un projet"), params->getLastPrjDirectory(),
                                        projectFilter());
    if (path.isEmpty()) {
        // The open project, if any, stays: it is closed only once another file was chosen.
        if (!document) {
            workspace->hide();
            openStartDialog();
        }
        return false;
    }
    params->setLastPrjDirectory(QFileInfo(path).absolutePath());
    if (!openTovraProject(path)) {
        if (!openAbandoned)
            KPrompt::critical(this, tr("Ouvrir un projet"),
                              tr("Erreur : impossible d'ouvrir le projet !"));
        // Without a project the start dialog offers the other ways in, as after a cancelled
        // chooser; the window is never left empty.
        if (!document) {
            workspace->hide();
            openStartDialog();
        }
        return false;
    }
    params->setRecentPrj(QFileInfo(path).completeBaseName(), QFileInfo(path).absoluteFilePath());
    return true;
}

namespace {
// Levels of groups in the deepest chain: the deepest level of the element tree counts only when
// a group lies there (tracks hang one level below their innermost group).
int groupDepth(const KCtrlFile& project)
{
    const int levels = project.getTreeDepth();
    if (levels == 0)
        return 0;
    return project.hasGroupInNthDepth(levels - 1) ? levels : levels - 1;
}
} // namespace

bool ZazuzoziZadiviDU::openTovraProject(const QString& path)
{
    refusal.clear();
    openAbandoned = false;
    // Taken before the read: a change made while reading is a change since.
    const QString stamp = TovraOLib::fileStamp(path);
    KXml description(TovraOLib::readStreamFromFile(path));
    if (description.isNull() || !checkAudioPath(&description, QFileInfo(path).absolutePath()))
        return false;
    const QString header = description.getHeader();
    if (header != "SONARIC_PRO_PROJECT" && header != "SONARIC_PROJECT")
        return false;

    // Loaded aside, so that a refused file leaves the open project as it was.
    auto* loaded = new KCtrlFile(this);
    bool done = false;
    for (const QString engineHeader : {"TOVRA-2.0", "TOVRA"}) {
        std::unique_ptr<KXml> node(description.getOXmlField({header, engineHeader}, QString()));
        if (node && !node->isNull() && loaded->loadFromXmlObj(node.get())) {
            done = true;
            break;
        }
    }
    if (!done) {
        delete loaded;
        refuseProject(tr("Impossible d'ouvrir le projet !"));
        return false;
    }
    // Qt's tree views lay out nested rows recursively: a project whose groups nest deeper than
    // they can show is refused before any view sees it.
    const int depth = groupDepth(*loaded);
    if (depth > MaxShownDepth) {
        delete loaded;
        refuseProject(
            tr("Ce projet imbrique ses groupes sur %1 niveaux ; l'éditeur en montre au plus %2.")
                .arg(depth)
                .arg(MaxShownDepth));
        return false;
    }
    stopPlayers();
    installDocument(loaded);
    projectPath.clear();
    resetUI();
    workspace->show();
    updateUI();
    projectPath = path;
    stampedPath = path;
    projectStamp = stamp;
    // A relocated or dropped audio file is a change the file on disk does not hold yet.
    setSavedProject(!audioPathsChanged);
    return true;
}

void ZazuzoziZadiviDU::refuseProject(const QString& why)
{
    refusal = why;
    KPrompt::critical(this, tr("Erreur"), why);
}

bool ZazuzoziZadiviDU::checkAudioPath(KXml* description, const QString& projectDir)
{
    audioPathsChanged = false;
    QList<QPair<XmlObjectStruct*, XmlObjectStruct*>> files;
    collectFileNodes(description->getXmlObj(), files);
    KCheckAudioDlg dialog(this);
    dialog.setModal(true);
    // A project's audio usually lies near it: the search starts there, then goes on where the
    // last missing file was found.
    dialog.setAudioDir(projectDir.isEmpty() ? params->getLastImportDirectory() : projectDir);
    dialog.setFilter(params->getAudioFileFilter(), params->getAudioStreamFilter());
    for (const auto& [track, node] : files) {
        const QString file = AppServices::KStringToQString(node->text);
        // A track already without audio is not asked about again; an empty path is missing.
        if (file == IgnoreAudio || (!file.isEmpty() && QFileInfo::exists(file)))
            continue;
        dialog.setTrack(QString(), file);
        KPrompt::exec(&dialog);
        // Neither answered (Escape, the close button, a termination signal): the opening is
        // abandoned and nothing is changed.
        if (!dialog.getClick() && !dialog.isDropped()) {
            openAbandoned = true;
            return false;
        }
        const QString replacement = dialog.getClick() ? dialog.getAudioFile() : IgnoreAudio;
        // Replaced by node, not by text: two tracks naming the same missing file are asked
        // about one by one, and a node with an empty text is never confused with another.
        char* old = node->text;
        node->text = AppServices::QStringToKString(replacement);
        AppServices::freeKString(old);
        audioPathsChanged = true;
        if (dialog.getClick()) {
            forgetStoredFormat(track);
            params->setLastImportDirectory(QFileInfo(replacement).absolutePath());
            dialog.setAudioDir(params->getLastImportDirectory());
        }
    }
    return true;
}

bool ZazuzoziZadiviDU::saveProject(bool samePath)
{
    if (!document)
        return false;
    // The project takes the new path only once it is written there: a refused save leaves its
    // name, title and file as they were.
    QString target = projectPath;
    if (!samePath || target.isEmpty()) {
        const QString answer = KPrompt::getSaveFileName(
            this, tr("Sauvegarder un projet"), params->getLastPrjDirectory(), projectFilter());
        if (answer.isEmpty())
            return false;
        target = AppServices::addExtIfNec(answer, ".tvprj");
        params->setLastPrjDirectory(QFileInfo(answer).absolutePath());
    }
    if (!mayOverwrite(target))
        return false;
    QString cause;
    if (!saveTovraProject(target, &cause)) {
        const auto answer = KPrompt::critical(
            this, tr("Sauvegarder un projet"),
            tr("Erreur : impossible de sauvegarder le projet dans \"%1\" (%2).\n\n"
               "Voulez-vous l'enregistrer sous un autre nom ?")
                .arg(QDir::toNativeSeparators(target), cause),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        return answer == QMessageBox::Yes && saveProject(false);
    }
    projectPath = target;
    const QString title = document->getTitle();
    params->setRecentPrj(title.isEmpty() ? QFileInfo(projectPath).completeBaseName() : title,
                         projectPath);
    refreshWindowTitle(true);
    return true;
}

namespace {
// Every metadata entry of the song, to tell whether storing the Export page changed any.
QStringList songMetadata(const KCtrlFile& document)
{
    return QStringList{document.getTitle(), document.getAuthor(),
                       document.getAlbum(), document.getCopyright(),
                       document.getStyle(), QString::number(document.getYear())}
           + document.getOtherMediaInfos();
}
} // namespace

bool ZazuzoziZadiviDU::saveTovraProject(const QString& path, QString* cause)
{
    if (!document)
        return false;
    const QStringList metadataBefore = songMetadata(*document);
    const bool metadataStored = getProjectProp()->saveMediaSong(document);
    if (!metadataStored && cause)
        *cause = tr("les propriétés du projet n'ont pas pu être enregistrées");
    // The container writer replaces the file only once the new one is complete.
    const bool written = metadataStored
                         && document->saveProjectFile("SONARIC_PROJECT", path, cause);
    if (written) {
        stampedPath = path;
        projectStamp = TovraOLib::fileStamp(path);
        setSavedProject(true);
    } else if (!metadataStored || songMetadata(*document) != metadataBefore) {
        // The song's entries, taken into the project or refused by it, are work the file does
        // not hold. Otherwise the file is as it was, and so is the saved state.
        setUnsavedProject();
    }
    return written;
}

// Another editor (or program) may have written the project file since this one read or wrote
// it: replacing it then loses that work unless the author chooses to.
bool ZazuzoziZadiviDU::mayOverwrite(const QString& path)
{
    if (path != stampedPath || projectStamp.isEmpty())
        return true;
    const QString now = TovraOLib::fileStamp(path);
    if (now.isEmpty() || now == projectStamp)
        return true;
    return KPrompt::warning(this, tr("Sauvegarder un projet"),
                            tr("Le fichier \"%1\" a été modifié sur le disque depuis que ce projet "
                               "a été ouvert ou enregistré, peut-être par un autre éditeur.\n\n"
                               "Voulez-vous le remplacer par ce projet ?")
                                .arg(QDir::toNativeSeparators(path)),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

bool ZazuzoziZadiviDU::closeProject(bool ask)
{
    if (ask && document && !askToSave(tr("Fermer un projet")))
        return false;
    stopPlayers();
    installDocument(nullptr);
    projectPath.clear();
    resetUI();
    if (ask) {
        workspace->hide();
        openStartDialog();
    }
    return true;
}

void ZazuzoziZadiviDU::openSettingsDialog(int page)
{
    KParamsDlg::open(page, params, this);
}

bool ZazuzoziZadiviDU::checkForUpdate(bool fromMenu)
{
    if (!fromMenu)
        return updatefct(this);
    UpdateLauncher::menuCheck(this);
    return false;
}

void ZazuzoziZadiviDU::openStartDialog()
{
    DlgOpenSonaric::open(this);
}

bool ZazuzoziZadiviDU::isProjectAudioFile(const QString& path) const
{
    const QString target = QFileInfo(path).canonicalFilePath();
    if (!document || target.isEmpty())
        return false;
    const QStringList tracks = document->getTrackNames();
    return std::any_of(tracks.begin(), tracks.end(), [&](const QString& name) {
        return QFileInfo(document->getTrackPath(name)).canonicalFilePath() == target;
    });
}

void ZazuzoziZadiviDU::export_slot()
{
    if (!document)
        return;
    ensurePage(ExportTab);
    const QString path = exportPage->getPath();
    // Writing over a file the export reads would ruin both.
    if (isProjectAudioFile(path)) {
        KPrompt::critical(this, tr("Export"),
                          tr("Le fichier de destination est une piste du projet : choisissez un "
                             "autre fichier !"));
        return;
    }
    KObjProgress progress;
    KStreamFormat* format = KStreamFormat_new();
    format->code = exportPage->getFormat();
    format->channels = 0;
    format->rate = exportPage->getRate();
    format->bits = KAudioFmt_getNumberBits(format->code);
    if ((format->code & KAUDIOFMT_MAJOR_MASK) == KAUDIOFMT_MPEG) {
        tvr_free(format->extra);
        format->extra = static_cast<KStreamExtra*>(tvr_malloc(sizeof(KStreamExtra)));
        if (format->extra) {
            *format->extra = KStreamExtra{};
            format->extra->values[2] = format->code & KAUDIOFMT_SUB_MASK;
        }
    }
    const QString image = ":/Pub/PubExport" + params->getLanguage();
    if (exportPage->exportTovra()) {
        // The container carries the song's metadata as the Export page shows it, saved or not:
        // it is stored here, on the GUI thread, before the worker reads the document. An entry
        // the document refuses ends the export.
        const QStringList metadataBefore = songMetadata(*document);
        const bool metadataStored = projectProp->saveMediaSong(document);
        // What the page stored is now the project's: the author is asked to save it like any
        // other edit.
        if (songMetadata(*document) != metadataBefore)
            setUnsavedProject();
        if (!metadataStored) {
            KStreamFormat_delete(&format);
            KPrompt::critical(this, tr("Export en Tovra"),
                              tr("L'export en Tovra a échoué !") + "\n"
                                  + tr("Les propriétés du morceau n'ont pas pu être enregistrées : "
                                       "chaque propriété a besoin d'un nom et d'une valeur."));
            return;
        }
        KObjFile::EDefMix policy = KObjFile::DefMixNone;
        if (exportPage->getExportMode() != ExportUI::ModeMixes)
            policy = exportPage->getRandomMix() ? KObjFile::DefMixPlain : KObjFile::DefMixAllTracks;
        ExportThread thread(path, format, &progress, policy, document, this);
        DlgProgBar::open(false, &thread, tr("Export en Tovra"),
                         tr("Export en Tovra terminé avec succès."),
                         tr("L'export en Tovra a échoué !"), this, image);
    } else {
        const QString mix = exportPage->getSelectedMix();
        ExportTovixThread thread(mix, path, format, &progress, document, this);
        DlgProgBar::open(false, &thread, tr("Export d'un Tovix"),
                         tr("Export de l'Tovix \"") + mix + tr("\" terminé avec succès."),
                         tr("L'export de l'Tovix \"") + mix + tr("\" a échoué !"), this, image);
    }
    // Releases the extra record with the format.
    KStreamFormat_delete(&format);
}

void ZazuzoziZadiviDU::colorSelection_slot(const QString& name, const QPoint& position)
{
    if (!document || !document->contains(name))
        return;
    const QColor chosen = KColorBoxDlg::open(elementPalette(), QSize(300, 30), position, 0.09,
                                             structureView, document->getEltColor(name));
    // A dismissed box answers an invalid colour and changes nothing.
    if (!chosen.isValid())
        return;
    setUnsavedProject();
    setElementColour(name, chosen);
    // The trees read the colours when they paint.
    structureView->viewport()->update();
    if (preMixView)
        preMixView->getKDragDropTV()->viewport()->update();
}
