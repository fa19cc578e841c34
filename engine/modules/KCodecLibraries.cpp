// libsndfile, libogg and the Vorbis libraries, opened the first time the engine reads, writes or
// encodes a sound rather than by the program loader: a program that has touched no sound (the
// editor up to its first project) loads neither them nor the FLAC, MP3 and Opus libraries that
// libsndfile brings. libTovraLib defines each function it uses under the library's own name and
// signature (the headers declare them, so a signature that differs does not compile); the first
// call opens the library and finds the function in it, later calls go straight to it.
// Only the functions: the header's static read callbacks are not used here.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <ogg/ogg.h>
#include <sndfile.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

namespace {

enum Library { Sndfile, Ogg, Vorbis, VorbisEnc, VorbisFile, LibraryCount };

// The run-time names (sonames), the ones the program loader would have looked for.
const char *const LibraryNames[LibraryCount] = {"libsndfile.so.1", "libogg.so.0", "libvorbis.so.0",
                                                "libvorbisenc.so.2", "libvorbisfile.so.3"};

[[noreturn]] void cannotOpen(const char *library, const char *why)
{
    std::fprintf(stderr, "Cannot open the sound library %s: %s\n", library,
                 why ? why : "unknown reason");
    std::abort();
}

void *open(Library library)
{
    // Kept open for the rest of the run: files and encoders opened through it may outlive any
    // owner.
    void *handle = dlopen(LibraryNames[library], RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        cannotOpen(LibraryNames[library], dlerror());
    return handle;
}

// The library's handle, opened by the first call from any thread.
template <Library L> void *handleOf()
{
    static void *const handle = open(L);
    return handle;
}

// The function `name` of the library, looked up in the library itself (and what it loads), never
// among the program's names: libTovraLib's own function of that name is not taken for it.
template <Library L> void *functionOf(const char *name)
{
    void *function = dlsym(handleOf<L>(), name);
    if (!function)
        cannotOpen(LibraryNames[L], dlerror());
    return function;
}

} // namespace

// One definition: the function's own name, parameters and argument list; its address in the
// library is found once, on the first call.
#define KCODEC_FUNCTION(library, result, name, parameters, arguments)                              \
    result name parameters                                                                         \
    {                                                                                              \
        static const auto real = reinterpret_cast<decltype(&name)>(functionOf<library>(#name));    \
        return real arguments;                                                                     \
    }

// libsndfile
KCODEC_FUNCTION(Sndfile, SNDFILE *, sf_open, (const char *path, int mode, SF_INFO *info),
                (path, mode, info))
KCODEC_FUNCTION(Sndfile, SNDFILE *, sf_open_virtual,
                (SF_VIRTUAL_IO * io, int mode, SF_INFO *info, void *userData),
                (io, mode, info, userData))
KCODEC_FUNCTION(Sndfile, int, sf_close, (SNDFILE * file), (file))
KCODEC_FUNCTION(Sndfile, int, sf_error, (SNDFILE * file), (file))
KCODEC_FUNCTION(Sndfile, const char *, sf_strerror, (SNDFILE * file), (file))
KCODEC_FUNCTION(Sndfile, int, sf_format_check, (const SF_INFO *info), (info))
KCODEC_FUNCTION(Sndfile, int, sf_command, (SNDFILE * file, int command, void *data, int size),
                (file, command, data, size))
KCODEC_FUNCTION(Sndfile, sf_count_t, sf_seek, (SNDFILE * file, sf_count_t frames, int whence),
                (file, frames, whence))
KCODEC_FUNCTION(Sndfile, sf_count_t, sf_readf_float,
                (SNDFILE * file, float *frames, sf_count_t count), (file, frames, count))
KCODEC_FUNCTION(Sndfile, sf_count_t, sf_readf_short,
                (SNDFILE * file, short *frames, sf_count_t count), (file, frames, count))
KCODEC_FUNCTION(Sndfile, sf_count_t, sf_writef_float,
                (SNDFILE * file, const float *frames, sf_count_t count), (file, frames, count))
KCODEC_FUNCTION(Sndfile, sf_count_t, sf_writef_short,
                (SNDFILE * file, const short *frames, sf_count_t count), (file, frames, count))
KCODEC_FUNCTION(Sndfile, sf_count_t, sf_read_short,
                (SNDFILE * file, short *samples, sf_count_t count), (file, samples, count))
KCODEC_FUNCTION(Sndfile, sf_count_t, sf_write_short,
                (SNDFILE * file, const short *samples, sf_count_t count), (file, samples, count))

// libogg
KCODEC_FUNCTION(Ogg, int, ogg_page_bos, (const ogg_page *page), (page))
KCODEC_FUNCTION(Ogg, int, ogg_page_continued, (const ogg_page *page), (page))
KCODEC_FUNCTION(Ogg, int, ogg_page_eos, (const ogg_page *page), (page))
KCODEC_FUNCTION(Ogg, ogg_int64_t, ogg_page_granulepos, (const ogg_page *page), (page))
KCODEC_FUNCTION(Ogg, int, ogg_page_packets, (const ogg_page *page), (page))
KCODEC_FUNCTION(Ogg, long, ogg_page_pageno, (const ogg_page *page), (page))
KCODEC_FUNCTION(Ogg, int, ogg_page_serialno, (const ogg_page *page), (page))
KCODEC_FUNCTION(Ogg, int, ogg_page_version, (const ogg_page *page), (page))
KCODEC_FUNCTION(Ogg, void, ogg_page_checksum_set, (ogg_page * page), (page))
KCODEC_FUNCTION(Ogg, int, ogg_stream_check, (ogg_stream_state * stream), (stream))
KCODEC_FUNCTION(Ogg, int, ogg_stream_clear, (ogg_stream_state * stream), (stream))
KCODEC_FUNCTION(Ogg, int, ogg_stream_init, (ogg_stream_state * stream, int serial),
                (stream, serial))
KCODEC_FUNCTION(Ogg, int, ogg_stream_flush, (ogg_stream_state * stream, ogg_page *page),
                (stream, page))
KCODEC_FUNCTION(Ogg, int, ogg_stream_pageout, (ogg_stream_state * stream, ogg_page *page),
                (stream, page))
KCODEC_FUNCTION(Ogg, int, ogg_stream_pagein, (ogg_stream_state * stream, ogg_page *page),
                (stream, page))
KCODEC_FUNCTION(Ogg, int, ogg_stream_packetin, (ogg_stream_state * stream, ogg_packet *packet),
                (stream, packet))
KCODEC_FUNCTION(Ogg, int, ogg_stream_packetout, (ogg_stream_state * stream, ogg_packet *packet),
                (stream, packet))
KCODEC_FUNCTION(Ogg, char *, ogg_sync_buffer, (ogg_sync_state * sync, long size), (sync, size))
KCODEC_FUNCTION(Ogg, int, ogg_sync_clear, (ogg_sync_state * sync), (sync))
KCODEC_FUNCTION(Ogg, int, ogg_sync_init, (ogg_sync_state * sync), (sync))
KCODEC_FUNCTION(Ogg, int, ogg_sync_pageout, (ogg_sync_state * sync, ogg_page *page), (sync, page))
KCODEC_FUNCTION(Ogg, long, ogg_sync_pageseek, (ogg_sync_state * sync, ogg_page *page), (sync, page))
KCODEC_FUNCTION(Ogg, int, ogg_sync_wrote, (ogg_sync_state * sync, long bytes), (sync, bytes))

// libvorbis
KCODEC_FUNCTION(Vorbis, void, vorbis_info_init, (vorbis_info * info), (info))
KCODEC_FUNCTION(Vorbis, void, vorbis_info_clear, (vorbis_info * info), (info))
KCODEC_FUNCTION(Vorbis, void, vorbis_comment_init, (vorbis_comment * comment), (comment))
KCODEC_FUNCTION(Vorbis, void, vorbis_comment_clear, (vorbis_comment * comment), (comment))
KCODEC_FUNCTION(Vorbis, int, vorbis_block_init, (vorbis_dsp_state * dsp, vorbis_block *block),
                (dsp, block))
KCODEC_FUNCTION(Vorbis, int, vorbis_block_clear, (vorbis_block * block), (block))
KCODEC_FUNCTION(Vorbis, void, vorbis_dsp_clear, (vorbis_dsp_state * dsp), (dsp))
KCODEC_FUNCTION(Vorbis, int, vorbis_analysis_init, (vorbis_dsp_state * dsp, vorbis_info *info),
                (dsp, info))
KCODEC_FUNCTION(Vorbis, int, vorbis_analysis_headerout,
                (vorbis_dsp_state * dsp, vorbis_comment *comment, ogg_packet *header,
                 ogg_packet *commentHeader, ogg_packet *codeHeader),
                (dsp, comment, header, commentHeader, codeHeader))
KCODEC_FUNCTION(Vorbis, float **, vorbis_analysis_buffer, (vorbis_dsp_state * dsp, int samples),
                (dsp, samples))
KCODEC_FUNCTION(Vorbis, int, vorbis_analysis_wrote, (vorbis_dsp_state * dsp, int samples),
                (dsp, samples))
KCODEC_FUNCTION(Vorbis, int, vorbis_analysis_blockout,
                (vorbis_dsp_state * dsp, vorbis_block *block), (dsp, block))
KCODEC_FUNCTION(Vorbis, int, vorbis_analysis, (vorbis_block * block, ogg_packet *packet),
                (block, packet))
KCODEC_FUNCTION(Vorbis, int, vorbis_bitrate_addblock, (vorbis_block * block), (block))
KCODEC_FUNCTION(Vorbis, int, vorbis_bitrate_flushpacket,
                (vorbis_dsp_state * dsp, ogg_packet *packet), (dsp, packet))
KCODEC_FUNCTION(Vorbis, int, vorbis_synthesis_init, (vorbis_dsp_state * dsp, vorbis_info *info),
                (dsp, info))

// libvorbisenc
KCODEC_FUNCTION(VorbisEnc, int, vorbis_encode_init_vbr,
                (vorbis_info * info, long channels, long rate, float quality),
                (info, channels, rate, quality))

// libvorbisfile
KCODEC_FUNCTION(VorbisFile, int, ov_open_callbacks,
                (void *source, OggVorbis_File *file, const char *initial, long initialBytes,
                 ov_callbacks callbacks),
                (source, file, initial, initialBytes, callbacks))
KCODEC_FUNCTION(VorbisFile, int, ov_clear, (OggVorbis_File * file), (file))
KCODEC_FUNCTION(VorbisFile, vorbis_info *, ov_info, (OggVorbis_File * file, int link), (file, link))
KCODEC_FUNCTION(VorbisFile, long, ov_streams, (OggVorbis_File * file), (file))
KCODEC_FUNCTION(VorbisFile, long, ov_serialnumber, (OggVorbis_File * file, int link), (file, link))
KCODEC_FUNCTION(VorbisFile, ogg_int64_t, ov_pcm_total, (OggVorbis_File * file, int link),
                (file, link))
KCODEC_FUNCTION(VorbisFile, ogg_int64_t, ov_pcm_tell, (OggVorbis_File * file), (file))
KCODEC_FUNCTION(VorbisFile, int, ov_pcm_seek, (OggVorbis_File * file, ogg_int64_t position),
                (file, position))
KCODEC_FUNCTION(VorbisFile, int, ov_raw_seek, (OggVorbis_File * file, ogg_int64_t position),
                (file, position))
KCODEC_FUNCTION(VorbisFile, long, ov_read,
                (OggVorbis_File * file, char *buffer, int length, int bigEndian, int word,
                 int isSigned, int *stream),
                (file, buffer, length, bigEndian, word, isSigned, stream))
KCODEC_FUNCTION(VorbisFile, long, ov_read_float,
                (OggVorbis_File * file, float ***channels, int samples, int *stream),
                (file, channels, samples, stream))
