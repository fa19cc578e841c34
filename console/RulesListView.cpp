/*
 * Lists the document's rules in a three-column table (name, member tracks, description) with a
 * tool bar and a context menu to create, modify, save and delete them. A rule lives in the
 * document as a group whose name is kRulePrefix plus the rule name. Column 0 shows the rule name
 * and keeps the group name under Qt::UserRole, and m_names mirrors the groups in row order. The
 * actions do not change the document here: they emit switchRule, newRule, removeRule and saveRule,
 * then rebuild the rows from the document or adjust them.
 */
#include "RulesListView.h"

#include "AppServices.h"
#include "DlgInputUI.h"
#include "KColumnShares.h"
#include "KCtrlFile.h"
#include "KPrompt.h"
#include "KTheme.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>

#include <algorithm>

namespace {
const QString kRulePrefix = QStringLiteral("__UnusefullGrp__");

// Joins the names, each followed by two spaces, so a non-empty result ends in two spaces.
QString memberText(const QStringList& names)
{
    QString text;
    for (const QString& name : names)
        text += name + QStringLiteral("  ");
    return text;
}
// Paints a cell from the part of its text that the cell can show: a rule of thousands of
// members has a text of tens of thousands of characters, which the style would shape whole to
// lay it out and elide it at every paint. No character is narrower than a pixel, so a cell
// shows at most its width in characters per line, on at most as many lines as its height holds;
// the text cut a line and a width after that is laid out and elided as the whole text is.
class ShownTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        // Worked example: a cell 200 px wide and 40 px high with a 16 px line spacing gives
        // 40/16+2 = 4 lines and keeps 4*201 = 804 characters.
        const int lines = cell.rect.height() / std::max(cell.fontMetrics.lineSpacing(), 1) + 2;
        const qsizetype shown = qsizetype(lines) * (std::max(cell.rect.width(), 0) + 1);
        if (cell.text.size() > shown)
            cell.text.truncate(shown);
        const QWidget* widget = cell.widget;
        // A cell without a widget is drawn with the application style.
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    }
};
} // namespace

void Ui_RulesListViewClass::setupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("RulesListViewClass"));
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    listView = new QTableWidget(form);
    listView->setObjectName(QStringLiteral("listView"));
    listView->setColumnCount(3);
    gridLayout->addWidget(listView, 1, 0);
    retranslateUi(form);
}

void Ui_RulesListViewClass::retranslateUi(QWidget* form)
{
    form->setWindowTitle(QStringLiteral("RulesListView"));
    // The header titles are translated in RulesListView's context.
    listView->setHorizontalHeaderLabels({RulesListView::tr("Nom de la règle"),
                                         RulesListView::tr("Piste(s) associée(s) à cette règle"),
                                         RulesListView::tr("Description")});
}

RulesListView::RulesListView(KCtrlFile* document, QWidget* parent)
    : QWidget(parent), m_document(nullptr)
{
    ui.setupUi(this);
    m_createAction = new QAction(QIcon(QStringLiteral(":/Img/AddAudio")), tr("Créer..."), this);
    m_modifyAction = new QAction(QIcon(QStringLiteral(":/Img/Customize")), tr("Modifier"), this);
    m_saveAction = new QAction(QIcon(QStringLiteral(":/Img/Save")), tr("Enregistrer"), this);
    m_deleteAction = new QAction(QIcon(QStringLiteral(":/Img/DeleteAudio")), tr("Supprimer "),
                                 this);

    m_toolBar = new QToolBar(this);
    m_toolBar->addAction(m_createAction);
    m_toolBar->addAction(m_modifyAction);
    m_toolBar->addAction(m_saveAction);
    m_toolBar->addAction(m_deleteAction);
    m_toolBar->setIconSize(QSize(16, 18));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setStyleSheet(QStringLiteral(
        " QToolBar { border:0; background : url(:/Img/DWBar); spacing: 3px; }"
        "QToolBar::item::hover{ background : url(:/Img/MenuBar); } QToolButton { max-height : "
        "19px; color: #A0A0A0; } QToolButton::pressed { background : blue; color : black; }"));
    KTheme::letToolButtonsTakeFocus(m_toolBar);
    ui.gridLayout->addWidget(m_toolBar, 0, 0);
    ui.gridLayout->setRowStretch(0, 0);
    ui.gridLayout->setRowStretch(1, 10);

    QTableWidget* table = ui.listView;
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The arrows walk the rows; Tab goes on to the tool buttons.
    table->setTabKeyNavigation(false);
    table->setItemDelegate(new ShownTextDelegate(table));
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A sixth, a half and a third of the panel's width: a panel built small before its page lays
    // it out still shows whole titles.
    KColumnShares::apply(table, width(), {6, 2, 3});
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    table->addAction(m_createAction);
    table->addAction(m_modifyAction);
    table->addAction(m_deleteAction);

    connect(m_modifyAction, &QAction::triggered, this, &RulesListView::editRule_slot);
    connect(m_saveAction, &QAction::triggered, this, &RulesListView::saveRule_slot);
    connect(m_deleteAction, &QAction::triggered, this, &RulesListView::removeRule_slot);
    connect(table, &QTableWidget::itemClicked, this, &RulesListView::listClick_slot);
    connect(table, &QTableWidget::itemDoubleClicked, this, &RulesListView::listDoubleClick_slot);

    // Takes the parent's font when there is a parent, and the panel's own font otherwise.
    AppServices::setFontParent(this, parent ? parent->font() : font());
    setKCtrlFile(document);
}

QString RulesListView::getGroupName(const QString& ruleName)
{
    // Worked example: rule "Drums" maps to kRulePrefix followed by "Drums", and getRuleName maps
    // it back by dropping kRulePrefix.size() characters.
    return kRulePrefix + ruleName;
}

QString RulesListView::getRuleName(const QString& groupName)
{
    return groupName.mid(kRulePrefix.size());
}

bool RulesListView::isValidRuleName(const QString& name)
{
    // The name is checked after trimming: "  A|B " fails on the bar, a name of only spaces is
    // empty, and any control character rejects it.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('|')))
        return false;
    for (const QChar c : trimmed)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

void RulesListView::setKCtrlFile(KCtrlFile* document)
{
    m_document = document;
    // The rows of the previous document go in every case; a null document leaves the table empty.
    clearTable();
    if (m_document)
        updateList_slot();
}

void RulesListView::setCreateRuleAction(QAction* action)
{
    // Create is forwarded to the given action, and connects add up if this is called more than
    // once.
    if (action)
        connect(m_createAction, &QAction::triggered, action, &QAction::trigger);
}

void RulesListView::clearTable()
{
    ui.listView->clearContents();
    ui.listView->setRowCount(0);
    m_names.clear();
}

void RulesListView::setRow(int row, const QString& group, const QString& members,
                           const QString& description)
{
    auto* name = new QTableWidgetItem(getRuleName(group));
    name->setData(Qt::UserRole, group);
    ui.listView->setItem(row, 0, name);
    ui.listView->setItem(row, 1, new QTableWidgetItem(members));
    ui.listView->setItem(row, 2, new QTableWidgetItem(description));
}

QString RulesListView::groupOfRow(int row) const
{
    // Any negative row, including -1 when nothing is current, gives an empty group name.
    const QTableWidgetItem* item = row >= 0 ? ui.listView->item(row, 0) : nullptr;
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void RulesListView::updateList_slot()
{
    if (!m_document)
        return;
    QStringList names = m_document->rulesNames();
    if (names.isEmpty()) {
        clearTable();
        return;
    }
    // Sorting here orders the fill; sortItems below re-sorts the rows by the displayed rule name.
    names.sort();
    QTableWidget* table = ui.listView;
    // The rule the user picked (the one open in the console after a double click) stays
    // selected once the rows are rebuilt.
    const QString picked = groupOfRow(table->currentRow());
    // Sorting is off while the rows fill, so rows do not move under setItem.
    table->setSortingEnabled(false);
    table->clearContents();
    table->setRowCount(int(names.size()));
    for (int row = 0; row < names.size(); ++row)
        setRow(row, names[row], memberText(m_document->getSubElt(names[row])),
               m_document->getEltDesc(names[row]));
    table->sortItems(0, Qt::AscendingOrder);
    m_names.clear();
    // m_names is rebuilt after the sort so its order matches the rows.
    for (int row = 0; row < table->rowCount(); ++row)
        m_names << groupOfRow(row);
    // The previous selection is found again by group name, because its row index may have changed.
    if (const int row = int(m_names.indexOf(picked)); !picked.isEmpty() && row >= 0)
        table->selectRow(row);
}

bool RulesListView::askNewRule(QString* group, QString* description)
{
    // The dialog comes back until the user cancels or gives a valid name that no document element
    // uses; without a document only validity is checked.
    for (;;) {
        DlgInputUI dialog(this);
        dialog.setWindowTitle(tr("Nouvelle règle"));
        dialog.setLabels(tr("Nom de la règle"), tr("Description"));
        dialog.setTexts(QString(), QString());
        dialog.setOkButtonText(tr("Valider"));
        dialog.setCancelButtonText(tr("Annuler"));
        dialog.setToolButtonUnVisible();
        dialog.setModal(true);
        dialog.show();
        dialog.activateWindow();
        if (KPrompt::exec(&dialog) != QDialog::Accepted)
            return false;
        const QString name = dialog.getText(1).trimmed();
        *group = getGroupName(name);
        *description = dialog.getText(2);
        if (isValidRuleName(name) && !(m_document && m_document->isElement(*group)))
            return true;
        KPrompt::warning(this, tr("Nom de la règle"),
                         tr("Veuillez saisir un nom de règle valide et non utilisé"),
                         QMessageBox::Ok);
    }
}

void RulesListView::addRuleRow(const QString& group, const QString& members,
                               const QString& description)
{
    // The new row goes at the end without re-sorting, and it becomes current and selected.
    m_names.append(group);
    const int row = ui.listView->rowCount();
    ui.listView->insertRow(row);
    setRow(row, group, members, description);
    ui.listView->setCurrentCell(row, 0);
    ui.listView->selectRow(row);
    emit newRule(group, description);
}

void RulesListView::newRule_slot()
{
    // Pending changes are offered for saving first, then the list is rebuilt from the document
    // before the dialog opens.
    emit checkSaveForModidf();
    updateList_slot();
    QString group;
    QString description;
    if (askNewRule(&group, &description))
        addRuleRow(group, QString(), description);
}

void RulesListView::newRule_slot(QStringList names)
{
    emit checkSaveForModidf();
    QString group;
    QString description;
    if (!askNewRule(&group, &description))
        return;
    // The new row starts with the given names as members; needsSelectItem is emitted only when
    // there are some.
    addRuleRow(group, memberText(names), description);
    if (!names.isEmpty())
        emit needsSelectItem(names);
}

void RulesListView::editRule_slot()
{
    const int row = ui.listView->currentRow();
    // Nothing is emitted while m_names is empty, even if a row is current.
    if (row >= 0 && !m_names.isEmpty())
        emit switchRule(groupOfRow(row));
}

void RulesListView::listDoubleClick_slot(QTableWidgetItem*)
{
    const int row = ui.listView->currentRow();
    if (row < 0)
        return;
    emit switchRule(groupOfRow(row));
    // The rebuild keeps the switched rule selected through the picked-row lookup in
    // updateList_slot.
    updateList_slot();
}

void RulesListView::saveRule_slot()
{
    emit saveRule();
    updateList_slot();
}

void RulesListView::removeRule_slot()
{
    const int row = ui.listView->currentRow();
    if (row < 0)
        return;
    const QMessageBox::StandardButton answer = KPrompt::question(
        this, tr("Suppression de règle"), tr("Êtes vous sûr de vouloir supprimer cette règle ?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Only an explicit No stops here; any other answer goes on to delete.
    if (answer == QMessageBox::No)
        return;
    const QString group = groupOfRow(row);
    emit removeRule(group);
    // Row and name go right after the signal; the document change is left to whoever receives
    // removeRule.
    ui.listView->removeRow(row);
    m_names.removeOne(group);
    ui.listView->setCurrentCell(0, 0);
}

void RulesListView::listClick_slot(QTableWidgetItem*)
{
}

void RulesListView::renameRule_slot(QString)
{
}
