/*
 * A dialog for creating or modifying a group, with its widgets built in code by
 * Ui_Dialog::setupUi. DlgNewGroupUI fills three string-list views: available tracks, available
 * groups (rebuilt for each chosen location) and the new group's members, which are filled by arrow
 * buttons or by drag and drop. Every membership change goes through membersChanged, which keeps
 * the count spin boxes' maximum equal to the member count. Ok gathers the widgets into a Choice
 * and hands the document one lambda of steps, plus the names it touches, through checkedEdits. In
 * modify mode the dialog is filled by setName, setParent, setEltInGrp and setMinMaxPlay after
 * construction.
 */
#include "DlgNewGroupUI.h"

#include "AppServices.h"
#include "KCtrlFile.h"
#include "KNameFit.h"
#include "KPrompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QListView* memberListView(QWidget* parent, const char* name)
{
    // Extended selection lets the arrow buttons move several rows at once; edit triggers are off
    // so names cannot be changed in place.
    auto* list = new QListView(parent);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

QPushButton* button(QWidget* parent, const char* name, bool enabled)
{
    auto* made = new QPushButton(parent);
    made->setObjectName(name);
    made->setEnabled(enabled);
    return made;
}

QSpinBox* countBox(QWidget* parent, const char* name)
{
    // The maximum stays 0 and the box stays disabled until members exist; membersChanged raises
    // the maximum to the member count.
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setMaximum(0);
    box->setEnabled(false);
    return box;
}
} // namespace

// Builds the name and location on top. Available lists go in column 0, arrow buttons in column 1
// spanning rows 1 to 3, and the members list in column 2 over the same rows. The counts come below
// and Ok and Cancel last. Every text is set later by the constructor.
void Ui_Dialog::setupUi(QDialog* dialog)
{
    dialog->setObjectName("Dialog");
    dialog->resize(451, 531);
    dialog->setMinimumSize(450, 450);
    // Widgets created after this take the dialog's 9-point font.
    QFont small = dialog->font();
    small.setPointSize(9);
    dialog->setFont(small);

    nameLabel = new QLabel(dialog);
    nameLineEdit = new QLineEdit(dialog);
    nameLineEdit->setObjectName("nameLineEdit");
    locationLabel = new QLabel(dialog);
    comboBox = new QComboBox(dialog);
    comboBox->setObjectName("comboBox");
    auto* top = new QGridLayout;
    top->addWidget(nameLabel, 0, 0);
    top->addWidget(nameLineEdit, 0, 1);
    top->addWidget(locationLabel, 1, 0);
    top->addWidget(comboBox, 1, 1);

    compositionBox = new QGroupBox(dialog);
    trackLabel = new QLabel(compositionBox);
    trackList = memberListView(compositionBox, "trackList");
    // Track and group lists are drag sources only, and the members list is a drop target only; its
    // drops reach membersDropped through rowsInserted.
    trackList->setDragDropMode(QAbstractItemView::DragOnly);
    groupLabel = new QLabel(compositionBox);
    groupList = memberListView(compositionBox, "groupList");
    groupList->setDragDropMode(QAbstractItemView::DragOnly);
    eltLabel = new QLabel(compositionBox);
    eltList = memberListView(compositionBox, "eltList");
    eltList->setDragDropMode(QAbstractItemView::DropOnly);
    // A drop can leave repeated or empty rows in the member model; membersDropped strips both
    // before rewriting the list.
    eltList->setDragDropOverwriteMode(true);
    addTrackButton = button(compositionBox, "addTrackButton", false);
    addGrpButton = button(compositionBox, "addGrpButton", false);
    removeEltButton = button(compositionBox, "removeEltButton", false);
    auto* composition = new QGridLayout(compositionBox);
    composition->addWidget(trackLabel, 0, 0);
    composition->addWidget(trackList, 1, 0);
    composition->addWidget(groupLabel, 2, 0);
    composition->addWidget(groupList, 3, 0);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(addTrackButton);
    moves->addWidget(removeEltButton);
    moves->addStretch();
    moves->addWidget(addGrpButton);
    moves->addStretch();
    composition->addLayout(moves, 1, 1, 3, 1);
    composition->addWidget(eltLabel, 0, 2);
    composition->addWidget(eltList, 1, 2, 3, 1);

    paramsBox = new QGroupBox(dialog);
    minLabel = new QLabel(paramsBox);
    minSpinBox = countBox(paramsBox, "minSpinBox");
    maxLabel = new QLabel(paramsBox);
    maxSpinBox = countBox(paramsBox, "maxSpinBox");
    checkBox = new QCheckBox(paramsBox);
    checkBox->setObjectName("checkBox");
    minLabel->setWordWrap(true);
    maxLabel->setWordWrap(true);
    auto* params = new QGridLayout(paramsBox);
    params->setColumnStretch(0, 1);
    params->addWidget(minLabel, 0, 0);
    params->addWidget(minSpinBox, 0, 1);
    params->addWidget(maxLabel, 1, 0);
    params->addWidget(maxSpinBox, 1, 1);
    params->addWidget(checkBox, 2, 0, 1, 2);

    okButton = button(dialog, "okButton", false);
    // Return in any field (the counts' spin boxes included) presses Ok.
    okButton->setDefault(true);
    cancelButton = button(dialog, "cancelButton", true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* page = new QVBoxLayout(dialog);
    page->addLayout(top);
    page->addWidget(compositionBox, 1);
    page->addWidget(paramsBox);
    page->addLayout(buttons);
}

// The first location entry stands for the top of the tree, not a group, and is compared by text
// throughout; nameIsValid therefore refuses it as a group name.
QString DlgNewGroupUI::RootName()
{
    return QStringLiteral("My Tovra Music");
}

DlgNewGroupUI::DlgNewGroupUI(KCtrlFile* document, DlgNGMode mode, QWidget* parent)
    : QDialog(parent), ui(new Ui_Dialog), m_document(document), m_mode(mode),
      m_initParent(RootName())
{
    ui->setupUi(this);
    if (parent)
        AppServices::setFontParent(this, parent->font());
    setWindowTitle(tr("Création / Modification d'un groupe"));
    setWindowIcon(AppServices::pictureIcon(":/Img/SonaricIcon"));
    setWindowFlags(windowFlags() | Qt::Tool);
    ui->nameLabel->setText(tr("Nom du groupe"));
    ui->locationLabel->setText(tr("Emplacement"));
    ui->compositionBox->setTitle(tr("Composition du groupe"));
    ui->trackLabel->setText(tr("Pistes disponibles"));
    ui->groupLabel->setText(tr("Groupes disponibles"));
    ui->eltLabel->setText(tr("Eléments du nouveau groupe"));
    ui->addTrackButton->setText("-->");
    ui->addGrpButton->setText("-->");
    ui->removeEltButton->setText("<--");
    ui->paramsBox->setTitle(tr("Paramètres"));
    ui->minLabel->setText(tr("Nombre min d'éléments pouvant être écoutés simultanément"));
    ui->maxLabel->setText(tr("Nombre max d'éléments pouvant être écoutés simultanément"));
    ui->checkBox->setText(tr("Groupe toujours allumé"));
    ui->okButton->setText(tr("Ok"));
    ui->cancelButton->setText(tr("Annuler"));
    // Never smaller than 450 x 450, nor than what the texts in this language and font need.
    setMinimumSize(layout()->totalMinimumSize().expandedTo(QSize(450, 450)));
    resize(size().expandedTo(minimumSize()));

    // Each view owns a QStringListModel; every list helper below static_casts the model to that
    // type.
    for (QListView* list : {ui->trackList, ui->groupList, ui->eltList})
        list->setModel(new QStringListModel(list));
    KNameFit::fitCombo(ui->comboBox);
    // Insertions the dialog makes itself are bracketed by m_moving, so this handler acts only on
    // user drops.
    connect(ui->eltList->model(), &QAbstractItemModel::rowsInserted, this,
            [this] { membersDropped(); });

    // With no document, the lists stay empty and only the root location is offered.
    if (m_document) {
        addEltInList(m_document->getTrackNames(), ui->trackList);
        QStringList groups = m_document->getGroupNames();
        groups.sort();
        ui->comboBox->addItems(groups);
    }
    ui->comboBox->insertItem(0, RootName());
    ui->comboBox->setCurrentIndex(0);
    // The currentTextChanged connection is made further down, so selecting index 0 reaches no
    // slot; the direct call fills the group list for the root.
    comBox_changed(RootName());
    ui->addTrackButton->setEnabled(listCount(ui->trackList) > 0);
    ui->addGrpButton->setEnabled(listCount(ui->groupList) > 0);

    connect(ui->cancelButton, &QPushButton::released, this, &DlgNewGroupUI::cancel_clicked);
    connect(ui->addTrackButton, &QPushButton::released, this, &DlgNewGroupUI::addTrack_clicked);
    connect(ui->addGrpButton, &QPushButton::released, this, &DlgNewGroupUI::addGroup_clicked);
    connect(ui->removeEltButton, &QPushButton::released, this, &DlgNewGroupUI::removeElt_clicked);
    connect(ui->nameLineEdit, &QLineEdit::textChanged, this, &DlgNewGroupUI::nameChanged);
    connect(ui->minSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &DlgNewGroupUI::minSpinBox_changed);
    connect(ui->maxSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &DlgNewGroupUI::maxSpinBox_changed);
    connect(ui->comboBox, &QComboBox::currentTextChanged, this, &DlgNewGroupUI::comBox_changed);
    connect(ui->checkBox, &QCheckBox::stateChanged, this, &DlgNewGroupUI::checkBox_slot);
    // The Ok handler is chosen once by mode; setName and the other fillers do not change it.
    if (m_mode == Modify)
        connect(ui->okButton, &QPushButton::released, this, &DlgNewGroupUI::okModify_clicked);
    else
        connect(ui->okButton, &QPushButton::released, this, &DlgNewGroupUI::okCreate_clicked);
    activateWindow();
    // The hidden check box still follows the min count and is read by chosen().
    ui->checkBox->hide();
}

DlgNewGroupUI::~DlgNewGroupUI()
{
    delete ui;
}

// If the first name is an existing group, it becomes the preselected location; otherwise all names
// become members. For example, tracks {a, b, c} give three members, a min of 0 and a max of 3 of
// 3. In both cases the names leave the available lists.
int DlgNewGroupUI::openCreateDlg(KCtrlFile* document, QWidget* parent, const QStringList& names)
{
    DlgNewGroupUI dialog(document, Create, parent);
    dialog.setModal(true);
    if (!names.isEmpty() && document && document->isGroup(names.first())) {
        const int at = dialog.ui->comboBox->findText(names.first(),
                                                     Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (at >= 0)
            dialog.ui->comboBox->setCurrentIndex(at);
    } else {
        dialog.m_moving = true;
        addEltInList(names, dialog.ui->eltList);
        dialog.m_moving = false;
    }
    for (const QString& name : names)
        removeEltFromList({name}, document && document->isTrack(name) ? dialog.ui->trackList
                                                                      : dialog.ui->groupList);
    dialog.ui->addTrackButton->setEnabled(listCount(dialog.ui->trackList) > 0);
    dialog.ui->addGrpButton->setEnabled(listCount(dialog.ui->groupList) > 0);
    if (!names.isEmpty()) {
        for (QSpinBox* box : {dialog.ui->minSpinBox, dialog.ui->maxSpinBox}) {
            box->setMaximum(names.size());
            box->setEnabled(true);
        }
        dialog.ui->minSpinBox->setValue(0);
        dialog.ui->maxSpinBox->setValue(names.size());
        dialog.ui->removeEltButton->setEnabled(listCount(dialog.ui->eltList) > 0);
    }
    dialog.updateOk();
    return KPrompt::exec(&dialog);
}

// --- Filling for modify mode --------------------------------------------------------------------

void DlgNewGroupUI::setName(const QString& name)
{
    // m_initName is the reference for nameIsValid, isOwnSubtree, comBox_changed's exclusions and
    // okModify's rename.
    m_initName = name;
    ui->nameLineEdit->setText(name);
    // A group cannot be one of its own members.
    removeEltFromList({name}, ui->groupList);
    // A group is placed neither in itself nor under one of its own groups.
    for (int i = ui->comboBox->count() - 1; i > 0; --i) {
        if (isOwnSubtree(ui->comboBox->itemText(i)))
            ui->comboBox->removeItem(i);
    }
    updateOk();
    // This only ever checks the box; it never clears it.
    if (m_document && m_document->isNotMute(name))
        ui->checkBox->setChecked(true);
}

void DlgNewGroupUI::setParent(const QString& parent)
{
    // An empty parent means the top of the tree. If the name is absent from the combo, the current
    // location stays. A change of index reaches comBox_changed through its signal.
    m_initParent = parent.isEmpty() ? RootName() : parent;
    const int at = ui->comboBox->findText(m_initParent, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0)
        ui->comboBox->setCurrentIndex(at);
}

void DlgNewGroupUI::setEltInGrp(const QStringList& names)
{
    m_moving = true;
    // The names are kept in m_initElts in the order given; okModify compares a sorted copy against
    // the model's sorted list.
    addEltInList(names, ui->eltList);
    m_moving = false;
    removeEltFromList(names, ui->trackList);
    removeEltFromList(names, ui->groupList);
    m_initElts = names;
    // With the value starting at 0, adding names.size() sets max to all members. The maximum must
    // be raised here before setMinMaxPlay, or its setValue calls would be clamped.
    membersChanged(names.size());
    ui->addTrackButton->setEnabled(listCount(ui->trackList) > 0);
    ui->addGrpButton->setEnabled(listCount(ui->groupList) > 0);
}

void DlgNewGroupUI::setMinMaxPlay(int min, int max)
{
    // Setting min first may raise max through minSpinBox_changed; the max set next then overrides
    // it.
    ui->minSpinBox->setValue(min);
    ui->maxSpinBox->setValue(max);
    // Recorded after setting, so okModify calls setGroupMinMaxPlay only when the user has changed
    // a count.
    m_initMin = min;
    m_initMax = max;
}

DlgNewGroupUI::Choice DlgNewGroupUI::chosen() const
{
    // members comes from the model, which addEltInList keeps sorted.
    return {ui->nameLineEdit->text(), ui->comboBox->currentText(), listNames(ui->eltList),
            ui->minSpinBox->value(),  ui->maxSpinBox->value(),     ui->checkBox->isChecked()};
}

// --- Ok and Cancel ------------------------------------------------------------------------------

void DlgNewGroupUI::okCreate_clicked()
{
    const Choice c = chosen();
    // Creation, placing and the always-on rule are one edit: a refusal of any step leaves no
    // half-made group behind.
    const auto steps = [&] {
        // Each step short-circuits on the first refusal; the root location needs no addEltInGroup.
        return m_document->KObjFile::createGroupWithRemovingElements(c.name, c.members, c.min,
                                                                     c.max)
               && (c.location == RootName()
                   || m_document->KObjFile::addEltInGroup(c.location, c.name))
               && (!c.alwaysOn || m_document->KObjFile::setEltNotMute(c.name, true));
    };
    // What the edit touches: the group, its members, the groups they leave and the one it goes
    // into, so that the views change those rows alone.
    QStringList reach{c.name};
    if (m_document)
        for (const QString& member : c.members)
            reach << member << m_document->getParent(member);
    if (c.location != RootName())
        reach << c.location;
    // With no document, nothing is created and the dialog stays open.
    const bool created = m_document
                         && m_document->checkedEdits(KCtrlFile::ActCreateGroup, steps, reach);
    // A refusal keeps the dialog open with what was typed and chosen, so that the author can
    // mend the choice (the document has already said why).
    if (!created) {
        // Neither accept nor hide is called, so the dialog remains on screen.
        setResult(0);
        return;
    }
    accept();
}

void DlgNewGroupUI::okModify_clicked()
{
    const Choice c = chosen();
    bool alwaysOnRefused = false;
    // Sorting lets an unchanged set of members, given in another order, skip the membership steps.
    QStringList sortedInit = m_initElts;
    sortedInit.sort();
    // Every step under one checkpoint and one rule check: a failure anywhere restores the group
    // as it was, and the rename comes last.
    const auto steps = [&] {
        KObjFile* file = m_document;
        bool success = true;
        // Only changed counts are written.
        if (c.min != m_initMin || c.max != m_initMax)
            success = file->setGroupMinMaxPlay(m_initName, c.min, c.max);
        if (success && c.location != m_initParent) {
            // The top of the tree is no group to leave.
            if (m_initParent != RootName())
                success = file->removeEltFromGroup(m_initParent, m_initName);
            if (success && c.location != RootName())
                success = file->addEltInGroup(c.location, m_initName);
        }
        // Dropped members leave their current parent first, then newcomers leave theirs (if any)
        // and join. A failure does not stop the loop; it only marks the whole edit as failed.
        if (success && c.members != sortedInit) {
            for (const QString& member : m_initElts) {
                if (!c.members.contains(member)
                    && !file->removeEltFromGroup(file->getParent(member), member))
                    success = false;
            }
            for (const QString& member : c.members) {
                if (m_initElts.contains(member))
                    continue;
                const QString parent = file->getParent(member);
                if (!parent.isEmpty() && !file->removeEltFromGroup(parent, member))
                    success = false;
                if (!file->addEltInGroup(m_initName, member))
                    success = false;
            }
        }
        if (!success)
            return false;
        // The new state is compared with the document's always-on state, not with the box's
        // initial state. A refusal here is flagged so that it is handled apart from other
        // failures.
        if (c.alwaysOn != file->isNotMute(m_initName)
            && !file->setEltNotMute(m_initName, c.alwaysOn)) {
            alwaysOnRefused = true;
            return false;
        }
        // The rename is last, so every earlier step can still address the group by m_initName.
        return c.name == m_initName || file->renameElt(m_initName, c.name);
    };
    // What the edit touches: the group, its always-on rule, the groups it leaves and goes into,
    // its members old and new and the groups they leave, so that the views change those rows
    // alone. A rename is announced by a reload of the project instead.
    QStringList reach;
    if (m_document && c.name == m_initName) {
        // The always-on rule has its own row, named by the prefix plus the group name.
        reach << m_initName << KObjFile::NotMutePrefix + m_initName;
        for (const QString& group : {m_initParent, c.location})
            if (group != RootName())
                reach << group;
        for (const QString& member : m_initElts + c.members)
            reach << member << m_document->getParent(member);
    }
    const bool done = m_document
                      && m_document->checkedEdits(KCtrlFile::ActModifyGroup, steps, reach);
    // A refused always-on rule closes the dialog as a cancel, without the error box.
    if (!done && alwaysOnRefused) {
        cancel_clicked();
        return;
    }
    if (!done) {
        KPrompt::critical(this, tr("Création / Modification d'un groupe"),
                          tr("Erreur durant la modification du groupe !"), QMessageBox::Ok);
        setResult(0);
    } else {
        setResult(1);
    }
    // Both outcomes close the dialog by hiding it, keeping the result set just before.
    hide();
}

void DlgNewGroupUI::cancel_clicked()
{
    reject();
}

// --- Members ------------------------------------------------------------------------------------

void DlgNewGroupUI::addTrack_clicked()
{
    moveToMembers(ui->trackList, ui->addTrackButton);
}

void DlgNewGroupUI::addGroup_clicked()
{
    moveToMembers(ui->groupList, ui->addGrpButton);
}

void DlgNewGroupUI::moveToMembers(QListView* from, QPushButton* addButton)
{
    // Names are read row by row from the selection, in the selection model's order.
    const QStringList names = getListFormIndexes(from->selectionModel()->selectedRows(), from);
    if (names.isEmpty())
        return;
    removeEltFromList(names, from);
    m_moving = true;
    addEltInList(names, ui->eltList);
    m_moving = false;
    // The max count grows by the number moved. For example, a max of 1 of 2 members plus 3 tracks
    // gives a max of 4 of 5.
    membersChanged(names.size());
    addButton->setEnabled(listCount(from) > 0);
}

void DlgNewGroupUI::removeElt_clicked()
{
    const QStringList names = getListFormIndexes(ui->eltList->selectionModel()->selectedRows(),
                                                 ui->eltList);
    if (names.isEmpty())
        return;
    removeEltFromList(names, ui->eltList);
    for (const QString& name : names)
        addEltInList({name}, m_candidateGroups.contains(name) ? ui->groupList : ui->trackList);
    // Adding 0 keeps the max value, but the lower maximum clamps it. For example, 5 of 5 minus 2
    // members gives 3.
    membersChanged(0);
    ui->addTrackButton->setEnabled(listCount(ui->trackList) > 0);
    ui->addGrpButton->setEnabled(listCount(ui->groupList) > 0);
}

void DlgNewGroupUI::membersChanged(int added)
{
    const int count = listCount(ui->eltList);
    // This is kept for membersDropped, which counts newcomers against it.
    m_shownMembers = count;
    // Lowering the maxima clamps the current values before the addition below, which is clamped in
    // turn.
    ui->minSpinBox->setMaximum(count);
    ui->maxSpinBox->setMaximum(count);
    ui->maxSpinBox->setValue(ui->maxSpinBox->value() + added);
    const bool any = count > 0;
    ui->removeEltButton->setEnabled(any);
    ui->minSpinBox->setEnabled(any);
    ui->maxSpinBox->setEnabled(any);
    updateOk();
}

void DlgNewGroupUI::membersDropped()
{
    // This skips rows inserted by the dialog's own calls.
    if (m_moving)
        return;
    // Read once the view has finished its drop (the rows are filled after their insertion).
    QMetaObject::invokeMethod(
        this,
        [this] {
            QStringList members = listNames(ui->eltList);
            members.removeDuplicates();
            // These rows come from overwrite drops onto existing rows.
            members.removeAll(QString());
            // A drag that moves its rows has already taken them out of the available list: the
            // newcomers are counted against the members shown before the drop.
            const int added = std::max(0, int(members.size()) - m_shownMembers);
            // Clearing and re-adding writes the members back sorted and deduplicated.
            clearList(ui->eltList);
            m_moving = true;
            addEltInList(members, ui->eltList);
            m_moving = false;
            removeEltFromList(members, ui->trackList);
            removeEltFromList(members, ui->groupList);
            membersChanged(added);
            ui->addTrackButton->setEnabled(listCount(ui->trackList) > 0);
            ui->addGrpButton->setEnabled(listCount(ui->groupList) > 0);
        },
        Qt::QueuedConnection);
}

// --- Name, location, counts ---------------------------------------------------------------------

bool DlgNewGroupUI::nameIsValid() const
{
    const QString text = ui->nameLineEdit->text();
    // A name of blanks only would show as an empty row.
    if (text.trimmed().isEmpty())
        return false;
    // An unchanged name is this group's own, so the document already holding it is no refusal.
    // Since empty text was refused above, create mode's empty m_initName never matches here.
    if (text == m_initName)
        return true;
    // The location list's root name and the document's reserved names and separator would be
    // read as something else than this group.
    if (text == RootName() || text.startsWith("__") || text.startsWith(KObjFile::DefaultCsttName)
        || text.contains('|'))
        return false;
    // Without a document, no name is valid, so Ok stays disabled.
    return m_document && !m_document->isElement(text);
}

void DlgNewGroupUI::updateOk()
{
    // Only the name enables Ok; members and counts never block it.
    ui->okButton->setEnabled(nameIsValid());
}

void DlgNewGroupUI::nameChanged(const QString&)
{
    updateOk();
}

void DlgNewGroupUI::comBox_changed(const QString& location)
{
    clearList(ui->groupList);
    // The candidates are also kept apart for removeElt_clicked, which uses them to sort returning
    // names.
    m_candidateGroups.clear();
    if (m_document) {
        for (const QString& name : m_document->getElementNames()) {
            // A group qualifies if it is not the location and isParent(name, location) is false.
            // In modify mode it must also be neither the edited group nor isParent(name,
            // m_initName).
            if (name != location && !m_document->isParent(name, location)
                && m_document->isGroup(name)
                && !(m_mode == Modify && !m_initName.isEmpty()
                     && (name == m_initName || m_document->isParent(name, m_initName))))
                m_candidateGroups << name;
        }
    }
    addEltInList(m_candidateGroups, ui->groupList);
    ui->addGrpButton->setEnabled(listCount(ui->groupList) > 0);
    updateOk();
}

void DlgNewGroupUI::minSpinBox_changed(int value)
{
    // This keeps min at or below max by raising max. The box then follows min, so a min of 2
    // checks it and checkBox_slot leaves min unchanged.
    if (value > ui->maxSpinBox->value())
        ui->maxSpinBox->setValue(value);
    ui->checkBox->setChecked(value > 0);
    updateOk();
}

void DlgNewGroupUI::maxSpinBox_changed(int value)
{
    // Lowering min re-runs minSpinBox_changed, which updates the box for the new min.
    if (value < ui->minSpinBox->value())
        ui->minSpinBox->setValue(value);
    updateOk();
}

void DlgNewGroupUI::checkBox_slot(int state)
{
    // Unchecking sets min to 0, while checking lifts a min of 0 to 1. With no members the maximum
    // is 0, so the value stays 0.
    if (state == Qt::Unchecked)
        ui->minSpinBox->setValue(0);
    else if (ui->minSpinBox->value() == 0)
        ui->minSpinBox->setValue(1);
}

bool DlgNewGroupUI::isOwnSubtree(const QString& location) const
{
    // Without a document, only the group's own name counts as its subtree.
    return location == m_initName || (m_document && m_document->isParent(m_initName, location));
}

// --- The three lists ----------------------------------------------------------------------------

void DlgNewGroupUI::addEltInList(const QStringList& names, QListView* list)
{
    auto* model = static_cast<QStringListModel*>(list->model());
    // Duplicates are kept here; the result is always sorted.
    QStringList all = model->stringList() + names;
    all.sort();
    model->setStringList(all);
}

void DlgNewGroupUI::removeEltFromList(const QStringList& names, QListView* list)
{
    auto* model = static_cast<QStringListModel*>(list->model());
    QStringList all = model->stringList();
    for (const QString& name : names)
        all.removeAll(name);
    // The model is reset only when a row actually left.
    if (all.size() != model->rowCount())
        model->setStringList(all);
}

void DlgNewGroupUI::clearList(QListView* list)
{
    static_cast<QStringListModel*>(list->model())->setStringList({});
}

int DlgNewGroupUI::listCount(QListView* list)
{
    return list->model()->rowCount();
}

QStringList DlgNewGroupUI::listNames(QListView* list)
{
    return static_cast<QStringListModel*>(list->model())->stringList();
}

QStringList DlgNewGroupUI::getListFormIndexes(const QModelIndexList& indexes, QListView* list)
{
    QStringList names;
    for (const QModelIndex& index : indexes)
        names << list->model()->index(index.row(), 0).data().toString();
    return names;
}
