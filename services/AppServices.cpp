/*
 * Gathers the static helpers that the program and the engine share: text and gain conversions
 * across the engine boundary, picture icons loaded lazily, file, path and version-string helpers,
 * searches over item trees, and C entry points that wrap them. Strings handed to the engine come
 * from tvr_malloc and go back through freeKString, which calls tvr_free_called before freeing. The
 * C entry points turn byte strings into QStrings with KStringToQString and turn results back with
 * QStringToKString. kQt_initAppServices creates a QApplication only when none exists, and
 * kQt_closeAppServices deletes only that one.
 */
#include "AppServices.h"

#include "AppPaths.h"
#include "DlgUpdate.h"
#include "KItem.h"
#include "tvr_utils.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QStandardItem>
#include <QStringDecoder>
#include <QUrl>
#include <QWidget>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <cstring>

char* AppServices::QStringToKString(const QString& text)
{
    // An empty text gives null rather than an allocated empty string, and a failed allocation
    // gives null too, so callers must accept null either way.
    if (text.isEmpty())
        return nullptr;
    const QByteArray bytes = text.toUtf8();
    // One extra byte holds the terminator: "é" encodes as the two bytes C3 A9, so three bytes are
    // allocated.
    char* result = static_cast<char*>(tvr_malloc(static_cast<size_t>(bytes.size()) + 1));
    if (!result)
        return nullptr;
    std::memcpy(result, bytes.constData(), static_cast<size_t>(bytes.size()));
    result[bytes.size()] = '\0';
    return result;
}

QString AppServices::KStringToQString(const char* text)
{
    if (!text)
        return QString();
    const QByteArrayView bytes(text, static_cast<qsizetype>(std::strlen(text)));
    // A stateless decoder judges this text alone, so hasError reports only invalid sequences
    // inside it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8(bytes);
    if (!utf8.hasError())
        return decoded;
    // Any invalid sequence sends the whole text to Latin-1, not just the bad bytes: "caf" followed
    // by byte E9 reads as "café".
    return QString::fromLatin1(bytes);
}

void AppServices::engineTextToUtf8(std::string& text)
{
    if (QByteArrayView(text.data(), static_cast<qsizetype>(text.size())).isValidUtf8()) {
        // The decoder drops a leading byte-order mark.
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            text.erase(0, 3);
        return;
    }
    // Each byte is converted from Latin-1 to UTF-8 by hand. A byte below 0x80 stays; any other
    // becomes two bytes, so twice the size is the most needed. Byte E9 gives C0|(E9>>6)=C3 and
    // 80|(E9&3F)=A9, the UTF-8 of é.
    std::string utf8;
    utf8.reserve(text.size() * 2);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8.push_back(c);
        } else {
            utf8.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    text.swap(utf8);
}

void AppServices::freeKString(char* text)
{
    // A null pointer returns before tvr_free_called, so the engine is told only of real releases.
    if (!text)
        return;
    tvr_free_called();
    std::free(text);
}

double AppServices::doubleToDecibel(double gain)
{
    // The engine's level of a gain that is not positive is silence.
    if (!(gain > 0.0))
        gain = 0.0;
    // A NaN gain also fails the comparison above and becomes 0.0; the level units from doubleToCB,
    // divided by ten, give decibels.
    return doubleToCB(gain) / 10.0;
}

double AppServices::decibelToDouble(double decibels)
{
    double units = decibels * 10.0;
    // NaN is replaced before the int cast below, where converting NaN would be undefined.
    if (std::isnan(units))
        units = -240.0;
    // Keep the value an int can hold, and absorb the binary error of the product (2.3 x 10 is
    // 22.999...) so that a displayed value maps back onto its own level unit.
    units = std::fmax(-1.0e6, std::fmin(1.0e6, units));
    // The nudge points away from zero so that trunc still cuts toward zero: -2.35 dB gives -23.5
    // units, nudged to -23.500000001 and cut to -23.
    const double nudged = units + (units >= 0.0 ? 1e-9 : -1e-9);
    return cBToDouble(static_cast<int>(std::trunc(nudged)));
}

double AppServices::amplitudeToDecibel(double gain)
{
    // Zero, negative and NaN gains all fail this test and read the floor.
    if (!(gain > 0.0))
        return -240.0;
    // The floor also holds tiny positive gains: below 1e-12, 20 x log10 falls under -240.
    const double decibels = std::fmax(-240.0, 20.0 * std::log10(gain));
    // Rounds to four decimals: gain 2 gives 6.020599913..., and round(60205.99913) / 1e4 is
    // 6.0206.
    return std::round(decibels * 1e4) / 1e4;
}

double AppServices::decibelToAmplitude(double decibels)
{
    // NaN gives 0.0, and the 240 dB cap keeps the result at most 1e12. Minus infinity gives 0.0
    // through pow.
    if (std::isnan(decibels))
        return 0.0;
    return std::pow(10.0, std::fmin(decibels, 240.0) / 20.0);
}

namespace {
// Every image of the file as an icon entry at device pixel ratio 1, as QIcon's own file
// loading stores them.
void addPictureImages(QIcon& icon, const QString& path)
{
    // Each image the reader yields becomes one pixmap; an unreadable file adds none and leaves the
    // icon null.
    QImageReader reader(path);
    QImage image;
    while (reader.read(&image)) {
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(1.0);
        icon.addPixmap(pixmap);
    }
}

// The "@Nx" form of the file for the screen's pixel ratio (from the ratio rounded up down to
// 2), or the file itself when there is none or the ratio is 1.
QString densePicturePath(const QString& path)
{
    // Without an application object the ratio counts as 1 and the path is kept.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    if (ratio <= 1.0)
        return path;
    // With no dot, the suffix goes at the end of the name.
    int dot = path.lastIndexOf(u'.');
    if (dot == -1)
        dot = path.size();
    QString dense = path;
    dense.insert(dot, QStringLiteral("@2x"));
    // Only the digit after "@" is rewritten, so only one-digit ratios fit, hence the cap of 9. A
    // ratio of 2.5 tries @3x, then @2x; a ratio of 1.5 tries only @2x.
    for (int n = std::min(static_cast<int>(std::ceil(ratio)), 9); n > 1; --n) {
        dense[dot + 1] = QLatin1Char(static_cast<char>('0' + n));
        if (QFile::exists(dense))
            return dense;
    }
    return path;
}

// The pictures of an icon, read when the icon is first drawn or measured: a start makes every
// command with its icon, but draws only the few in view.
class PictureIconEngine : public QIconEngine
{
public:
    explicit PictureIconEngine(const QString& path) : path(path) {}

    // Every override goes through loaded(), so the first call of any kind reads the files and
    // later calls use the held icon.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        // Traced: a 32x32 request at scale 2 asks the held icon for 16x16 at ratio 2.
        return loaded().pixmap(size / scale, scale, mode, state);
    }
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        loaded().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode,
                 QIcon::State state) override
    {
        loaded().addFile(fileName, size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().availableSizes(mode, state);
    }
    // Asking isNull also reads the files, since emptiness is known only after reading.
    bool isNull() override { return loaded().isNull(); }
    QString key() const override { return QStringLiteral("PictureIconEngine"); }
    // The copy takes the flag and the held icon too: a copy made after loading shares the
    // pictures, and a copy made before reads the files itself.
    QIconEngine* clone() const override { return new PictureIconEngine(*this); }

private:
    QIcon& loaded()
    {
        if (!read) {
            // The flag is set before reading, so an unreadable file is tried once and the icon
            // then stays empty.
            read = true;
            addPictureImages(icon, path);
            const QString dense = densePicturePath(path);
            if (dense != path)
                addPictureImages(icon, dense);
        }
        return icon;
    }

    QString path;
    QIcon icon;
    bool read = false;
};
} // namespace

QIcon AppServices::pictureIcon(const QString& path)
{
    // An empty path gives a plain null icon with no engine.
    if (path.isEmpty())
        return QIcon();
    return QIcon(new PictureIconEngine(path));
}

QPixmap AppServices::picture(const QString& path)
{
    // An unreadable path gives a null image, and so a null pixmap.
    return QPixmap::fromImage(QImage(path));
}

void AppServices::setFontParent(QWidget* widget, QFont font)
{
    if (!widget)
        return;
    widget->setFont(font);
    // findChildren already walks every depth.
    const QList<QWidget*> children = widget->findChildren<QWidget*>();
    // The font is set on each child directly, replacing any font of its own.
    for (QWidget* child : children)
        child->setFont(font);
}

QString AppServices::searchFileInList(const QStringList& items)
{
    // The longest join first: "/a/My" "Song.tvprj" names "/a/My Song.tvprj" even when a file
    // "/a/My" exists too.
    for (qsizetype count = items.size(); count > 0; --count) {
        // With the items "/a/My", "Song.tvprj" and "x", the tries are "/a/My Song.tvprj x", then
        // "/a/My Song.tvprj", then "/a/My". An empty list tries nothing.
        const QString joined = items.mid(0, count).join(' ');
        if (QFileInfo(joined).isFile())
            return joined;
    }
    return QString();
}

QString AppServices::addExtIfNec(const QString& name, const QString& ext)
{
    // Only two empty inputs give a null string. An empty ext returns the name as it is, since
    // every name ends with the empty string.
    if (name.isEmpty() && ext.isEmpty())
        return QString();
    // The match is case-sensitive: "a.TVPRJ" with ".tvprj" becomes "a.TVPRJ.tvprj".
    if (name.endsWith(ext, Qt::CaseSensitive))
        return name;
    return name + ext;
}

namespace {
// Removes every file below a folder, keeping the folders; links are removed, never followed.
bool emptyFolder(const QString& folder)
{
    // Hidden and System bring in dot files and dangling links, so these are removed too. NoSort
    // leaves the order of removal to the directory.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        // A link to a folder takes the file branch, so the link goes and its target is untouched.
        const bool ok = (entry.isSymLink() || !entry.isDir())
                            ? QFile::remove(entry.absoluteFilePath())
                            : emptyFolder(entry.absoluteFilePath());
        // Entries removed before the failing one stay removed.
        if (!ok)
            return false;
    }
    return true;
}
} // namespace

bool AppServices::removeDir(const QString& path)
{
    const QFileInfo info(path);
    // A dangling link fails exists(), because exists() looks at the target, but it is still a
    // link, so it passes here and is removed.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return false;
    if (info.isSymLink() || !info.isDir())
        return QFile::remove(path);
    return emptyFolder(path);
}

bool AppServices::openDoc(const QString& path, bool relative)
{
    if (relative) {
        // A relative path is taken from the program's folder and opened as a local file.
        const QString local = QDir::toNativeSeparators(AppPaths::programDir() + QDir::separator()
                                                       + path);
        return QDesktopServices::openUrl(QUrl::fromLocalFile(local));
    }
    // Otherwise the text is parsed leniently as a URL, not as a file path.
    return QDesktopServices::openUrl(QUrl(path, QUrl::TolerantMode));
}

bool AppServices::openPdf(const QString& path)
{
    const QFileInfo info(path);
    // The suffix test is case-sensitive, so "A.PDF" is refused, as is a missing file.
    if (!info.exists() || info.suffix() != "pdf")
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

QString AppServices::getBaseName(const QString& path, const QString& base)
{
    QString slashedPath = path;
    QString slashedBase = base;
    const QStringList pathParts = slashedPath.replace('\\', '/').split('/', Qt::SkipEmptyParts);
    const QStringList baseParts = slashedBase.replace('\\', '/').split('/', Qt::SkipEmptyParts);
    if (pathParts.size() < 2)
        return QString();
    const int start = pathParts[0].contains("http:", Qt::CaseInsensitive)
                              || pathParts[0].contains("https:", Qt::CaseInsensitive)
                          ? 1
                          : 0;
    if (pathParts.size() < start + baseParts.size())
        return QString();
    for (int i = 0; i < baseParts.size(); ++i) {
        if (!pathParts[start + i].contains(baseParts[i], Qt::CaseInsensitive))
            return QString();
    }
    return pathParts.last();
}

int AppServices::dateToInt(const QString& date)
{
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    // The parts are month name, day and year, separated by blanks; fewer than three gives 0.
    const QStringList parts = date.split(' ', Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return 0;
    QString month;
    const QString monthName = parts[0].left(3).toLower();
    for (int i = 0; i < 12; ++i) {
        if (monthName == QLatin1String(months[i]))
            month = QString("%1").arg(i + 1, 2, 10, QChar('0'));
    }
    QString day = parts[1];
    if (day.size() == 1)
        day.prepend('0');
    // The digits are joined as text before toInt, so leading zeros vanish: "Jan 5 2010" joins to
    // "00105" and gives 105, and "Sep 5 2012" gives 20905.
    return (parts[2].right(1) + month + day).toInt();
}

QString AppServices::getVersion(const QString& base, const QString& date)
{
    // Base "1.2" with "Sep 5 2012" gives "1.2.20905"; an unreadable date adds ".0".
    return base + "." + QString::number(dateToInt(date));
}

bool AppServices::versionCheckUp(bool& upToDate, const QString& current, const QString& descUrl,
                                 const QString& product, const QString& server,
                                 const QString& infoUrl, const QString& localFile, QWidget* parent,
                                 bool show, bool* unreadable)
{
    return DlgUpdate::checkup(upToDate, current, descUrl, product, server, infoUrl, localFile,
                              parent, show, unreadable);
}

KItem* AppServices::findNode(QStandardItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    // Only KItem objects can match. A plain QStandardItem, such as an invisible root, is searched
    // through but never returned.
    if (auto* item = dynamic_cast<KItem*>(root); item && item->text() == name)
        return item;
    // Only column 0 of each row is descended into; items in other columns are never searched.
    for (int row = 0; row < root->rowCount(); ++row) {
        if (KItem* found = findNode(root->child(row, 0), name))
            return found;
    }
    return nullptr;
}

bool AppServices::isAParentNode(QStandardItem* item, const QString& name)
{
    if (!item)
        return false;
    // The search starts at the children, so the item's own text never counts.
    for (int row = 0; row < item->rowCount(); ++row) {
        if (findNode(item->child(row, 0), name))
            return true;
    }
    return false;
}

void AppServices::getParentNodes(QStandardItem* item, QStringList& names, const QString& exclusion)
{
    // An item without children is neither listed nor descended into, so leaves never appear.
    if (!item || item->rowCount() == 0)
        return;
    if (item->text() != exclusion)
        names << item->text();
    // Children get an empty exclusion, so only a child with empty text is left out.
    for (int row = 0; row < item->rowCount(); ++row)
        getParentNodes(item->child(row, 0), names, QString());
}

bool AppServices::log(const QString&, bool)
{
    return true;
}

bool AppServices::log(const QStringList&)
{
    return true;
}

void AppServices::closelog()
{
}

namespace {
QApplication*& madeApplication()
{
    // Records only the application this library made. One made by the host program is never
    // recorded here, so close never deletes it.
    static QApplication* application = nullptr;
    return application;
}
} // namespace

extern "C" int kQt_initAppServices(void)
{
    // Qt needs a program name in argv[0]; the storage outlives the application object.
    static int argc = 1;
    static char programName[] = "appservices";
    static char* argv[] = {programName, nullptr};
    // Repeated calls, and a host that already has an application, make nothing; the result is 1
    // either way.
    if (!madeApplication() && !QCoreApplication::instance())
        madeApplication() = new QApplication(argc, argv);
    return 1;
}

extern "C" int kQt_closeAppServices(void)
{
    // Deleting null does nothing, so close without an init, or a second close, only resets the
    // pointer, and a later init can make a new application.
    delete madeApplication();
    madeApplication() = nullptr;
    return 1;
}

extern "C" int kQt_openDoc(const char* path)
{
    // A null path becomes a null string; the result is 1 only when openUrl reports success.
    return AppServices::openDoc(AppServices::KStringToQString(path), false) ? 1 : 0;
}

extern "C" char* kQt_getVersion(const char* base, const char* date)
{
    // The result comes from tvr_malloc and is released with freeKString. It always holds at least
    // the dot, so it is null only when allocation fails.
    return AppServices::QStringToKString(AppServices::getVersion(
        AppServices::KStringToQString(base), AppServices::KStringToQString(date)));
}

extern "C" int kQt_versionCheckUp(const char* current, const char* descUrl, const char* product,
                                  const char* server, const char* infoUrl, const char* localFile)
{
    bool upToDate = false;
    // The call passes no parent widget and asks for the dialog to be shown. upToDate is dropped,
    // so the C caller gets only checkup's own return value.
    return AppServices::versionCheckUp(
               upToDate, AppServices::KStringToQString(current),
               AppServices::KStringToQString(descUrl), AppServices::KStringToQString(product),
               AppServices::KStringToQString(server), AppServices::KStringToQString(infoUrl),
               AppServices::KStringToQString(localFile), nullptr, true)
               ? 1
               : 0;
}
