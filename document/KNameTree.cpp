/*
 * Keeps a tree of named nodes, where each node owns its children and knows its parent and row,
 * plus a name index that maps each name to every node bearing it, so names may repeat. assign
 * builds the tree silently. appendTop, remove, orderTop, move, sync and syncBelow tell the
 * Listener through a begin and end pair around every insertion, removal or move, so a model can
 * relay them as they happen. sync works in three steps: unsettle every node below the start, place
 * each level in spec order reusing unsettled nodes of the same name, then prune the unsettled
 * tails that remain. Walks use explicit stacks, so deep trees cost no recursion.
 */
#include "KNameTree.h"

#include <QSet>

KNameTree::Node::~Node()
{
    // Descendants are moved into one flat stack and destroyed one at a time, each emptied first. A
    // deep chain then never nests one destructor call per level.
    std::vector<std::unique_ptr<Node>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<Node> last = std::move(pending.back());
        pending.pop_back();
        for (auto& child : last->children)
            pending.push_back(std::move(child));
        last->children.clear();
    }
}

KNameTree::Spec::~Spec()
{
    // Same flat teardown as Node, for the nested specs.
    std::vector<Spec> pending = std::move(children);
    while (!pending.empty()) {
        Spec last = std::move(pending.back());
        pending.pop_back();
        for (Spec& child : last.children)
            pending.push_back(std::move(child));
        last.children.clear();
    }
}

KNameTree::KNameTree()
{
    // unsettle only clears the flag on descendants, so the root keeps it; the root is in no name
    // list.
    m_root.settled = true;
}

void KNameTree::assign(const std::vector<Spec>& top)
{
    // No listener is told: KListModel::reset wraps this in its own model reset.
    m_root.children.clear();
    m_byName.clear();
    m_count = 0;
    // One table of the right size rather than one rehash per doubling.
    qsizetype specs = 0;
    // Counts every spec at every depth, so duplicates are counted too. For specs a, b, a it
    // reserves 3 entries for 2 names, which is an upper bound.
    std::vector<const std::vector<Spec>*> levels{&top};
    while (!levels.empty()) {
        const std::vector<Spec>* level = levels.back();
        levels.pop_back();
        specs += static_cast<qsizetype>(level->size());
        for (const Spec& spec : *level)
            if (!spec.children.empty())
                levels.push_back(&spec.children);
    }
    m_byName.reserve(specs);
    build(&m_root, top);
}

// Depth first in spec order, with a stack of the levels being filled instead of a call per level.
void KNameTree::build(Node* parent, const std::vector<Spec>& specs)
{
    struct Level {
        Node* parent;
        const std::vector<Spec>* specs;
        size_t next;
    };
    std::vector<Level> work{{parent, &specs, 0}};
    while (!work.empty()) {
        // This reference points into `work`. It is not used after the push below, which may
        // reallocate.
        Level& level = work.back();
        if (level.next == level.specs->size()) {
            work.pop_back();
            continue;
        }
        const Spec& spec = (*level.specs)[level.next++];
        Node* under = level.parent;
        auto node = std::make_unique<Node>();
        node->name = spec.name;
        node->parent = under;
        // Rows follow append order. For [a{b,c}, d], nodes are made a, b, c, d, with a at row 0
        // and d at row 1 under the parent, and b at 0 and c at 1 under a.
        node->row = static_cast<int>(under->children.size());
        node->settled = true;
        m_byName[spec.name].append(node.get());
        ++m_count;
        under->children.push_back(std::move(node));
        if (!spec.children.empty())
            work.push_back({under->children.back().get(), &spec.children, 0});
    }
}

void KNameTree::forget(Node* node)
{
    // Takes the node and all its descendants out of the name index and the count, but leaves them
    // in the tree. The caller erases them from their parent. A name whose list empties leaves the
    // index.
    std::vector<Node*> work{node};
    while (!work.empty()) {
        Node* n = work.back();
        work.pop_back();
        for (auto& child : n->children)
            work.push_back(child.get());
        auto found = m_byName.find(n->name);
        if (found != m_byName.end()) {
            found->removeOne(n);
            if (found->isEmpty())
                m_byName.erase(found);
        }
        --m_count;
    }
}

void KNameTree::renumber(Node* parent, int from)
{
    for (int i = from; i < static_cast<int>(parent->children.size()); ++i)
        parent->children[i]->row = i;
}

int KNameTree::depth(const Node* node)
{
    int depth = 0;
    // The root is at depth 0, a top-level node at 1, and a null node at 0.
    for (; node && node->parent; node = node->parent)
        ++depth;
    return depth;
}

void KNameTree::appendTop(const QString& name, Listener& listener)
{
    appendTop(QStringList{name}, listener);
}

void KNameTree::appendTop(const QStringList& names, Listener& listener)
{
    if (names.isEmpty())
        return;
    // With 3 rows, appending {x, y} is announced once as rows 3 to 4.
    const int first = static_cast<int>(m_root.children.size());
    listener.beginInsert(&m_root, first, first + static_cast<int>(names.size()) - 1);
    for (const QString& name : names) {
        auto node = std::make_unique<Node>();
        node->name = name;
        node->parent = &m_root;
        node->row = static_cast<int>(m_root.children.size());
        node->settled = true;
        m_byName[name].append(node.get());
        ++m_count;
        m_root.children.push_back(std::move(node));
    }
    listener.endInsert();
}

void KNameTree::remove(const QString& name, Listener& listener)
{
    // A node below another of that name goes with it: the list is read again after each one.
    for (QList<Node*> shown = nodes(name); !shown.isEmpty(); shown = nodes(name)) {
        // Removing row 1 of [a, b, c] renumbers c to row 1. Each node removed is announced on its
        // own.
        Node* node = shown.first();
        Node* parent = node->parent;
        const int row = node->row;
        listener.beginRemove(parent, row, row);
        forget(node);
        parent->children.erase(parent->children.begin() + row);
        renumber(parent, row);
        listener.endRemove();
    }
}

bool KNameTree::orderTop(const QStringList& names, Listener& listener)
{
    auto& top = m_root.children;
    if (names.size() != static_cast<qsizetype>(top.size()))
        return false;
    // Fails with nothing moved when the counts differ or a wanted name has no top row.
    QHash<QString, Node*> shown;
    shown.reserve(names.size());
    for (const auto& node : top)
        shown.insert(node->name, node.get());
    for (const QString& name : names)
        if (!shown.contains(name))
            return false;
    // Rows before `row` already hold their names, so a node that must move comes from a later row.
    // [a, b, c] ordered as [c, a, b] takes one move of c to row 0.
    for (int row = 0; row < static_cast<int>(names.size()); ++row) {
        Node* node = shown.value(names[row]);
        if (node->row != row)
            move(node, &m_root, row, listener);
    }
    return true;
}

QList<KNameTree::Node*> KNameTree::rename(const QString& oldName, const QString& newName)
{
    // Nobody is told: KListModel::renamed announces the rows itself. The cleared sort key is
    // folded again when next asked. Nodes already named newName keep their place in its list. An
    // unknown oldName returns an empty list.
    const QList<Node*> renamed = m_byName.take(oldName);
    for (Node* node : renamed) {
        node->name = newName;
        node->sortKey = QString();
        m_byName[newName].append(node);
    }
    return renamed;
}

// Counts the names of the specs and of all their descendants.
static void countNames(const std::vector<KNameTree::Spec>& specs, QHash<QString, int>& counts)
{
    std::vector<const std::vector<KNameTree::Spec>*> work{&specs};
    while (!work.empty()) {
        const std::vector<KNameTree::Spec>* level = work.back();
        work.pop_back();
        for (const KNameTree::Spec& spec : *level) {
            // Only whether a name is counted matters to placeLevel: a node whose name is wanted
            // anywhere is kept for moving.
            ++counts[spec.name];
            if (!spec.children.empty())
                work.push_back(&spec.children);
        }
    }
}

static void unsettle(KNameTree::Node* node)
{
    std::vector<KNameTree::Node*> work{node};
    while (!work.empty()) {
        KNameTree::Node* n = work.back();
        work.pop_back();
        for (auto& child : n->children) {
            // The start node itself stays settled, so only what lies below it can be taken or
            // dropped.
            child->settled = false;
            work.push_back(child.get());
        }
    }
}

void KNameTree::sync(const std::vector<Spec>& top, Listener& listener)
{
    // Placing reuses nodes anywhere in the tree. A node taken into a new group is moved, not
    // removed and inserted again.
    QHash<QString, int> wanted;
    countNames(top, wanted);
    unsettle(&m_root);
    place(&m_root, top, wanted, listener);
    prune(&m_root, listener);
}

void KNameTree::syncBelow(Node* node, const std::vector<Spec>& children, Listener& listener)
{
    // Only the nodes below `node` may be taken or dropped: the others stay settled.
    QHash<QString, int> wanted;
    countNames(children, wanted);
    unsettle(node);
    place(node, children, wanted, listener);
    prune(node, listener);
}

KNameTree::Node* KNameTree::unsettled(const QString& name, const Node* preferredParent) const
{
    // An unsettled node under the preferred parent wins. Otherwise the first unsettled one in
    // index order is used, and otherwise null.
    Node* elsewhere = nullptr;
    for (Node* node : m_byName.value(name)) {
        if (node->settled)
            continue;
        if (node->parent == preferredParent)
            return node;
        if (!elsewhere)
            elsewhere = node;
    }
    return elsewhere;
}

void KNameTree::move(Node* node, Node* to, int toRow, Listener& listener)
{
    Node* from = node->parent;
    const int row = node->row;
    // The listener gets the destination as counted before the move, as beginMoveRows expects,
    // while the tree inserts at `at`.
    listener.beginMove(from, row, to, toRow);
    std::unique_ptr<Node> owned = std::move(from->children[row]);
    from->children.erase(from->children.begin() + row);
    // Within one parent, a later destination counts the rows before the move.
    const int at = (from == to && toRow > row) ? toRow - 1 : toRow;
    owned->parent = to;
    to->children.insert(to->children.begin() + at, std::move(owned));
    renumber(from, row);
    // Moving b from row 1 of [a, b, c, d] to toRow 4 erases it, inserts at 3 to give [a, c, d, b],
    // and renumbers from row 1.
    renumber(to, from == to ? qMin(row, at) : at);
    listener.endMove();
}

// Each node's level is placed before the levels below it, depth first in spec order; a placed
// node stays where it is until the end, so the stack may hold it.
void KNameTree::place(Node* parent, const std::vector<Spec>& specs,
                      const QHash<QString, int>& wanted, Listener& listener)
{
    std::vector<std::pair<Node*, const std::vector<Spec>*>> work{{parent, &specs}};
    while (!work.empty()) {
        const auto [node, wantedHere] = work.back();
        work.pop_back();
        placeLevel(node, *wantedHere, wanted, listener);
        // Pushed in reverse so the first spec's subtree is placed first. After placeLevel,
        // children[i] is the node for specs[i].
        for (int i = static_cast<int>(wantedHere->size()) - 1; i >= 0; --i)
            work.push_back({node->children[i].get(), &(*wantedHere)[i].children});
    }
}

void KNameTree::placeLevel(Node* parent, const std::vector<Spec>& specs,
                           const QHash<QString, int>& wanted, Listener& listener)
{
    QSet<QString> here;
    for (const Spec& spec : specs)
        here.insert(spec.name);
    // Children wanted nowhere go at once; children wanted elsewhere wait at the end, where a
    // later step can move them, so that the rows kept here stay in their order.
    for (int i = static_cast<int>(parent->children.size()) - 1; i >= 0; --i) {
        const QString& name = parent->children[i]->name;
        if (here.contains(name) || wanted.contains(name))
            continue;
        // Neighbours wanted nowhere go in one removal. With [a, x, y, b] and wanted {a, b}, rows 1
        // to 2 go together, then the scan resumes before x.
        int first = i;
        while (first > 0 && !here.contains(parent->children[first - 1]->name)
               && !wanted.contains(parent->children[first - 1]->name))
            --first;
        listener.beginRemove(parent, first, i);
        for (int r = first; r <= i; ++r)
            forget(parent->children[r].get());
        parent->children.erase(parent->children.begin() + first, parent->children.begin() + i + 1);
        renumber(parent, first);
        listener.endRemove();
        i = first;
    }
    // Nodes named elsewhere move to the end in their order, so [a, m, b] with specs [a, b] becomes
    // [a, b, m], where a later level may take m.
    std::vector<Node*> leaving;
    for (auto& child : parent->children)
        if (!here.contains(child->name))
            leaving.push_back(child.get());
    for (Node* node : leaving)
        if (node->row != static_cast<int>(parent->children.size()) - 1)
            move(node, parent, static_cast<int>(parent->children.size()), listener);

    for (int i = 0; i < static_cast<int>(specs.size()); ++i) {
        const QString& name = specs[i].name;
        Node* current = i < static_cast<int>(parent->children.size()) ? parent->children[i].get()
                                                                      : nullptr;
        // Rows before i are settled by now, so an unsettled node of this parent that has the name
        // sits at row i or later. It is reused; otherwise one from elsewhere is moved in or a new
        // one inserted.
        if (!(current && !current->settled && current->name == name)) {
            current = unsettled(name, parent);
            if (current) {
                move(current, parent, i, listener);
            } else {
                listener.beginInsert(parent, i, i);
                auto node = std::make_unique<Node>();
                node->name = name;
                node->parent = parent;
                current = node.get();
                m_byName[name].append(current);
                ++m_count;
                parent->children.insert(parent->children.begin() + i, std::move(node));
                // This also gives the new node its row.
                renumber(parent, i);
                listener.endInsert();
            }
        }
        current->settled = true;
    }
}

// Below each node first (its settled rows in order), then the node's own unsettled tail.
void KNameTree::prune(Node* parent, Listener& listener)
{
    struct Level {
        Node* node;
        int kept;
        int next;
    };
    auto settledRows = [](const Node* node) {
        int kept = 0;
        while (kept < static_cast<int>(node->children.size()) && node->children[kept]->settled)
            ++kept;
        return kept;
    };
    // Only a node's leading run of settled children is kept; all after it are removed in one call.
    // Kept children are pruned before their parent's tail.
    std::vector<Level> work{{parent, settledRows(parent), 0}};
    while (!work.empty()) {
        Level& level = work.back();
        if (level.next < level.kept) {
            Node* child = level.node->children[level.next++].get();
            work.push_back({child, settledRows(child), 0});
            continue;
        }
        Node* node = level.node;
        const int kept = level.kept;
        work.pop_back();
        // The tail is at the end, so removing it leaves the kept rows' numbers unchanged.
        const int last = static_cast<int>(node->children.size()) - 1;
        if (kept > last)
            continue;
        listener.beginRemove(node, kept, last);
        for (int r = kept; r <= last; ++r)
            forget(node->children[r].get());
        node->children.erase(node->children.begin() + kept, node->children.end());
        listener.endRemove();
    }
}
