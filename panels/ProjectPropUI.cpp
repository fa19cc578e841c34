#include "ProjectPropUI.h"

#include <QDate>
#include <algorithm>

#include "AppServices.h"
#include "DlgInputUI.h"
#include "KBandLinkValid.h"
#include "KObjFile.h"
#include "KPrompt.h"
#include "SncButton.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Keys of the two links that have their own fields: setMediaSong keeps them out of the table, and
// saveMediaSong writes them from the fields.
const QString BandLinkKey = "RAVERUREZI_BANDLINK";
const QString ITunesLinkKey = "iTUNES_LINK";
// The year box's value below 1900: no year, shown blank and never written.
const int NoYear = 1899;
// Pixel height of each table row, also used as the vertical header's default section size.
const int RowHeight = 20;

// Creates an empty right-aligned label with the given object name in cell (row, column); setTexts
// later finds it by that name and gives it its text.
QLabel* caption(QWidget* parent, const char* name, QGridLayout* grid, int row, int column)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, column);
    return label;
}

// Creates a T owned by parent and named for findChild.
template <typename T> T* named(QWidget* parent, const char* name)
{
    auto* widget = new T(parent);
    widget->setObjectName(name);
    return widget;
}
} // namespace

ProjectPropUI::ProjectPropUI(QWidget* parent) : QWidget(parent)
{
    // The style sheet before the form: set afterwards, it would polish every field again.
    setStyleSheet(
        "QLabel {border: 0px;}QTableWidget {border: 1px solid darkgray;border-radius: 0px;}");
    buildForm();
    AppServices::setFontParent(this, parent->font());
    setTexts();
    // bandLinkAcceptable calls validate on validator() directly, so the validator must be in place
    // before textChanged is connected and before init runs.
    bandLinkLineEdit->setValidator(new KBandLinkValid(this));

    // The help buttons go into column 4 of rows 3 and 4, right of each link's check button in
    // column 3; the grid is found by the name buildForm gave it.
    auto* grid = findChild<QGridLayout*>("infoGrid");
    const QPixmap help(":/Img/Help");
    const QPixmap hand(":/Img/HandMouse");
    SncButton* helpButtons[2];
    for (int row : {3, 4}) {
        auto* button = new SncButton(this);
        button->setObjectName(row == 3 ? "helpBandLink" : "helpITunes");
        // Without the help image, the icon size falls back to 16 by 16 pixels.
        button->setIcon(help, help, help.isNull() ? QSize(16, 16) : help.size());
        button->setText(QString());
        if (!hand.isNull())
            button->setCursor(QCursor(hand, hand.width() / 2, hand.height() / 2));
        grid->addWidget(button, row, 4);
        // helpButtons[0] belongs to the band link row and helpButtons[1] to the iTunes row,
        // matching the connects below.
        helpButtons[row - 3] = button;
    }

    tableWidget->setColumnCount(2);
    tableWidget->setHorizontalHeaderLabels(
        {tr("Nom de la propriété"), tr("Valeur de la propriété")});
    tableWidget->horizontalHeader()->setDefaultAlignment(Qt::AlignHCenter);
    tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    tableWidget->verticalHeader()->setDefaultSectionSize(RowHeight);

    connect(addPropButton, &QPushButton::released, this, &ProjectPropUI::addPropAction);
    connect(modifyButton, &QPushButton::released, this, &ProjectPropUI::modifyAction);
    connect(deleteButton, &QPushButton::released, this, &ProjectPropUI::deleteAction);
    connect(bandLinkLineEdit, &QLineEdit::textChanged, this, &ProjectPropUI::bandLinkChanged);
    connect(checkButton, &QPushButton::released, this, &ProjectPropUI::checkAction);
    connect(checkLink, &QPushButton::released, this, &ProjectPropUI::checkAction_2);
    connect(helpButtons[0], &QPushButton::released, this, &ProjectPropUI::infoAction);
    connect(helpButtons[1], &QPushButton::released, this, &ProjectPropUI::infoAction_2);
    init();
    // At least 150 and 250 pixels, and never less than the column's whole title.
    const int names = std::max(150, tableWidget->horizontalHeader()->sectionSizeHint(0));
    const int values = std::max(250, tableWidget->horizontalHeader()->sectionSizeHint(1));
    tableWidget->setColumnWidth(0, names);
    tableWidget->setColumnWidth(1, values);
    // The two extra pixels leave room for the table's 1-pixel border from the style sheet; with
    // the minimums, the table is at least 150 + 250 + 2 = 402 pixels wide.
    tableWidget->setMinimumWidth(names + values + 2);
}

// Creates the form's widgets and layouts without texts; setTexts and the constructor find parts of
// it by object name, so the names here must match theirs.
void ProjectPropUI::buildForm()
{
    setObjectName("ProjectPropUIClass");
    resize(486, 358);
    auto* outer = new QVBoxLayout(this);
    auto* groupBox = named<QGroupBox>(this, "groupBox");
    outer->addWidget(groupBox);
    auto* box = new QVBoxLayout(groupBox);

    // Captions sit in columns 0 and 2 and fields in 1 and 3; right-hand fields span into column 4,
    // and the link fields span columns 1–2 with their check buttons in column 3.
    auto* grid = new QGridLayout;
    grid->setObjectName("infoGrid");
    titleLineEdit = named<QLineEdit>(groupBox, "titleLineEdit");
    albumLineEdit = named<QLineEdit>(groupBox, "albumLineEdit");
    authorLineEdit = named<QLineEdit>(groupBox, "authorLineEdit");
    styleComboBox = named<QComboBox>(groupBox, "styleComboBox");
    copyrightLineEdit = named<QLineEdit>(groupBox, "copyrightLineEdit");
    yearSpinBox = named<QSpinBox>(groupBox, "yearSpinBox");
    bandLinkLineEdit = named<QLineEdit>(groupBox, "bandLinkLineEdit");
    checkButton = named<QPushButton>(groupBox, "checkButton");
    iTunesLink = named<QLineEdit>(groupBox, "iTunesLink");
    checkLink = named<QPushButton>(groupBox, "checkLink");
    caption(groupBox, "titleLabel", grid, 0, 0);
    grid->addWidget(titleLineEdit, 0, 1);
    caption(groupBox, "albumLabel", grid, 0, 2);
    grid->addWidget(albumLineEdit, 0, 3, 1, 2);
    caption(groupBox, "authorLabel", grid, 1, 0);
    grid->addWidget(authorLineEdit, 1, 1);
    caption(groupBox, "styleLabel", grid, 1, 2);
    grid->addWidget(styleComboBox, 1, 3, 1, 2);
    caption(groupBox, "copyrightLabel", grid, 2, 0);
    grid->addWidget(copyrightLineEdit, 2, 1);
    caption(groupBox, "yearLabel", grid, 2, 2);
    grid->addWidget(yearSpinBox, 2, 3, 1, 2);
    caption(groupBox, "bandLinkLabel", grid, 3, 0);
    grid->addWidget(bandLinkLineEdit, 3, 1, 1, 2);
    grid->addWidget(checkButton, 3, 3);
    caption(groupBox, "iTunesLabel", grid, 4, 0);
    grid->addWidget(iTunesLink, 4, 1, 1, 2);
    grid->addWidget(checkLink, 4, 3);
    box->addLayout(grid);

    auto* line = named<QFrame>(groupBox, "line");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet("QFrame {background: black; color: black; border: 2px solid black;}");
    box->addWidget(line);

    // The table covers rows 1–5 of columns 0–3; the buttons stack in column 4, and the expanding
    // spacer under them keeps them at the top.
    auto* tableGrid = new QGridLayout;
    auto* listLabel = named<QLabel>(groupBox, "listLabel");
    tableWidget = named<QTableWidget>(groupBox, "tableWidget");
    addPropButton = named<QPushButton>(groupBox, "AddProp_Button");
    modifyButton = named<QPushButton>(groupBox, "modifyButton");
    deleteButton = named<QPushButton>(groupBox, "deleteButton");
    tableGrid->addWidget(listLabel, 0, 0, 1, 4);
    tableGrid->addWidget(tableWidget, 1, 0, 5, 4);
    tableGrid->addWidget(addPropButton, 1, 4, 2, 1);
    tableGrid->addWidget(modifyButton, 3, 4);
    tableGrid->addWidget(deleteButton, 4, 4);
    tableGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 4);
    box->addLayout(tableGrid);

    // The range starts at NoYear, which the special value text shows as a blank, so 1899 reads as
    // no year and 1900 to 2100 as years.
    yearSpinBox->setRange(NoYear, 2100);
    yearSpinBox->setSpecialValueText(" ");
    styleComboBox->setEditable(true);
    // Item 0 is empty so that init's setCurrentIndex(0) leaves the style blank; the box is
    // editable, so a style outside the list can also be typed.
    styleComboBox->addItem(QString());
    // QT_TRANSLATE_NOOP only marks each name for extraction in the ProjectPropUIClass context;
    // translate looks it up in that same context at run time.
    for (const char* style : {QT_TRANSLATE_NOOP("ProjectPropUIClass", "Blues"),
                              QT_TRANSLATE_NOOP("ProjectPropUIClass", "Classic"),
                              QT_TRANSLATE_NOOP("ProjectPropUIClass", "Hip-Hop"),
                              QT_TRANSLATE_NOOP("ProjectPropUIClass", "Jazz"),
                              QT_TRANSLATE_NOOP("ProjectPropUIClass", "Pop"),
                              QT_TRANSLATE_NOOP("ProjectPropUIClass", "Metal"),
                              QT_TRANSLATE_NOOP("ProjectPropUIClass", "Rap"),
                              QT_TRANSLATE_NOOP("ProjectPropUIClass", "RnB"),
                              QT_TRANSLATE_NOOP("ProjectPropUIClass", "Rock"),
                              QT_TRANSLATE_NOOP("ProjectPropUIClass", "Soul"),
                              QT_TRANSLATE_NOOP("ProjectPropUIClass", "World Music")})
        styleComboBox->addItem(QCoreApplication::translate("ProjectPropUIClass", style));
}

// Gives every caption and button its translated text; each label named here must already exist
// from buildForm.
void ProjectPropUI::setTexts()
{
    findChild<QGroupBox*>("groupBox")->setTitle(tr("Propriétés du projet"));
    const QPair<const char*, QString> captions[] = {
        {"titleLabel", tr("Titre :")},
        {"albumLabel", tr("Album :")},
        {"authorLabel", tr("Auteur :")},
        {"styleLabel", tr("Style :")},
        {"copyrightLabel", tr("Copyright :")},
        {"yearLabel", tr("Année :")},
        {"bandLinkLabel", tr("Lien permanent Raverurezi :")},
        {"iTunesLabel", tr("Lien iTunes :")},
        {"listLabel", tr("Liste des propriétés :")}};
    for (const auto& entry : captions)
        findChild<QLabel*>(entry.first)->setText(entry.second);
    // The same tip goes on both the caption and its field.
    const QString bandTip = tr("Insérez le lien permanent de votre groupe, par exemple "
                               "http://www.raverurezi.example/mon-groupe");
    findChild<QLabel*>("bandLinkLabel")->setToolTip(bandTip);
    bandLinkLineEdit->setToolTip(bandTip);
    const QString iTunesTip = tr("Insérez votre lien iTunes.");
    findChild<QLabel*>("iTunesLabel")->setToolTip(iTunesTip);
    iTunesLink->setToolTip(iTunesTip);
    for (QPushButton* button : {checkButton, checkLink}) {
        button->setText(tr("Vérifiez URL"));
        button->setToolTip(tr("Ouvrir un navigateur Internet avec cette URL."));
    }
    addPropButton->setText(tr("Ajouter"));
    modifyButton->setText(tr("Modifier"));
    deleteButton->setText(tr("Supprimer"));
}

// Blanks the form for a new project: empty fields, the current year, an empty style, no table
// rows, and the row and check buttons disabled.
void ProjectPropUI::init()
{
    for (QLineEdit* edit : {titleLineEdit, authorLineEdit, copyrightLineEdit, albumLineEdit,
                            bandLinkLineEdit, iTunesLink})
        edit->clear();
    // A new song is dated this year.
    yearSpinBox->setValue(QDate::currentDate().year());
    styleComboBox->setCurrentIndex(0);
    // setCurrentIndex(0) selects the empty item, and setEditText also clears any text typed into
    // the editable box.
    styleComboBox->setEditText(QString());
    setRowButtonsEnabled(false);
    checkButton->setEnabled(false);
    tableWidget->setRowCount(0);
}

// Fills the form from document and always returns true; the year passes through setDefineInfo as
// text, so a year of 0 becomes NoYear.
bool ProjectPropUI::setMediaSong(KObjFile* document)
{
    // The table shows the document's properties once, also when shown again.
    tableWidget->setRowCount(0);
    setRowButtonsEnabled(false);
    setDefineInfo(Snc::Album, document->getAlbum());
    setDefineInfo(Snc::Year, QString::number(document->getYear()));
    setDefineInfo(Snc::Title, document->getTitle());
    setDefineInfo(Snc::Copyright, document->getCopyright());
    setDefineInfo(Snc::Author, document->getAuthor());
    setDefineInfo(Snc::Style, document->getStyle());
    setDefineInfo(Snc::BandLink, document->getMediaInfo(BandLinkKey));
    setDefineInfo(Snc::ITunesLink, document->getMediaInfo(ITunesLinkKey));
    const QStringList others = document->getOtherMediaInfos();
    // The list is read as alternating names and values; i + 1 < size skips a trailing name that
    // has no value. With 5 entries, only pairs (0,1) and (2,3) are used.
    for (int i = 0; i + 1 < others.size(); i += 2)
        if (others[i] != BandLinkKey && others[i] != ITunesLinkKey)
            setUserValue(others[i], others[i + 1]);
    return true;
}

// Returns false on a null document, on a table row with an empty name or value, or when the
// document refuses a write. Writes happen in this order: general fields, band link, iTunes link,
// then table rows.
bool ProjectPropUI::saveMediaSong(KObjFile* document)
{
    if (!document)
        return false;
    const QStringList names = getUserLabels();
    const QStringList values = getUserValues();
    // A property the document would refuse fails the save before anything is removed.
    for (int row = 0; row < names.size(); ++row)
        if (names[row].isEmpty() || values[row].isEmpty())
            return false;
    // The old media info is removed first, so afterwards the document holds only what this method
    // writes.
    document->clearMediaInfo();
    const QString title = getDefineInfo(Snc::Title);
    const QString author = getDefineInfo(Snc::Author);
    const QString copyright = getDefineInfo(Snc::Copyright);
    const QString album = getDefineInfo(Snc::Album);
    const QString style = getDefineInfo(Snc::Style);
    // With a year, setGenMediaInfo writes the five general fields and the year in one call.
    // Without one, each non-empty field is written alone under its key, and no year is written.
    if (yearSpinBox->value() != NoYear) {
        if (!document->setGenMediaInfo(title, author, copyright, album, style,
                                       yearSpinBox->value()))
            return false;
    } else {
        const QPair<const char*, QString> fields[] = {{"TITLE", title},
                                                      {"AUTHOR", author},
                                                      {"COPYRIGHT", copyright},
                                                      {"ALBUM", album},
                                                      {"STYLE", style}};
        for (const auto& field : fields)
            if (!field.second.isEmpty() && !document->setMediaInfo(field.first, field.second))
                return false;
    }
    const QString bandLink = getDefineInfo(Snc::BandLink);
    // getDefineInfo returns a null string when the validator does not accept the link, and then
    // nothing is written under BandLinkKey.
    if (!bandLink.isNull() && !document->setMediaInfo(BandLinkKey, bandLink))
        return false;
    // The iTunes link is written only when the field is not empty.
    if (!iTunesLink->text().isEmpty() && !document->setMediaInfo(ITunesLinkKey, iTunesLink->text()))
        return false;
    // Table rows are written last, in the table's display order, sorted by name.
    for (int row = 0; row < names.size(); ++row)
        if (!document->setMediaInfo(names[row], values[row]))
            return false;
    return true;
}

void ProjectPropUI::setDefineInfo(Snc::EMediaSong item, const QString& text)
{
    switch (item) {
    case Snc::Album:
        albumLineEdit->setText(text);
        break;
    case Snc::Title:
        titleLineEdit->setText(text);
        break;
    case Snc::Year: {
        // 0 or a text that is no number: the project has no year.
        const int year = text.toInt();
        // For example, "0" or "abc" gives NoYear (shown blank), "1850" is raised to 1900, and
        // "2024" stays; setValue clamps anything above 2100 to the range.
        yearSpinBox->setValue(year == 0 ? NoYear : qMax(year, 1900));
        break;
    }
    case Snc::Author:
        authorLineEdit->setText(text);
        break;
    case Snc::Copyright:
        copyrightLineEdit->setText(text);
        break;
    case Snc::Style:
        styleComboBox->setEditText(text);
        break;
    case Snc::BandLink:
        bandLinkLineEdit->setText(text);
        break;
    case Snc::ITunesLink:
        iTunesLink->setText(text);
        break;
    }
}

// Year gives an empty string for NoYear, and BandLink gives a null string when the link is not
// acceptable; the other items return their field's text as it stands.
QString ProjectPropUI::getDefineInfo(Snc::EMediaSong item) const
{
    switch (item) {
    case Snc::Album:
        return albumLineEdit->text();
    case Snc::Title:
        return titleLineEdit->text();
    case Snc::Year:
        return yearSpinBox->value() == NoYear ? QString("") : QString::number(yearSpinBox->value());
    case Snc::Author:
        return authorLineEdit->text();
    case Snc::Copyright:
        return copyrightLineEdit->text();
    case Snc::Style:
        // In an editable combo box, currentText is the edited text, so a typed style is returned
        // even if it is not in the list.
        return styleComboBox->currentText();
    case Snc::BandLink:
        return bandLinkAcceptable() ? bandLinkLineEdit->text() : QString();
    case Snc::ITunesLink:
        return iTunesLink->text();
    }
    return QString();
}

// The link alone decides, wherever the cursor stands in the field.
bool ProjectPropUI::bandLinkAcceptable() const
{
    // validate takes non-const references and may change them, so it is given copies and the
    // field's own text stays as it is.
    QString text = bandLinkLineEdit->text();
    int end = text.size();
    return bandLinkLineEdit->validator()->validate(text, end) == QValidator::Acceptable;
}

// Inserts the row at the top, then sorts by name so the row moves to where its name belongs; with
// a row present, modify and delete are enabled.
void ProjectPropUI::setUserValue(const QString& name, const QString& value)
{
    tableWidget->insertRow(0);
    tableWidget->setItem(0, 0, new QTableWidgetItem(name));
    tableWidget->setItem(0, 1, new QTableWidgetItem(value));
    tableWidget->setRowHeight(0, RowHeight);
    tableWidget->sortItems(0, Qt::AscendingOrder);
    setRowButtonsEnabled(true);
}

// Returns the names in display order, index for index with getUserValues; saveMediaSong pairs the
// two lists by that index.
QStringList ProjectPropUI::getUserLabels() const
{
    QStringList names;
    for (int row = 0; row < tableWidget->rowCount(); ++row)
        names << tableWidget->item(row, 0)->text();
    return names;
}

QStringList ProjectPropUI::getUserValues() const
{
    QStringList values;
    for (int row = 0; row < tableWidget->rowCount(); ++row)
        values << tableWidget->item(row, 1)->text();
    return values;
}

// Opens the input dialog, prefilled when name is not null. Returns the two texts, or an empty list
// on cancel, on a result that is not two texts, or on a blank name or value.
QStringList ProjectPropUI::askProperty(const QString& name, const QString& value)
{
    QString first = name;
    QString second = value;
    // A null name, as from addPropAction, opens empty fields; an empty but non-null name still
    // prefills.
    const bool preset = !name.isNull();
    const QStringList texts = DlgInputUI::openInputDialog(
        tr("Nom de la propriété"), tr("Valeur de la propriété"), preset ? &first : nullptr,
        preset ? &second : nullptr, nullptr);
    if (texts.size() != 2)
        return {};
    // The project keeps no property without a name or a value: such a row would make every
    // later save fail.
    if (texts[0].trimmed().isEmpty() || texts[1].isEmpty()) {
        KPrompt::warning(this, tr("Propriétés du projet"),
                         tr("Une propriété doit avoir un nom et une valeur."));
        return {};
    }
    return texts;
}

void ProjectPropUI::addPropAction()
{
    const QStringList texts = askProperty(QString(), QString());
    if (texts.isEmpty())
        return;
    // The row is appended at the end and then moved into name order by the sort.
    const int row = tableWidget->rowCount();
    tableWidget->insertRow(row);
    tableWidget->setItem(row, 0, new QTableWidgetItem(texts[0]));
    tableWidget->setItem(row, 1, new QTableWidgetItem(texts[1]));
    tableWidget->setRowHeight(row, RowHeight);
    tableWidget->sortItems(0, Qt::AscendingOrder);
    // Only the first row needs to enable the buttons; when rows already exist, they are already
    // on.
    if (row == 0)
        setRowButtonsEnabled(true);
}

void ProjectPropUI::modifyAction()
{
    // currentRow is -1 when no row is current.
    const int row = tableWidget->currentRow();
    if (row < 0)
        return;
    const QStringList texts = askProperty(tableWidget->item(row, 0)->text(),
                                          tableWidget->item(row, 1)->text());
    if (texts.isEmpty())
        return;
    // The edited row is not sorted again, so a new name keeps its place until the next insert
    // sorts the table.
    tableWidget->item(row, 0)->setText(texts[0]);
    tableWidget->item(row, 1)->setText(texts[1]);
}

void ProjectPropUI::deleteAction()
{
    const int row = tableWidget->currentRow();
    if (row < 0)
        return;
    tableWidget->removeRow(row);
    // Removing the last row disables modify and delete again.
    if (tableWidget->rowCount() == 0)
        setRowButtonsEnabled(false);
}

void ProjectPropUI::setRowButtonsEnabled(bool enabled)
{
    modifyButton->setEnabled(enabled);
    deleteButton->setEnabled(enabled);
}

void ProjectPropUI::bandLinkChanged(const QString&)
{
    // The check button can open a browser only for a link the validator accepts.
    checkButton->setEnabled(bandLinkAcceptable());
}

void ProjectPropUI::checkAction()
{
    // QUrl parses the field's text as given, and openUrl passes it to the desktop's handler.
    QDesktopServices::openUrl(QUrl(bandLinkLineEdit->text()));
}

void ProjectPropUI::checkAction_2()
{
    QDesktopServices::openUrl(QUrl(iTunesLink->text()));
}

void ProjectPropUI::infoAction()
{
    KPrompt::information(this, tr("Aide"),
                         tr("Insérez le lien permanent de la page de votre groupe sur Raverurezi, "
                            "par exemple http://www.raverurezi.example/mon-groupe"));
}

void ProjectPropUI::infoAction_2()
{
    KPrompt::information(this, tr("Aide"), tr("Insérez votre lien iTunes."));
}
