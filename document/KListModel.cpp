#include "KListModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>
#include <QSet>

#include <utility>

#include "EngineText.h"
#include "KCtrlFile.h"
#include "KFile.h"
#include "KProjectLock.h"
#include "KTreeModel.h"

using EngineText::key;

namespace {
// Text on an author's element colour: black on light colours, white on dark ones, so that any
// colour keeps its rows readable; the secondary column a little softer.
QColor textOn(const QColor& background, bool secondary)
{
    const bool light = 0.299 * background.red() + 0.587 * background.green()
                           + 0.114 * background.blue()
                       > 140.0;
    if (light)
        return secondary ? QColor(60, 60, 60) : QColor(Qt::black);
    return secondary ? QColor(215, 215, 215) : QColor(Qt::white);
}

// The major types of a WAVE file in the engine's codes: plain, and with the extensible header.
constexpr int WaveMajor = 0x10000;
constexpr int WaveExtensibleMajor = 0x130000;

// A track's format in the library: the short name where its type has one, else the type's full
// name; empty without audio. A WAVE file with the extensible header (24-bit and multichannel
// files among them) shows as the WAVE file it is: its type's long name would widen the column
// before the names until every name is cut.
QString formatName(int code)
{
    if ((code & KAUDIOFMT_MAJOR_MASK) == WaveExtensibleMajor)
        code = (code & ~KAUDIOFMT_MAJOR_MASK) | WaveMajor;
    if (const char* shortName = KAudioFmt_getSmallName(code))
        return QString::fromLatin1(shortName);
    if ((code & KAUDIOFMT_MAJOR_MASK) == 0)
        return QString();
    return QString::fromLatin1(KAudioFmt_getMajorFmtName(code));
}
} // namespace

KListModel::KListModel(KCtrlFile* document, QObject* parent) : QAbstractListModel(parent)
{
    setKFile(document);
}

void KListModel::setItemBackground(bool on)
{
    m_itemBackground = on;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 2));
}

void KListModel::setKFile(KCtrlFile* document)
{
    if (m_doc)
        disconnect(m_doc, nullptr, this, nullptr);
    m_doc = document;
    reset(document != nullptr);
    if (!document)
        return;
    connect(document, &KCtrlFile::addedGroup, this, &KListModel::elementChanged);
    connect(document, &KCtrlFile::addedTrack, this, &KListModel::trackAdded);
    connect(document, &KCtrlFile::removedElement, this, &KListModel::elementRemoved);
    for (auto changed : {&KCtrlFile::modifiedElement, &KCtrlFile::removedEltFromGroup})
        connect(document, changed, this, &KListModel::elementChanged);
    connect(document, &KCtrlFile::addedConstraint, this, &KListModel::ruleAdded);
    connect(document, &KCtrlFile::editAnnounced, this, [this] {
        if (std::exchange(m_syncAfterEdit, false)) {
            m_touched.clear();
            m_gone.clear();
            layoutChanged_slot();
        } else if (!m_touched.isEmpty() || !m_gone.isEmpty()) {
            readTouched();
        }
    });
    connect(document, &KCtrlFile::renamedElement, this, &KListModel::renamed);
    connect(document, &KCtrlFile::destroyKFile, this, [this] { reset(false); });
    connect(document, &KCtrlFile::reloaded, this, [this] {
        if (!m_loaded || !m_doc->reloadAnnounced())
            reset(true);
    });
}

void KListModel::reset(bool loaded)
{
    beginResetModel();
    m_loaded = loaded && m_doc;
    std::vector<KNameTree::Spec> rows;
    if (m_loaded)
        for (const QString& name : projectNames())
            rows.push_back({name, {}});
    m_rows.assign(rows);
    readShown(false);
    endResetModel();
}

void KListModel::layoutChanged_slot()
{
    if (!m_loaded)
        return;
    // The rows are read again once, after the last signal of an edit.
    if (m_doc && m_doc->announcing()) {
        m_syncAfterEdit = true;
        return;
    }
    std::vector<KNameTree::Spec> rows;
    for (const QString& name : projectNames())
        rows.push_back({name, {}});
    m_rows.sync(rows, *this);
    // An element moved between groups keeps its row: only the rows whose place or colour changed
    // are announced, so that views refit what changed and not every row.
    readShown(true);
}

void KListModel::trackAdded()
{
    if (!m_loaded || !m_doc)
        return;
    if (m_doc->announcing()) {
        m_syncAfterEdit = true;
        return;
    }
    if (!appendedNew())
        layoutChanged_slot();
}

bool KListModel::appendedNew()
{
    const auto& top = m_rows.root()->children;
    const int rows = static_cast<int>(top.size());
    if (rows == 0 || m_rows.size() != rows || !m_touched.isEmpty() || !m_gone.isEmpty())
        return false;
    // Elements are listed in the order they were made and a new one comes last: when the
    // project's first and last listed places still hold the rows' first and last names, the rows
    // are its first elements and only what follows is new. The names are read under the project
    // lock; the views hear of the rows after it is let go.
    QStringList added;
    {
        const KProjectLock lock;
        _KFile* file = m_doc->getKFile();
        const int count = projectNameCount();
        if (!file || count < rows)
            return false;
        const char* first = nthName(file, 0);
        const char* last = nthName(file, rows - 1);
        if (!first || !last || EngineText::fromEngine(first) != top.front()->name
            || EngineText::fromEngine(last) != top.back()->name)
            return false;
        added.reserve(count - rows);
        for (int i = rows; i < count; ++i) {
            const char* name = nthName(file, i);
            if (!name)
                return false;
            added.append(EngineText::fromEngine(name));
        }
    }
    m_rows.appendTop(added, *this);
    for (const QString& name : added)
        m_shown.insert(name, shown(name));
    return true;
}

const char* KListModel::nthName(_KFile* file, int n) const
{
    return k_getNthElement(file, n);
}

void KListModel::elementChanged(const QString& name)
{
    if (!m_loaded)
        return;
    if (m_doc && m_doc->announcing())
        m_touched.append(name);
    else
        layoutChanged_slot();
}

void KListModel::elementRemoved(const QString& name)
{
    if (m_loaded && m_doc && m_doc->announcing())
        m_gone.append(name);
    else
        layoutChanged_slot();
}

void KListModel::readTouched()
{
    const QStringList touched = std::exchange(m_touched, {});
    const QStringList gone = std::exchange(m_gone, {});
    if (!m_loaded || !m_doc)
        return;
    for (const QString& name : gone) {
        m_rows.remove(name, *this);
        m_shown.remove(name);
    }
    // Elements made meanwhile (the import group, made for a track that left its last group)
    // come last in the project's order: their rows are appended. Rows that came or went in any
    // other way bring every row in line.
    bool listed = projectNameCount() == m_rows.size() || appendedNew();
    QStringList names;
    QSet<QString> seen;
    for (const QString& name : touched)
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    // A row's place is its first visible group and its colour may follow its group's: the rows
    // below a changed element are read with it.
    for (qsizetype i = 0; listed && i < names.size(); ++i)
        for (const QString& member : m_doc->getSubElt(names[i]))
            if (!seen.contains(member)) {
                seen.insert(member);
                names.append(member);
            }
    for (const QString& name : names) {
        const QList<KNameTree::Node*> nodes = m_rows.nodes(name);
        if (!listed)
            break;
        if (nodes.isEmpty()) {
            listed = !m_doc->contains(name) || (!listsRules() && !m_doc->isTrack(name));
            continue;
        }
        const Shown current = shown(name);
        auto before = m_shown.find(name);
        if (before != m_shown.end() && *before == current)
            continue;
        m_shown.insert(name, current);
        for (KNameTree::Node* node : nodes)
            emit dataChanged(index(node->row, 0), index(node->row, 2));
    }
    if (!listed)
        layoutChanged_slot();
}

void KListModel::ruleAdded(const QString& name)
{
    if (!m_loaded || !m_doc)
        return;
    if (m_doc->announcing() || !KModels::isHidden(m_doc, name)) {
        layoutChanged_slot();
        return;
    }
    if (appendedLast(name))
        return;
    std::vector<KNameTree::Spec> rows;
    const QStringList names = projectNames();
    rows.reserve(static_cast<size_t>(names.size()));
    for (const QString& row : names)
        rows.push_back({row, {}});
    m_rows.sync(rows, *this);
    // Every other row keeps its place and colour: only a listed rule's row is read.
    if (!m_rows.nodes(name).isEmpty())
        m_shown.insert(name, shown(name));
}

KListModel::Shown KListModel::shown(const QString& name) const
{
    Shown row;
    row.location = location(name);
    const KProjectLock lock;
    _KFile* file = m_doc ? m_doc->getKFile() : nullptr;
    if (KElement* elt = file ? giveElt(file, key(name).constData()) : nullptr)
        row.colour = static_cast<quint32>(elt->color);
    return row;
}

void KListModel::readShown(bool announce)
{
    QHash<QString, Shown> now;
    const auto& children = m_rows.root()->children;
    now.reserve(static_cast<qsizetype>(children.size()));
    int first = -1;
    for (int row = 0; row <= static_cast<int>(children.size()); ++row) {
        bool changed = false;
        if (row < static_cast<int>(children.size())) {
            const QString& name = children[row]->name;
            const Shown current = shown(name);
            const auto before = m_shown.constFind(name);
            changed = announce && before != m_shown.constEnd() && !(*before == current);
            now.insert(name, current);
        }
        if (changed && first < 0)
            first = row;
        if (!changed && first >= 0) {
            emit dataChanged(index(first, 0), index(row - 1, 2));
            first = -1;
        }
    }
    m_shown.swap(now);
}

void KListModel::renamed(const QString& oldName, const QString& newName)
{
    if (!m_loaded)
        return;
    for (KNameTree::Node* node : m_rows.rename(oldName, newName))
        emit dataChanged(index(node->row, 1), index(node->row, 2), {Qt::DisplayRole});
}

void KListModel::beginMove(KNameTree::Node*, int row, KNameTree::Node*, int toRow)
{
    const bool ok = beginMoveRows({}, row, row, {}, toRow);
    Q_ASSERT(ok);
    Q_UNUSED(ok);
}

bool KListModel::appendedLast(const QString& name)
{
    // The new rule is the project's last element and every other row is listed: its row comes
    // last (or, where rules are not rows, nothing changes).
    QString previous;
    {
        const KProjectLock lock;
        _KFile* file = m_doc->getKFile();
        if (!file || !file->lastCreated || EngineText::fromEngine(file->lastCreated->name) != name)
            return false;
        if (const KElement* before = file->lastCreated->prevCreated)
            previous = EngineText::fromEngine(before->name);
    }
    const int rows = m_rows.size();
    if (!listsRules())
        return projectNameCount() == rows;
    const auto& top = m_rows.root()->children;
    if (projectNameCount() != rows + 1 || (rows > 0 && top.back()->name != previous)
        || (rows == 0) != previous.isEmpty())
        return false;
    m_rows.appendTop(name, *this);
    m_shown.insert(name, shown(name));
    return true;
}

int KListModel::projectNameCount() const
{
    const KProjectLock lock;
    _KFile* file = m_doc ? m_doc->getKFile() : nullptr;
    return file ? getEltNbr(file) : 0;
}

QStringList KListModel::projectNames() const
{
    // An import worker may be adding tracks while the GUI thread refreshes the list.
    const KProjectLock lock;
    _KFile* file = m_doc ? m_doc->getKFile() : nullptr;
    QStringList names;
    const int count = file ? getEltNbr(file) : 0;
    for (int i = 0; i < count; ++i)
        if (const char* name = k_getNthElement(file, i))
            names.append(EngineText::fromEngine(name));
    return names;
}

QString KListModel::modelIndexToQString(const QModelIndex& index) const
{
    return nameAt(index);
}

const QString& KListModel::nameAt(const QModelIndex& index) const
{
    static const QString none;
    if (!index.isValid() || index.model() != this || index.row() >= rowCount())
        return none;
    return m_rows.root()->children[index.row()]->name;
}

const QString& KListModel::sortKey(const QModelIndex& index) const
{
    static const QString none;
    if (!index.isValid() || index.model() != this || index.row() >= rowCount())
        return none;
    const KNameTree::Node* row = m_rows.root()->children[index.row()].get();
    if (row->sortKey.isNull() && !row->name.isNull())
        row->sortKey = KModels::foldedName(row->name);
    return row->sortKey;
}

QModelIndex KListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= 3)
        return QModelIndex();
    return createIndex(row, column);
}

int KListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.root()->children.size());
}

int KListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

// Where the element stands: in its first visible group, nowhere for an imported track not yet
// placed, else at the top level.
QString KListModel::location(const QString& name) const
{
    const QString parent = m_doc->getParent(name);
    if (!parent.isEmpty())
        return "(" + tr("dans ") + "\"" + parent + "\")";
    if (m_doc->isParent(KObjFile::ImportAudioGrpName, name))
        return QString();
    return tr("(à la racine)");
}

QVariant KListModel::data(const QModelIndex& index, int role) const
{
    const QString name = modelIndexToQString(index);
    // The element table may be growing in an import worker while the view paints.
    const KProjectLock lock;
    _KFile* file = m_doc ? m_doc->getKFile() : nullptr;
    KElement* elt = (file && !name.isEmpty()) ? giveElt(file, key(name).constData()) : nullptr;
    if (!elt)
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == 1)
            return name;
        if (column == 2)
            return location(name);
        return elt->type == KELT_TRACK
                   ? formatName(k_getTrackAudioFmt(file, static_cast<KTrack*>(elt->data)))
                   : QString();
    case Qt::FontRole:
        if (!m_itemBackground)
            return QVariant();
        return QFont("Tahoma", 11, column == 0 ? QFont::Bold : QFont::Normal);
    case Qt::BackgroundRole:
        // An element without a colour of its own keeps the view's dark background instead of
        // the engine's "no colour" white.
        return m_itemBackground && elt->color != KCOLOR_NONE
                   ? QVariant(QColor::fromRgb(static_cast<QRgb>(elt->color)))
                   : QVariant();
    case Qt::ForegroundRole:
        // On an author's colour the texts take the contrasting colour; on the view's own
        // background the names take the palette's text and the place its dim text.
        if (m_itemBackground && elt->color != KCOLOR_NONE)
            return textOn(QColor::fromRgb(static_cast<QRgb>(elt->color)), column == 2);
        return column == 2 ? QVariant(QGuiApplication::palette().color(QPalette::PlaceholderText))
                           : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags KListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractListModel::flags(index);
    if (index.isValid())
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList KListModel::mimeTypes() const
{
    return {KModels::EltsDragDropMimeType};
}

QMimeData* KListModel::mimeData(const QModelIndexList& indexes) const
{
    auto* data = new QMimeData;
    QStringList names;
    for (const QModelIndex& index : indexes) {
        const QString name = modelIndexToQString(index);
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    if (!names.isEmpty())
        data->setData(KModels::EltsDragDropMimeType, names.join(KModels::EltNameSep).toUtf8());
    return data;
}

KTracksModel::KTracksModel(KCtrlFile* document, QObject* parent) : KListModel(nullptr, parent)
{
    setKFile(document);
}

int KTracksModel::projectNameCount() const
{
    const KProjectLock lock;
    _KFile* file = document() ? document()->getKFile() : nullptr;
    return file ? tracksNbr(file) : 0;
}

const char* KTracksModel::nthName(_KFile* file, int n) const
{
    return k_getNthTrackName(file, n);
}

QStringList KTracksModel::projectNames() const
{
    const KProjectLock lock;
    _KFile* file = document() ? document()->getKFile() : nullptr;
    QStringList names;
    const int count = file ? tracksNbr(file) : 0;
    for (int i = 0; i < count; ++i)
        if (const char* name = k_getNthTrackName(file, i))
            names.append(EngineText::fromEngine(name));
    return names;
}
