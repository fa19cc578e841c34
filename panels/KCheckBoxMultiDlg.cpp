/*
 * Asks how a stereo file is to be converted to mono: overwrite it, write a copy named with a
 * suffix, or write a copy under another name, with a box to remember the answer. The choice widget
 * numbers its options from 1, and getChoose and setChoose translate between those numbers and the
 * EImportStereo values. accept() refuses to close while the suffix choice holds an unusable
 * suffix.
 */
#include "KCheckBoxMultiDlg.h"

#include "AppServices.h"
#include "KPrompt.h"
#include "KStereoConvertUI.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

KCheckBoxMultiDlg::KCheckBoxMultiDlg(const QString& fileName, QWidget* parent) : QDialog(parent)
{
    setObjectName("KCheckBoxMultiDlgClass");
    resize(496, 188);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName("verticalLayout");
    checkBox = new QCheckBox(this);
    checkBox->setObjectName("checkBox");
    verticalLayout->addWidget(checkBox);
    auto* row = new QHBoxLayout;
    row->setObjectName("horizontalLayout");
    row->addStretch();
    acceptButt = new QPushButton(this);
    acceptButt->setObjectName("acceptButt");
    rejectButt = new QPushButton(this);
    rejectButt->setObjectName("rejectButt");
    row->addWidget(acceptButt);
    row->addWidget(rejectButt);
    verticalLayout->addLayout(row);

    convert = new KStereoConvertUI(this);
    // Inserted at index 0, so the choices sit above the remember box and the buttons.
    verticalLayout->insertWidget(0, convert);
    setWindowTitle(tr("Conversion d'une piste stéréo en mono"));

    const QFileInfo file(fileName);
    convert->setFirstLabel(tr("Pour convertir le fichier stéréo") + " \"" + file.absoluteFilePath()
                           + "\"\n" + tr("en mono, vous souhaitez :"));
    convert->setText(1, tr("Ecraser le fichier stéréo existant"));
    convert->setText(2, tr("Créer un nouveau fichier avec un suffixe : "));
    // For "/music/take.01.wav" this passes "/music/take.01" and ".wav", because completeBaseName
    // keeps every dot but the last.
    convert->setLabels(file.absolutePath() + "/" + file.completeBaseName(), "." + file.suffix());
    convert->setLineEditText("_mono");
    convert->setText(3, tr("Créer un nouveau fichier avec un autre nom"));
    convert->setText(4, QString());

    checkBox->setText(tr("Se souvenir de ma réponse"));
    acceptButt->setText(tr("Ok"));
    rejectButt->setText(tr("Annuler"));
    if (parent)
        AppServices::setFontParent(this, parent->font());

    // Suffix is the starting choice, matching the "_mono" default set above.
    setChoose(SonaricEnums::ConvertWithSuffix);
    connect(acceptButt, &QPushButton::clicked, this, &KCheckBoxMultiDlg::accept);
    connect(rejectButt, &QPushButton::clicked, this, &KCheckBoxMultiDlg::reject);
}

SonaricEnums::EImportStereo KCheckBoxMultiDlg::getChoose() const
{
    switch (convert->getChoose()) {
    case 1:
        return SonaricEnums::ConvertOverwrite;
    case 2:
        return SonaricEnums::ConvertWithSuffix;
    // Option 3 and any other number, such as 4, read as another name.
    default:
        return SonaricEnums::ConvertOtherName;
    }
}

void KCheckBoxMultiDlg::setChoose(SonaricEnums::EImportStereo choice)
{
    // Any value other than overwrite or another name, including the suffix one, selects option 2.
    if (choice == SonaricEnums::ConvertOverwrite)
        convert->setChoose(1);
    else if (choice == SonaricEnums::ConvertOtherName)
        convert->setChoose(3);
    else
        convert->setChoose(2);
}

QString KCheckBoxMultiDlg::getLineEditText() const
{
    return convert->getLineEditText();
}

void KCheckBoxMultiDlg::setLineEditText(const QString& text)
{
    convert->setLineEditText(text);
}

bool KCheckBoxMultiDlg::isChecked() const
{
    return checkBox->isChecked();
}

void KCheckBoxMultiDlg::accept()
{
    const QString suffix = getLineEditText();
    // Only the suffix choice is checked. "_mono" passes, while "", "a/b", "x\y" or "..x" keep the
    // dialog open; the other choices accept any text.
    if (getChoose() == SonaricEnums::ConvertWithSuffix
        && (suffix.isEmpty() || suffix.contains('/') || suffix.contains('\\')
            || suffix.contains(".."))) {
        KPrompt::critical(
            this, windowTitle(),
            tr("Suffixe incorrect : il doit être non vide et sans séparateur de dossier !"));
        return;
    }
    QDialog::accept();
}
