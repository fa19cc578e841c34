/*
 * Shows a document's implication and exclusion rules in two tables side by side in a splitter, one
 * row per rule with its two elements and its description. Each table has a name list, implyNames
 * or excluNames, kept in step with its rows, so row i shows the rule named at index i. addLine,
 * removeElement and removeRowsShowing all keep that pairing. setKFile connects the document's
 * rename, removal and reload signals, and initUI rebuilds both tables from the document. The
 * toolbars, context menus, double-click and Delete key drive actions of the main window's action
 * manager.
 */
#include "ExcluWidget.h"

#include "AppServices.h"
#include "KColumnShares.h"
#include "KCtrlFile.h"
#include "KTheme.h"
#include "TVRAction.h"
#include "ZazuzoziZadiviDU.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Style sheets for the toolbars, the two title labels and the splitter handle.
const char* const BarStyle =
    " QToolBar { border:0; background : url(:/Img/DWBar); spacing: 3px; }QToolBar::item::hover{ "
    "background : url(:/Img/MenuBar); } QToolButton { color: #A0A0A0; max-height : 19px; } "
    "QToolButton::hover { background : blue; }";
const char* const ImplyTitleStyle =
    " QLabel { color : #0099CC; min-height : 45px; background : url(:/Img/LabelBar); }";
const char* const ExcluTitleStyle =
    " QLabel { color : #CC0000; min-height : 45px; background : url(:/Img/LabelBar); }";
const char* const SplitterStyle =
    "QSplitter::handle { background : url(:/Img/Splitter); }QSplitter::handle:hover { background: "
    "url(:/Img/SplitterOverConst);}";

// The cell can be selected but not edited.
QTableWidgetItem* readOnlyCell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// Deletes the rows whose element columns show the name, with their rule names.
void removeRowsShowing(QTableWidget* table, QStringList& ruleNames, const QString& name)
{
    // Walks from the last row up so a removal does not shift rows still to be checked; the break
    // keeps a row showing the name in both columns from being removed twice.
    for (int row = table->rowCount() - 1; row >= 0; --row) {
        for (int column : {0, 1}) {
            const QTableWidgetItem* cell = table->item(row, column);
            if (cell && cell->text() == name) {
                table->removeRow(row);
                // The rule name leaves with its row so the list stays aligned with the table.
                ruleNames.removeAt(row);
                break;
            }
        }
    }
}
} // namespace

ExcluWidget::ExcluWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("ExcluWidgetClass");
    if (parent)
        AppServices::setFontParent(this, parent->font());
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setHandleWidth(6);
    splitter->setStyleSheet(SplitterStyle);
    // Each half is built inside the splitter, which takes it in as it is made: built elsewhere
    // and moved in, its widgets would be polished twice.
    splitter->addWidget(buildHalf(KObjFile::Implication, tr("Implication"), ImplyTitleStyle,
                                  {21, 29, 31}, splitter));
    splitter->addWidget(
        buildHalf(KObjFile::Exclusion, tr("Exclusion"), ExcluTitleStyle, {22, 30, 32}, splitter));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(splitter);
}

QWidget* ExcluWidget::buildHalf(KObjFile::EConst kind, const QString& title, const char* titleStyle,
                                const QList<int>& actionIds, QWidget* parent)
{
    auto* half = new QWidget(parent);
    auto* bar = new QToolBar(half);
    bar->setIconSize(QSize(16, 18));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setStyleSheet(BarStyle);

    // Three columns: element 1, element 2 and the description.
    auto* table = new QTableWidget(0, 3, half);
    table->setObjectName(kind == KObjFile::Implication ? "implyTW" : "excluTW");
    table->setHorizontalHeaderLabels({tr("Elément 1"), tr("Elément 2"), tr("Description")});
    // The theme's text on its panel colour, as the structure views show elements.
    table->setStyleSheet(
        QString("QTableView { color : %1; background-color : %2; }")
            .arg(KTheme::color(KTheme::Text).name(), KTheme::color(KTheme::Panel).name()));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The arrows walk the rows; Tab goes on to the page's buttons.
    table->setTabKeyNavigation(false);
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Resizes of the viewport reach eventFilter, which refits the columns.
    table->viewport()->installEventFilter(this);
    (kind == KObjFile::Implication ? implyTW : excluTW) = table;

    // Without a main window instance no actions are added, and a double-click does nothing.
    TVRAction* controller = ZazuzoziZadiviDU::hasInstance()
                                ? ZazuzoziZadiviDU::getInstance()->getActionManager()
                                : nullptr;
    if (controller) {
        for (int id : actionIds) {
            // Each action appears both on the toolbar and in the table's right-click menu.
            bar->addAction(controller->getAction(id));
            table->addAction(controller->getAction(id));
        }
        KTheme::letToolButtonsTakeFocus(bar);
        // The second id of the list names the action a double-click on a row triggers.
        QAction* modify = controller->getAction(actionIds.at(1));
        connect(table, &QTableWidget::cellDoubleClicked, modify, [modify] { modify->trigger(); });
    }

    auto* label = new QLabel(title, half);
    label->setFont(QFont("Tahoma", 14));
    label->setStyleSheet(titleStyle);
    label->setAlignment(Qt::AlignCenter);

    auto* box = new QVBoxLayout(half);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(bar);
    box->addWidget(table);
    box->addWidget(label);
    return half;
}

QTableWidget* ExcluWidget::table(KObjFile::EConst kind) const
{
    // Any kind but Exclusion maps to the implication side, here as in ruleNames and names.
    return kind == KObjFile::Exclusion ? excluTW : implyTW;
}

QStringList ExcluWidget::ruleNames(KObjFile::EConst kind) const
{
    // Returns a copy; names returns the list itself for editing.
    return kind == KObjFile::Exclusion ? excluNames : implyNames;
}

QStringList& ExcluWidget::names(KObjFile::EConst kind)
{
    return kind == KObjFile::Exclusion ? excluNames : implyNames;
}

void ExcluWidget::setKFile(KCtrlFile* document)
{
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (document) {
        connect(document, &KCtrlFile::renamedElement, this, &ExcluWidget::renamedElement);
        // A reload may be announced by an export worker: the tables are rebuilt on this thread.
        connect(document, &KCtrlFile::reloaded, this, &ExcluWidget::cnsttChanged);
        connect(document, &KCtrlFile::removedElement, this, &ExcluWidget::removedElement);
        // An element that only left a group keeps its rules: the tables are read again.
        connect(document, &KCtrlFile::removedEltFromGroup, this, &ExcluWidget::cnsttChanged);
    }
    // Runs even for a null document, which leaves both tables empty.
    initUI(document);
}

void ExcluWidget::initUI(KCtrlFile* document)
{
    m_document = document;
    resetUI();
    if (!document)
        return;
    for (const QString& name : document->contraintNames()) {
        const QStringList members = document->getSubElt(name);
        const QString description = document->getEltDesc(name);
        // A rule read from a file with too few members has nothing to show.
        switch (document->getConstraintType(name)) {
        // An implication shows the implying element first and its first member second.
        case KObjFile::Implication:
            if (!members.isEmpty())
                addImplyLine(name, document->getImplying(name), members.first(), description);
            break;
        case KObjFile::Exclusion:
            // An exclusion shows its first two members; any further members are not shown.
            if (members.size() >= 2)
                addExcluLine(name, members.at(0), members.at(1), description);
            break;
        default:
            break;
        }
    }
}

void ExcluWidget::cnsttChanged()
{
    if (m_document)
        initUI(m_document);
}

void ExcluWidget::resetUI()
{
    for (QTableWidget* table : {implyTW, excluTW}) {
        table->clearContents();
        table->setRowCount(0);
    }
    implyNames.clear();
    excluNames.clear();
}

void ExcluWidget::addImplyLine(const QString& name, const QString& element1,
                               const QString& element2, const QString& description)
{
    addLine(KObjFile::Implication, name, element1, element2, description);
}

void ExcluWidget::addExcluLine(const QString& name, const QString& element1,
                               const QString& element2, const QString& description)
{
    addLine(KObjFile::Exclusion, name, element1, element2, description);
}

void ExcluWidget::addLine(KObjFile::EConst kind, const QString& name, const QString& element1,
                          const QString& element2, const QString& description)
{
    QTableWidget* shown = table(kind);
    QStringList& rules = names(kind);
    // A rule already listed has its row overwritten in place; a new one is appended at the end,
    // together with its name.
    int row = rules.indexOf(name);
    if (row < 0) {
        row = shown->rowCount();
        shown->insertRow(row);
        rules << name;
    }
    shown->setItem(row, 0, readOnlyCell(element1));
    shown->setItem(row, 1, readOnlyCell(element2));
    shown->setItem(row, 2, readOnlyCell(description));
}

QString ExcluWidget::getCurrentElement(KObjFile::EConst kind) const
{
    // Gives the selected row's rule name, not one of its elements; empty when no row is current.
    const int row = table(kind)->currentRow();
    const QStringList& rules = kind == KObjFile::Exclusion ? excluNames : implyNames;
    return row >= 0 && row < rules.size() ? rules.at(row) : QString();
}

QString ExcluWidget::getCurrentDescription(KObjFile::EConst kind) const
{
    const QTableWidget* shown = table(kind);
    const int row = shown->currentRow();
    const QTableWidgetItem* cell = row >= 0 ? shown->item(row, 2) : nullptr;
    return cell ? cell->text() : QString();
}

void ExcluWidget::removeElement(KObjFile::EConst kind, const QString& name)
{
    const int row = names(kind).indexOf(name);
    if (row < 0)
        return;
    table(kind)->removeRow(row);
    names(kind).removeAt(row);
}

void ExcluWidget::removedElement(const QString& name)
{
    // The name may be a rule, whose own row goes first, and also an element, so every row showing
    // it in either table goes next.
    if (excluNames.contains(name))
        removeElement(KObjFile::Exclusion, name);
    else if (implyNames.contains(name))
        removeElement(KObjFile::Implication, name);
    removeRowsShowing(excluTW, excluNames, name);
    removeRowsShowing(implyTW, implyNames, name);
}

void ExcluWidget::renamedElement(const QString& oldName, const QString& newName)
{
    // A renamed rule keeps its row; only the first list holding the old name is changed,
    // exclusions checked first.
    if (excluNames.contains(oldName))
        excluNames.replace(excluNames.indexOf(oldName), newName);
    else if (implyNames.contains(oldName))
        implyNames.replace(implyNames.indexOf(oldName), newName);
    // Element cells in both tables follow the rename; descriptions are left unchanged.
    for (QTableWidget* shown : {excluTW, implyTW}) {
        for (int row = 0; row < shown->rowCount(); ++row) {
            for (int column : {0, 1}) {
                QTableWidgetItem* cell = shown->item(row, column);
                if (cell && cell->text() == oldName)
                    cell->setText(newName);
            }
        }
    }
}

void ExcluWidget::keyPressEvent(QKeyEvent* event)
{
    // Backspace or Delete on a focused table triggers that half's third action, the one also
    // placed on its toolbar.
    if ((event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        && ZazuzoziZadiviDU::hasInstance()) {
        TVRAction* controller = ZazuzoziZadiviDU::getInstance()->getActionManager();
        if (excluTW->hasFocus())
            controller->getAction(32)->activate(QAction::Trigger);
        else if (implyTW->hasFocus())
            controller->getAction(31)->activate(QAction::Trigger);
    }
    // The key is passed on whether or not an action ran.
    QWidget::keyPressEvent(event);
}

bool ExcluWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The columns keep their share of the table's width as it changes.
    if (event->type() == QEvent::Resize)
        setColumnWidths();
    // Handed on to the base filter, so the resize is not consumed here.
    return QWidget::eventFilter(watched, event);
}

void ExcluWidget::setColumnWidths()
{
    for (QTableWidget* shown : {implyTW, excluTW}) {
        // One viewport's resize refits both tables, each to its own viewport width, with shares 8,
        // 8 and 4 handed to KColumnShares::apply.
        KColumnShares::apply(shown, shown->viewport()->width(), {8, 8, 4});
    }
}
