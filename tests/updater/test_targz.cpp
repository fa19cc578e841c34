/*
 * Checks that TarGz::unpack accepts archives written by GNU tar in gnu and pax formats, gzip
 * streams of several members and GNU headers with times set, and that it refuses damaged gzip
 * data, bytes after the zero padding, an overlong tail, overlong names, too many members and a
 * total size past the cap. Helpers build each archive either through the gzip and tar tools or as
 * headers patched and re-checksummed by hand. One table gives each archive with its cap and either
 * the expected tree or part of the error; a loop unpacks each one into the same output folder and
 * then empties it.
 */
#include "TarGz.h"
#include "UpdateFixtures.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray gzip(const QByteArray& data)
{
    // "-n" keeps the name and time out of the gzip header, so the same input always gives the same
    // bytes.
    return gzipFilter({QStringLiteral("-n"), QStringLiteral("-c")}, data);
}

QByteArray gunzip(const QByteArray& data)
{
    return gzipFilter({QStringLiteral("-d"), QStringLiteral("-c")}, data);
}

// What GNU tar writes for the folder source, packed from inside it ("./" first).
QByteArray gnuTar(const QString& source, const QStringList& options)
{
    QProcess tar;
    // Packing "." from inside the folder given by -C makes every name start with "./", and "-"
    // sends the archive to standard output.
    tar.start(QStringLiteral("tar"), options + QStringList{"--owner=0", "--group=0", "-C", source, "-czf", "-", "."});
    tar.waitForFinished(-1);
    return tar.readAllStandardOutput();
}

// A GNU-format header (magic "ustar  ") whose access and change times are set: they sit where a
// POSIX header keeps its name prefix.
QByteArray gnuHeaderWithTimes(const QByteArray& name, const QByteArray& content)
{
    QByteArray header = tarHeader(TarMember{name, content}, content.size());
    // The eight bytes at 257 hold the magic and the version, so GNU's "ustar  \0" replaces both.
    header.replace(257, 8, QByteArray("ustar  \0", 8));
    header.replace(345, 12, QByteArray("14515340520") + '\0');
    header.replace(357, 12, QByteArray("14515340521") + '\0');
    // The checksum is summed over the block with its own field read as eight spaces, then stored
    // as six octal digits, a NUL and a space.
    header.replace(148, 8, QByteArray(8, ' '));
    int sum = 0;
    for (char c : header)
        sum += static_cast<unsigned char>(c);
    header.replace(148, 8, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
    // For content "A", this adds 511 zero bytes to fill the 512-byte block, then two zero blocks
    // that end the archive.
    return header + content + QByteArray((512 - content.size() % 512) % 512, '\0') + QByteArray(1024, '\0');
}

TEST(TarGzUnpack, WhatCommonToolsWriteIsAcceptedAndDamageOrExcessRefused)
{
    QTemporaryDir root;
    const QString base = QDir::cleanPath(root.path());
    const QByteArray longName = QByteArray(120, 'l');
    writeFile(base + "/src/a", "A");
    writeFile(base + "/src/sub/" + longName, "long");
    const QMap<QString, QByteArray> sourceTree{{"a", "A"}, {"sub/", ""}, {"sub/" + longName, "long"}};
    const QByteArray plain = makeTarGz({{"f", "content"}});
    const QByteArray tar = gunzip(plain);
    // The gzip trailer is a 4-byte CRC followed by a 4-byte length, so fromEnd 8 flips a CRC bit
    // and fromEnd 4 flips a length bit.
    auto changed = [](QByteArray bytes, qsizetype fromEnd) {
        bytes[bytes.size() - fromEnd] = char(bytes[bytes.size() - fromEnd] ^ 1);
        return bytes;
    };
    QList<TarMember> manyFiles, manyFolders;
    // The loop runs MaxHeaders + 1 times, one more than allowed; all the folder headers share the
    // name "d/", so repeated headers must count too.
    for (int i = 0; i <= TarGz::MaxHeaders; ++i) {
        manyFiles << TarMember{"f" + QByteArray::number(i), {}};
        manyFolders << TarMember{"d/", {}, '5'};
    }
    // A GNU long-name row naming a path of 5,000 characters made of short folder names, which
    // only the length bound refuses.
    QByteArray deepName;
    while (deepName.size() < 4990)
        deepName += "folder/";
    // 713 pieces of 7 characters make 4991; cutting to 4990 drops the last '/', and "/last" brings
    // the name to 4995.
    deepName = deepName.left(4990) + "/last";
    const QByteArray longLink = deepName + '\0';
    QByteArray overlong = tarHeader(TarMember{"././@LongLink", longLink, 'L'}, longLink.size());
    overlong[156] = 'L';
    // The size field holds 4996, the name plus its NUL, as eleven octal digits: "00000011604".
    overlong.replace(124, 12, QByteArray::number(longLink.size(), 8).rightJustified(11, '0') + '\0');
    overlong.replace(148, 8, QByteArray(8, ' '));
    int sum = 0;
    for (char c : overlong)
        sum += static_cast<unsigned char>(c);
    overlong.replace(148, 8, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
    // 4996 % 512 is 388, so 124 zero bytes fill the last data block.
    overlong += longLink + QByteArray((512 - longLink.size() % 512) % 512, '\0');
    overlong += tarHeader(TarMember{"x", "X"}, 1) + "X" + QByteArray(511, '\0') + QByteArray(1024, '\0');
    // Members filling the cap exactly, and a tail of zero blocks as tar's record padding leaves.
    QByteArray atCap = gunzip(makeTarGz({{"a", QByteArray(60000, 'a')}, {"b", QByteArray(40000, 'b')}}));
    // Twenty zero blocks are tar's usual 10240-byte record padding; the two members total exactly
    // the 100000-byte cap.
    atCap += QByteArray(20 * 512, '\0');
    const struct {
        const char* what;
        QByteArray archive;
        qint64 cap;
        QMap<QString, QByteArray> expected; // when accepted
        const char* cause;                  // nullptr: accepted
    } cases[] = {
        {"GNU tar with a ./ root and a long name", gnuTar(base + "/src", {"--format=gnu"}), 1 << 20, sourceTree, nullptr},
        {"pax headers", gnuTar(base + "/src", {"--format=pax"}), 1 << 20, sourceTree, nullptr},
        {"two gzip members", gzip(tar.left(700)) + gzip(tar.mid(700)), 1 << 20, {{"f", "content"}}, nullptr},
        {"GNU header with times set", gzip(gnuHeaderWithTimes("a", "A")), 1 << 20, {{"a", "A"}}, nullptr},
        {"CRC of the data altered", changed(plain, 8), 1 << 20, {}, "damaged"},
        {"length of the data altered", changed(plain, 4), 1 << 20, {}, "damaged"},
        {"second member's CRC altered", gzip(tar.left(700)) + changed(gzip(tar.mid(700)), 8), 1 << 20, {}, "damaged"},
        {"zero padding after the last gzip member", plain + QByteArray(3000, '\0'), 1 << 20, {{"f", "content"}}, nullptr},
        {"data after the zero padding", plain + QByteArray(100, '\0') + "x", 1 << 20, {}, "damaged"},
        {"members filling the cap exactly, then a long tail", gzip(atCap), 100000,
         {{"a", QByteArray(60000, 'a')}, {"b", QByteArray(40000, 'b')}}, nullptr},
        {"tail longer than its bound", gzip(gunzip(plain) + QByteArray(TarGz::MaxTailSize + 512, '\0')), 1 << 20, {},
         "after its end"},
        {"GNU long name of 5,000 characters", gzip(overlong), 1 << 20, {}, "unsafe archive member"},
        {"trailer missing", plain.left(plain.size() - 8), 1 << 20, {}, "ends too early"},
        {"more members than allowed", makeTarGz(manyFiles), 1 << 20, {}, "more than 10000 members"},
        {"folder header repeated", makeTarGz(manyFolders), 1 << 20, {}, "more than 10000 members"},
        // The cap holds for all members together, not for each one.
        {"two members of 0.6 of the cap", makeTarGz({{"a", QByteArray(60000, 'a')}, {"b", QByteArray(60000, 'b')}}),
         100000, {}, "unpacks to more than 100000 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString archive = base + "/archive.tgz";
        const QString folder = base + "/out";
        ASSERT_TRUE(writeFile(archive, c.archive));
        TarGz::Control control;
        QString error;
        const bool ok = TarGz::unpack(archive, folder, c.cap, &control, &error);
        // A case is accepted exactly when it names no cause.
        EXPECT_EQ(ok, c.cause == nullptr) << error.toStdString();
        if (c.cause) {
            EXPECT_TRUE(error.contains(QLatin1String(c.cause))) << error.toStdString();
        } else {
            EXPECT_EQ(snapshot(folder), c.expected);
        }
        // Unpacking never touches the tree the GNU tar cases were packed from.
        EXPECT_EQ(snapshot(base + "/src"), sourceTree);
        // Every case uses the same output folder, so removing it gives the next case an empty
        // start.
        QDir(folder).removeRecursively();
    }
}

} // namespace
