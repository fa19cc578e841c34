/*
 * Offers three choices for the not-muted level: ask each time, no minimum, or a minimum level from
 * the spin box. They are radio buttons with ids 1, 2 and 3 in an exclusive group. The spin box is
 * enabled only while id 3 is checked; buttonClicked_slot keeps it in step for clicks and
 * setNotMuteLevelMode does so for programmatic choices.
 */
#include "KNotMuteLevelUI.h"
#include "KLevelSpinBox.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

KNotMuteLevelUI::KNotMuteLevelUI(QWidget* parent) : QWidget(parent)
{
    setObjectName("KNotMuteLevelUIClass");
    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    radioButton1 = new QRadioButton(this);
    radioButton1->setObjectName("radioButton1");
    radioButton2 = new QRadioButton(this);
    radioButton2->setObjectName("radioButton2");
    radioButton3 = new QRadioButton(this);
    radioButton3->setObjectName("radioButton3");
    spinBox1 = new KLevelSpinBox(this);
    spinBox1->setObjectName("spinBox1");
    spinBox1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid->addWidget(radioButton1, 0, 0);
    // Grid rows differ from the ids: ask, then minimum level with its spin box, then no minimum.
    grid->addWidget(radioButton3, 1, 0);
    grid->addWidget(spinBox1, 1, 1);
    grid->addWidget(radioButton2, 2, 0);
    grid->setColumnStretch(2, 1);

    group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(radioButton1, 1);
    group->addButton(radioButton2, 2);
    group->addButton(radioButton3, 3);
    connect(group, &QButtonGroup::idClicked, this, &KNotMuteLevelUI::buttonClicked_slot);

    radioButton1->setText(tr("Me demander quoi faire"));
    radioButton2->setText(tr("Ne pas définir de volume minimum"));
    radioButton3->setText(tr("Volume minimum de la piste"));
    // The starting state matches id 1, so the spin box starts disabled.
    radioButton1->setChecked(true);
    spinBox1->setEnabled(false);
}

int KNotMuteLevelUI::getNotMuteLevelMode() const
{
    if (radioButton1->isChecked())
        return SonaricEnums::NotMuteAsk;
    return radioButton2->isChecked() ? SonaricEnums::NotMuteNoMinLevel
                                     : SonaricEnums::NotMuteMinLevel;
}

void KNotMuteLevelUI::setNotMuteLevelMode(SonaricEnums::ENotMuteLevel mode)
{
    // isHidden, not isVisible: a panel not shown yet still offers the ask choice.
    if (mode == SonaricEnums::NotMuteAsk && !radioButton1->isHidden())
        radioButton1->setChecked(true);
    else if (mode == SonaricEnums::NotMuteNoMinLevel)
        radioButton2->setChecked(true);
    else
        radioButton3->setChecked(true);
    // setChecked does not emit idClicked, so the spin box is synced here by hand. A request to ask
    // while the ask choice is hidden falls through to the minimum-level choice.
    buttonClicked_slot(group->checkedId());
}

void KNotMuteLevelUI::setMinLevel(int level)
{
    spinBox1->setValue(level);
}

int KNotMuteLevelUI::getMinLevelCB() const
{
    return spinBox1->value();
}

void KNotMuteLevelUI::setVisibleAlwaysAsk(bool visible)
{
    // The ask choice is moved away from before it is hidden, so a hidden button is never the
    // checked one.
    if (!visible && radioButton1->isChecked())
        setNotMuteLevelMode(SonaricEnums::NotMuteMinLevel);
    radioButton1->setVisible(visible);
}

void KNotMuteLevelUI::buttonClicked_slot(int id)
{
    spinBox1->setEnabled(id == 3);
}
