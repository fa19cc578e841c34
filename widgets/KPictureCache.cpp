/*
 * Loads pictures from the resource tree and keeps each result in a process-wide hash keyed by
 * name, drawn size and device pixel ratio, so repeated requests return the stored pixmap. A second
 * hash keyed by name alone holds the unsized picture, with its alpha channel dropped when every
 * pixel is opaque. Nothing is evicted until clear empties both.
 */
#include "KPictureCache.h"

#include <QFile>
#include <QHash>
#include <QImage>

namespace {
// A picture's name, drawn size and density. Widgets ask for their pictures on every paint and
// every build, hundreds of times in a console: the key is compared as it is, never formatted.
struct Key {
    QString name;
    QSize size;
    qreal ratio;
    bool operator==(const Key& other) const
    {
        return name == other.name && size == other.size && ratio == other.ratio;
    }
};

size_t qHash(const Key& key, size_t seed = 0)
{
    return qHashMulti(seed, key.name, key.size.width(), key.size.height(), key.ratio);
}

QHash<Key, QPixmap>& cache()
{
    static QHash<Key, QPixmap> pictures;
    return pictures;
}

QHash<QString, QPixmap>& opaqueCache()
{
    static QHash<QString, QPixmap> pictures;
    return pictures;
}

QString resourcePath(const QString& name)
{
    // A name without the resource prefix gets it, so "Design/x" and ":/Design/x" load the same
    // file but are cached under separate keys.
    return name.startsWith(":/") ? name : ":/" + name;
}
}

QPixmap KPictureCache::pixmap(const QString& name, QSize size, qreal devicePixelRatio)
{
    const Key key{name, size, devicePixelRatio};
    auto found = cache().constFind(key);
    if (found != cache().constEnd())
        return *found;

    const QString path = resourcePath(name);
    QPixmap source;
    // On dense screens a file named with "@2x" appended is tried first, as PNG; if it is missing
    // or fails, the plain file is loaded.
    const QString dense = path + "@2x";
    if (devicePixelRatio > 1.0 && QFile::exists(dense))
        source.load(dense, "PNG");
    if (source.isNull())
        source.load(path);
    // An invalid or empty size keeps the loaded picture's own size and density.
    if (!source.isNull() && size.isValid() && !size.isEmpty()) {
        // For example, 40x20 at ratio 1.5 needs 60x30 pixels; the picture is stretched to that,
        // ignoring its aspect ratio, and marked 1.5 so it draws at 40x20.
        const QSize pixels = size * devicePixelRatio;
        if (source.size() != pixels)
            source = source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        source.setDevicePixelRatio(devicePixelRatio);
    }
    // Failed loads are stored too, as null pixmaps, so a missing name is not searched for again
    // until clear.
    cache().insert(key, source);
    return source;
}

QPixmap KPictureCache::opaquePixmap(const QString& name)
{
    auto found = opaqueCache().constFind(name);
    if (found == opaqueCache().cend())
        found = opaqueCache().insert(name, withoutUnusedAlpha(pixmap(name)));
    return *found;
}

QPixmap KPictureCache::withoutUnusedAlpha(const QPixmap& picture)
{
    if (picture.isNull() || !picture.hasAlphaChannel())
        return picture;
    // Any pixel below full alpha returns the picture unchanged.
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return picture;
    }
    // Without an alpha channel the picture can be drawn without blending; the density is carried
    // over so it keeps its drawn size.
    QPixmap opaque = QPixmap::fromImage(image.convertToFormat(QImage::Format_RGB32));
    opaque.setDevicePixelRatio(picture.devicePixelRatio());
    return opaque;
}

void KPictureCache::clear()
{
    cache().clear();
    opaqueCache().clear();
}
