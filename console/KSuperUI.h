// The mixing console: the master strip and a row of channel strips, one per element, either
// mixing the document live (mode 0) or editing one level rule (mode 1). Every change goes
// through the document; the console keeps no level of its own.
#ifndef KSUPERUI_H
#define KSUPERUI_H

#include "KVirtualUI.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>

class KCtrlFile;
class KMasterMix;
class KRubberBand;
class KVolumeUI;
class QPushButton;
class QVBoxLayout;

// Owns the master strip and one KVolumeUI row, and implements KVirtualUI so that a row built with
// this console as its parent takes it as owner.
class KSuperUI : public QWidget, public KVirtualUI
{
    Q_OBJECT
public:
    // KVolumeUI rows take the same verticalOrigin and mode; there RuleEdit places the reset button
    // 180 below the origin instead of 90.
    KSuperUI(KCtrlFile* document, int verticalOrigin, KVirtualUI::VolUIMode mode,
             QWidget* parent = nullptr);
    ~KSuperUI() override;

    // KVirtualUI
    void changeVolume(const QString& name, int level) override;
    void setVolume(const QString& name, int level) override;
    // KVolumeUI::zoom builds its zoomed row from the map returned here for the group; an empty map
    // gives a row without strips, while an empty group name opens no row at all.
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
    void activeExternConnections(bool on);
    void setRulesMix(bool on) { m_rulesMix = on; }
    void setPixmapPath(const QString& suffix) { m_pixmapSuffix = suffix; }
    int getActiveElementsNb() const;
    bool isFix(const QString& name) const;
    void updateMasterInfo(double pan, int level);

    KMasterMix* master() const { return m_master; }
    // Null until a row is built, since the field starts as nullptr.
    KVolumeUI* row() const { return m_row; }
    QString currentRule() const { return m_currentRule; }
    bool isModified() const { return m_modified; }
    int depth() const { return m_depth; }
    QStringList depthList() const { return m_depthList; }
    KRubberBand* sourceMarker() const { return m_sourceMarker; }
    KRubberBand* dropMarker() const { return m_dropMarker; }

public slots:
    void setLevel(int depth);
    void moveUp();
    void moveDown();
    void resetUI();
    void selectItem(QStringList names);
    void setChangedVolumes(QStringList names);
    // KVolumeUI::setJauge reads each list's index 0 as the left level and index 1 as the right,
    // skipping a side the list lacks, and keeps the whole map for strips that scroll into view
    // later.
    void updateSliders(QMap<QString, QList<double>> meters, double left, double right);
    void allMute(bool on);
    void allClear();
    // KVolumeUI emits addedElementWidget only for strips placed or moved by a drop, not for strips
    // added when play status changes.
    void addedWidgetSlot(const QString& name);
    // Matches KVolumeUI::removedElementWidget, whose count is the number of strips before the
    // removal minus one: a row of 5 strips sends 4.
    void removedWidgetSlot(const QString& name, int count);
    void newRule_slot(const QString& rule, const QString& comment);
    void switchRule_slot(QString rule);
    void removeRule_slot(const QString& rule);
    void renameRule_slot(const QString& oldName, const QString& newName);
    void saveRule_slot();
    void checkSaveForModidf();

signals:
    void needsSelectItem(QStringList names);
    void dropWithoutRule(QStringList names);
    void needsSwitchToLAstRule();
    void needsRuleListUpdate();
    void mustStopPlayer();
    void mutedState(double level);
    void masterPanChanged(double pan);
    void masterLvlChanged(int level);
    void changedMix();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    KStructVol record(const QString& name) const;
    QMap<QString, KStructVol> records(const QStringList& names) const;
    QStringList playing(const QStringList& names) const;
    void initVolUI(const QStringList& names);
    void deleteRow();
    void saveDefaultLevels();
    void showMasterMute(bool on);
    void markModified();
    // resetUI, once for all the signals of one edit.
    void elementsChanged();
    void editAnnounced();
    // The element names a drop carries that may become strips: no empty, reserved, unknown or
    // repeated names.
    QStringList droppedNames(const QString& text) const;

    KCtrlFile* m_document;
    int m_origin;
    KVirtualUI::VolUIMode m_mode;
    KMasterMix* m_master;
    KVolumeUI* m_row = nullptr;
    QVBoxLayout* m_rowBox;
    QPushButton* m_up;
    QPushButton* m_down;
    int m_depth = 0;
    QStringList m_depthList;
    QStringList m_pinned;
    QString m_currentRule;
    bool m_rulesMix = false;
    bool m_modified = false;
    bool m_allMuted = false;
    bool m_bulkMute = false;
    QString m_pixmapSuffix;
    // KVolumeUI::switchWidgets ignores its entry position and picks the first column from the
    // scroll plus the drop position over ColumnWidth (90): scroll 180 and drop 50 give (180 + 50)
    // / 90 = column 2, capped at the strip count.
    int m_entryX = 0;
    int m_dropX = 0;
    bool m_dragging = false;
    KRubberBand* m_sourceMarker = nullptr;
    KRubberBand* m_dropMarker = nullptr;
    bool m_resetAfterEdit = false;
};

#endif
