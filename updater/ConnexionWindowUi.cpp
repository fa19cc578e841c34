/*
 * Builds an always-on-top tool dialog with a title, a status line, a progress bar and a centred
 * Cancel button. The owner feeds it text, bar value and bar maximum through setters, and listens
 * to cancelPressed and nextPressed.
 */
#include "ConnexionWindowUi.h"

#include "UpdaterTitle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ConnexionWindowUi::ConnexionWindowUi(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      m_title(new QLabel(tr("Connexion to Tovra Server"), this)), m_status(new QLabel(this)),
      m_bar(new QProgressBar(this)), m_cancel(new QPushButton(tr("Cancel"), this))
{
    // QFont::Black is the heaviest weight, and stretch 112 widens the letters by 12 percent.
    QFont titleFont(QStringLiteral("Tahoma"), 9, QFont::Black);
    titleFont.setStretch(112);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignHCenter);
    m_status->setFont(QFont(QStringLiteral("Tahoma"), 9, QFont::Light));
    m_bar->setRange(0, 100);
    m_bar->setAlignment(Qt::AlignCenter);

    // Stretches on both sides keep the button centred.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 10, 5, 5);
    layout->addWidget(m_title);
    layout->addWidget(m_status);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    setMinimumWidth(300);
    setWindowTitle(updaterTitle());

    // pressed fires as the button goes down, before any release.
    connect(m_cancel, &QPushButton::pressed, this, &ConnexionWindowUi::cancelPressed);
}

void ConnexionWindowUi::setNextEnabled(bool enabled)
{
    // Only true emits nextPressed, and it does so at once; false does nothing.
    if (enabled)
        emit nextPressed();
}

void ConnexionWindowUi::addStatusConnexion(const QString& text)
{
    m_status->setText(text);
}

void ConnexionWindowUi::setValueProgressBar(int value)
{
    m_bar->setValue(value);
}

// This replaces the 100 set in the constructor, so a later value is measured against the new
// total.
void ConnexionWindowUi::setTotalOnBarFile(int total)
{
    m_bar->setMaximum(total);
}
