// Flat models of the open project: KListModel lists every element with its audio format and its
// place in the tree; KTracksModel lists the tracks alone. Rows follow the project's element
// order and are announced one change at a time. GUI thread only.
#ifndef KLISTMODEL_H
#define KLISTMODEL_H

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include "KCtrlFile.h"
#include "KNameTree.h"

class KListModel : public QAbstractListModel, private KNameTree::Listener
{
    Q_OBJECT

public:
    KListModel(KCtrlFile* document, QObject* parent = nullptr);

    void setItemBackground(bool on);
    QString modelIndexToQString(const QModelIndex& index) const;
    // The row's name as the model holds it (the names column's text without a copy); empty for
    // an index of no row.
    const QString& nameAt(const QModelIndex& index) const;
    // The row's name as the views sort names (KModels::foldedName), kept with the row until it
    // is renamed; empty for an index of no row.
    const QString& sortKey(const QModelIndex& index) const;

    QModelIndex index(int row, int column = 0,
                      const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

public slots:
    void setKFile(KCtrlFile* document);
    // Brings the rows in line with the project.
    void layoutChanged_slot();

protected:
    // The names the model lists, in order, and how many there are.
    virtual QStringList projectNames() const;
    virtual int projectNameCount() const;
    // Whether rules are among the rows.
    virtual bool listsRules() const { return true; }
    KCtrlFile* document() const { return m_doc; }

private:
    void reset(bool loaded);
    void renamed(const QString& oldName, const QString& newName);
    QString location(const QString& name) const;
    // What a structure edit can change in a row: its place and its colour.
    struct Shown {
        QString location;
        quint32 colour = 0;
        bool operator==(const Shown& other) const
        {
            return colour == other.colour && location == other.location;
        }
    };
    Shown shown(const QString& name) const;
    // Reads every row's place and colour again; with `announce`, the rows whose place or colour
    // differ from what was shown are announced by dataChanged, a run of neighbours at a time.
    void readShown(bool announce);
    // A new rule: a hidden one is no one's visible group, so only its own row can be new.
    void ruleAdded(const QString& name);
    // An element changed in place (moved between groups, bounds, colour): its row and the rows
    // below it in the tree are read again; any other change brings every row in line.
    void elementChanged(const QString& name);
    // An element went: during an announced edit its rows are removed at its end.
    void elementRemoved(const QString& name);
    // After an edit announced by several signals that only removed elements or changed them in
    // place: the gone rows are removed, the elements it made appended and the touched ones read
    // again.
    void readTouched();
    // A track added: it goes among the imported tracks, which changes no other row's place, so
    // while the rows are the project's first elements the elements made since are appended as
    // rows without reading the others (an import adds tracks one by one from its worker);
    // otherwise every row is brought in line.
    void trackAdded();
    // Appends the project's elements after the listed ones; false, with nothing changed, when
    // the rows are not the project's first elements.
    bool appendedNew();
    // The project's nth element (or track, where only tracks are rows); under the project lock.
    virtual const char* nthName(_KFile* file, int n) const;
    // Lists a hidden rule that is the project's last element without reading the other rows;
    // false when the rows are not the project's but for it.
    bool appendedLast(const QString& name);

    void beginInsert(KNameTree::Node*, int first, int last) override
    {
        beginInsertRows({}, first, last);
    }
    void endInsert() override { endInsertRows(); }
    void beginRemove(KNameTree::Node*, int first, int last) override
    {
        beginRemoveRows({}, first, last);
    }
    void endRemove() override { endRemoveRows(); }
    void beginMove(KNameTree::Node*, int row, KNameTree::Node*, int toRow) override;
    void endMove() override { endMoveRows(); }

    QPointer<KCtrlFile> m_doc;
    bool m_itemBackground = false;
    bool m_loaded = false;
    KNameTree m_rows;
    QHash<QString, Shown> m_shown;
    bool m_syncAfterEdit = false;
    // The elements an edit being announced changed in place; m_syncAfterEdit when rows may
    // have come or gone.
    QStringList m_touched;
    // The elements an edit being announced removed.
    QStringList m_gone;
};

class KTracksModel : public KListModel
{
    Q_OBJECT

public:
    KTracksModel(KCtrlFile* document, QObject* parent = nullptr);

protected:
    QStringList projectNames() const override;
    int projectNameCount() const override;
    bool listsRules() const override { return false; }
    const char* nthName(_KFile* file, int n) const override;
};

#endif
