/*
 * Builds and runs the missing-audio dialog. Two label rows name the file and its track, and two
 * buttons answer by choosing a replacement or by dropping the file. The answer lives in chosen and
 * dropped. setTrack clears both before each file; the relocate button fills chosen and the drop
 * button sets dropped, each ending with an accepted result. reject clears both.
 */
#include "KCheckAudioDlg.h"

#include "AppServices.h"
#include "KFile.h"
#include "KPrompt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

KCheckAudioDlg::KCheckAudioDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("KCheckAudioDlgClass");
    // The fixed 80-pixel height keeps the dialog to its two rows and the buttons; only the width
    // can change.
    resize(306, 80);
    setMinimumHeight(80);
    setMaximumHeight(80);
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    grid->setSpacing(5);
    grid->setContentsMargins(5, 5, 5, 5);
    const auto label = [this](const char* name) {
        auto* shown = new QLabel(this);
        shown->setObjectName(name);
        return shown;
    };
    label1 = label("label1");
    labelIn1 = label("labelIn1");
    label2 = label("label2");
    labelIn2 = label("labelIn2");
    grid->addWidget(label1, 0, 0);
    grid->addWidget(labelIn1, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(labelIn2, 1, 1);
    auto* row = new QHBoxLayout;
    row->setObjectName("horizontalLayout");
    relocateButt = new QPushButton(this);
    relocateButt->setObjectName("relocateButt");
    deleteButt = new QPushButton(this);
    deleteButt->setObjectName("deleteButt");
    row->addWidget(relocateButt);
    row->addWidget(deleteButt);
    grid->addLayout(row, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    if (parent)
        AppServices::setFontParent(this, parent->font());

    label1->setText(tr("Fichier audio incorrect : "));
    label2->setText(tr("Dans la Piste : "));
    // The track row starts hidden; labelIn2 still receives the track from setTrack.
    label2->hide();
    labelIn2->hide();
    relocateButt->setText(tr("Rechercher le Fichier"));
    deleteButt->setText(tr("Effacer la Piste"));
    setWindowFlags(windowFlags() | Qt::Tool);
    setWindowTitle(tr("Chargement d'un projet Tovra"));
    connect(relocateButt, &QPushButton::released, this, &KCheckAudioDlg::relocate_slot,
            Qt::DirectConnection);
    connect(deleteButt, &QPushButton::released, this, &KCheckAudioDlg::delete_slot,
            Qt::DirectConnection);
}

void KCheckAudioDlg::setTrack(const QString& track, const QString& file)
{
    chosen.clear();
    dropped = false;
    labelIn1->setText(file);
    labelIn2->setText(track);
}

void KCheckAudioDlg::setAudioDir(const QString& dir)
{
    audioDir = dir;
}

void KCheckAudioDlg::setFilter(const QString& filter, const KStreamFormat* accepted)
{
    fileFilter = filter;
    formats = accepted;
}

void KCheckAudioDlg::relocate_slot()
{
    // Without a format list the engine would judge by the extension alone: an empty format
    // makes it open the file.
    const KStreamFormat anyFormat{};
    // Points at the local empty format when no list was given; anyFormat stays alive for every
    // use, since the loop stays in this scope.
    const KStreamFormat* filter = formats ? formats : &anyFormat;
    // Repeats the chooser until the user picks a file that checkAudioPath rates 1, or cancels; a
    // cancel returns without done(), so the dialog stays open.
    for (;;) {
        chosen = KPrompt::getOpenFileName(this, tr("Rechercher Fichier Audio"), audioDir,
                                          fileFilter);
        // A cancelled chooser goes back to the question.
        if (chosen.isEmpty())
            return;
        // The converted path is freed right after the check, before either branch, so neither the
        // break nor the next round keeps it.
        char* path = AppServices::QStringToKString(chosen);
        const bool accepted = checkAudioPath(path, filter) == 1;
        AppServices::freeKString(path);
        if (accepted)
            break;
        KPrompt::critical(this, tr("Rechercher Fichier Audio"), tr("Fichier audio non supporté !"));
        chosen.clear();
    }
    // done() rather than close(): closing would count as a rejection and abandon the opening.
    done(QDialog::Accepted);
}

void KCheckAudioDlg::delete_slot()
{
    chosen.clear();
    // chosen is cleared so getClick() is false, leaving isDropped() as the only answer set.
    dropped = true;
    done(QDialog::Accepted);
}

void KCheckAudioDlg::reject()
{
    chosen.clear();
    dropped = false;
    QDialog::reject();
}
