// A horizontally scrolling row of channel strips, one per element, which can open a zoomed row
// of a group's children in its own place. Changes go to the owner (the console or the row that
// opened this one); the row reads the document only for play status, levels, mute and solo.
#ifndef KVOLUMEUI_H
#define KVOLUMEUI_H

#include "KVirtualUI.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>

class KCtrlFile;
class KSuperUI;
class KVolumeWdg;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;

class KVolumeUI : public QWidget, public KVirtualUI
{
    Q_OBJECT
public:
    static constexpr int ColumnWidth = 90;
    static constexpr int RowHeight = 325;

    KVolumeUI(QMap<QString, KStructVol> records, bool closable, int verticalOrigin,
              KVirtualUI::VolUIMode mode, KVolumeUI* parent);
    KVolumeUI(QMap<QString, KStructVol> records, bool closable, int verticalOrigin,
              KVirtualUI::VolUIMode mode, KSuperUI* parent);
    ~KVolumeUI() override;

    // KVirtualUI: passed to the owner, except setVolume and changeName, shown here.
    void changeVolume(const QString& name, int level) override;
    void setVolume(const QString& name, int level) override;
    QMap<QString, KStructVol> getGroupInfos(const QString& group) override;
    void changeStatus(const QString& name, int lockMode, double level) override;
    void changeMin(const QString& name, int level) override;
    void changeMax(const QString& name, int level) override;
    void changeMute(const QString& name, bool on) override;
    void changeSolo(const QString& name, bool on) override;
    void changeVisible(const QString& name, bool pinned) override;
    void changeName(const QString& oldName, const QString& newName) override;
    void setPano(const QString& name, double pan) override;
    void endDrop() override;

    void setKCtrlFile(KCtrlFile* document);
    KCtrlFile* document() const { return m_document; }
    double getEltVolume(const QString& name) const;
    int getNbElt() const { return m_strips.size(); }
    QStringList getListElt() const;
    KVolumeWdg* strip(const QString& name) const { return m_byName.value(name); }
    const QList<KVolumeWdg*>& strips() const { return m_strips; }
    KVolumeUI* zoomedRow() const { return m_zoomed; }
    int horizontalScroll() const;
    bool isAllMute() const;
    void setAllMute(bool on);
    void clearAll();
    void updateMuteSolo();
    void setPixmapPath(const QString& suffix);
    // Shows the levels of the strips in the row's view (or in its zoomed row) and keeps the
    // levels for the strips that come into view later.
    void setJauge(const QMap<QString, QList<double>>& meters);
    void zoom(const QString& group);
    void resetWidgets(const QString& name);
    void switchWidgets(const QMap<QString, KStructVol>& records, bool fromDrop, int entryX,
                       int dropX);
    // Shows exactly `records`, in their order: strips of elements still shown are kept and show
    // their new values, the others go, and strips are built only for elements new to the row.
    // A zoomed row is closed.
    void showRecords(const QMap<QString, KStructVol>& records);
    // Does nothing: the row offers no menu of its own.
    void menu() {}
    // Places the strips in their columns, in list order, a strip moved away by a drag leaving
    // its column to the next. The row places its strips itself: its layout holds them in column
    // order but stays switched off, as it would lay out the whole row again for every strip
    // that scrolling shows.
    void layOutStrips();

public slots:
    void resetKVolUI();
    void closeMePlease();

signals:
    void addedElementWidget(const QString& name);
    void removedElementWidget(const QString& name, int remaining);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    KVolumeUI(QMap<QString, KStructVol> records, bool closable, int verticalOrigin,
              KVirtualUI::VolUIMode mode, QWidget* parent, KVirtualUI* owner);
    KVolumeWdg* addStrip(const QString& name, const KStructVol& record, int column);
    void removeStrip(KVolumeWdg* strip);
    void resizeContainer();
    // Builds the strips in the row's view, which show the last levels given: the others are
    // built when they come into it.
    void buildShownStrips();
    // The strips of the columns from `from` to `to` show the last levels given.
    void showLevels(int from, int to);
    // Puts what Tab reaches on the strips in the focus chain in column order, after strips were
    // added or moved.
    void orderFocus();
    // What a rule-editing row switches on for an element given a strip: the element and, for a
    // group with children, its first child.
    QStringList switchedOnForRule(const QString& name) const;

    KVirtualUI* m_owner;
    KCtrlFile* m_document = nullptr;
    // The names and records the row was built from, in name order.
    QStringList m_names;
    QList<KStructVol> m_records;
    int m_origin;
    KVirtualUI::VolUIMode m_mode;
    QList<KVolumeWdg*> m_strips;
    // The columns in the row's view when it was last scrolled, resized or changed.
    int m_viewFrom = 0;
    int m_viewTo = -1;
    // The last levels given, every element's (a shared copy of the player's map).
    QMap<QString, QList<double>> m_levels;
    QHash<QString, KVolumeWdg*> m_byName;
    KVolumeWdg* m_lastCreated = nullptr;
    KVolumeUI* m_zoomed = nullptr;
    QHBoxLayout* m_outer;
    QScrollArea* m_scroll;
    QWidget* m_container;
    QHBoxLayout* m_stripLayout;
    QLabel* m_hint;
    QPushButton* m_reset;
};

#endif
