// One channel strip of the console: an element's name, pan, level fader and text, limit
// handles, meters, mute and solo and, while editing a rule, its lock mode and a remove button.
// Every change goes to the strip's row; values shown from outside go nowhere.
#ifndef KVOLUMEWDG_H
#define KVOLUMEWDG_H

#include "KVirtualUI.h"

#include "KMeter.h"

#include <QList>
#include <QWidget>

#include <memory>

class KButton;
class KSlider;
class KSliderMax;
class KSliderMin;
class KSliderVol;
class KTextBox;
class KVolumeUI;
class QButtonGroup;
class QLineEdit;
class QSlider;

class KVolumeWdg : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Width = 90;
    static constexpr int Height = 325;

    // The strip reports to `row` and is built inside `parent`, the row's strip container.
    KVolumeWdg(QString name, KVirtualUI::KStructVol record, int verticalOrigin,
               KVirtualUI::VolUIMode mode, KVolumeUI* row, QWidget* parent);
    ~KVolumeWdg() override;

    QString getElt() const { return m_name; }
    void changeName(const QString& name);
    // What the strip holds, built or not: the level it last sent or was shown, its pan, limits,
    // lock mode, mute and solo. The parts, once built, show this and nothing else.
    const KVirtualUI::KStructVol& held() const { return m_held; }
    double getVolume() const { return m_held.level; }
    bool isEltMute() const { return m_held.mute; }
    int lockMode() const { return m_held.mode; }

    void setJaugeLeft(double value);
    void setJaugeRight(double value);
    void setMuteUI(bool on);
    void setSoloUI(bool on);
    // Holds and shows the element's level, pan, limits, lock mode, mute and solo as `record`
    // gives them, reporting nothing to the row: a strip kept while the console shows another mix.
    void showRecord(const KVirtualUI::KStructVol& record);
    void setMute(bool on);
    void setSolo(bool on);
    void zoom();
    void fixVisible(bool pinned);

    // A strip is made bare: its meters are made with the first level, paint or look at them, and
    // take levels whether it is built or not. Its row builds it when it comes into view, and Tab
    // builds it when it reaches it: its controls then join the focus chain at the strip's own
    // place.
    bool isBuilt() const { return m_parts != nullptr; }
    void build();
    // Places what Tab reaches on the strip (its controls, or the strip itself while it is not
    // built) after `previous` in the focus chain, in order, and returns the last of them. With
    // no `previous`, the first stays where it is and the others follow it.
    QWidget* chainFocusAfter(QWidget* previous);

    // The controls of a built strip; null while it is not built. The limit handles are made only
    // while editing a rule: a live mix never shows them.
    KSliderVol* fader() const { return m_parts ? m_parts->fader : nullptr; }
    KSliderMax* maxHandle() const { return m_parts ? m_parts->maxHandle : nullptr; }
    KSliderMin* minHandle() const { return m_parts ? m_parts->minHandle : nullptr; }
    QLineEdit* levelEdit() const { return m_parts ? m_parts->levelEdit : nullptr; }
    QLineEdit* panEdit() const { return m_parts ? m_parts->panEdit : nullptr; }
    KSlider* panSlider() const { return m_parts ? m_parts->panSlider : nullptr; }
    KButton* muteButton() const { return m_parts ? m_parts->mute : nullptr; }
    KButton* soloButton() const { return m_parts ? m_parts->solo : nullptr; }
    KButton* removeButton() const { return m_parts ? m_parts->remove : nullptr; }
    QButtonGroup* lockModes() const { return m_parts ? m_parts->lockModes : nullptr; }
    KMeter* meterLeft()
    {
        makeMeters();
        return m_meterLeft;
    }
    KMeter* meterRight()
    {
        makeMeters();
        return m_meterRight;
    }

public slots:
    void closeWdg();
    // Shows a level that changed elsewhere and sends no level back to the row. A locked strip's
    // limits stand at its level: they follow it, and the row is told the new limits.
    void setVolume(int level);
    void changeVolume(int level);
    void setLabel();
    void setMin();
    void setMax();
    void radioButtCheck();
    void newUserPano(int value);
    void setPano();
    void changeMute(bool on);
    void changeSolo(bool on);
    void resetWdg();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // The widgets of a built strip, children of the strip.
    struct Parts {
        KTextBox* nameBox = nullptr;
        QLineEdit* panEdit = nullptr;
        KSlider* panSlider = nullptr;
        QLineEdit* levelEdit = nullptr;
        KSliderVol* fader = nullptr;
        KSliderMax* maxHandle = nullptr;
        KSliderMin* minHandle = nullptr;
        KButton* mute = nullptr;
        KButton* solo = nullptr;
        KButton* remove = nullptr;
        QButtonGroup* lockModes = nullptr;
        // The controls Tab reaches, in the order it reaches them.
        QList<QWidget*> focusOrder;
    };

    void makeParts(Parts& parts);
    // Shows what the strip holds on its parts, sending nothing.
    void showHeld();
    void showName();
    void moveHandles();
    void repaintMeters();
    // Makes the two meters, once: a strip never painted, given a level nor asked for its meters
    // has none.
    void makeMeters();

    KVolumeUI* m_row;
    QString m_name;
    KVirtualUI::VolUIMode m_mode;
    int m_origin;
    KVirtualUI::KStructVol m_held;
    std::unique_ptr<Parts> m_parts;
    KMeter* m_meterLeft = nullptr;
    KMeter* m_meterRight = nullptr;
    // Whether the meters' repaint was asked for since the strip last painted.
    bool m_metersAsked = false;
};

#endif
