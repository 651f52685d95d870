/*
 * Encodes a stereo float buffer to VBR MP3 in memory with LAME, then saves it through a temporary
 * file that is renamed over the target. encode feeds both channels in 8192-frame chunks, flushes,
 * and then writes the LAME tag over the frame reserved at the front of the stream. The tag must
 * come after the flush so that it holds the final frame count and padding.
 */
#include "Mp3Writer.h"

#include <lame/lame.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace sg {

namespace {

bool encode(const Stereo& pcm, float vbrQuality, std::vector<unsigned char>& mp3) {
    lame_global_flags* gf = lame_init();
    if (!gf) return false;
    lame_set_num_channels(gf, 2);
    lame_set_in_samplerate(gf, kRate);
    lame_set_out_samplerate(gf, kRate);
    lame_set_VBR(gf, vbr_default);
    lame_set_VBR_quality(gf, vbrQuality);
    lame_set_quality(gf, 2);
    // With no automatic ID3 tag the stream begins with the reserved tag frame, which is what the
    // copy to mp3.begin() overwrites.
    lame_set_write_id3tag_automatic(gf, 0);
    lame_set_bWriteVbrTag(gf, 1);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return false;
    }
    const int chunk = 8192;
    // LAME's documented worst case for an output buffer is 1.25 times the samples plus 7200 bytes,
    // which also covers the flush.
    std::vector<unsigned char> buf(static_cast<size_t>(1.25 * chunk + 7200));
    bool ok = true;
    for (long i = 0; ok && i < pcm.frames(); i += chunk) {
        const int n = static_cast<int>(std::min<long>(chunk, pcm.frames() - i));
        const int got = lame_encode_buffer_ieee_float(gf, pcm.l.data() + i, pcm.r.data() + i, n, buf.data(),
                                                      static_cast<int>(buf.size()));
        if (got < 0) ok = false;
        else mp3.insert(mp3.end(), buf.begin(), buf.begin() + got);
    }
    if (ok) {
        const int got = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
        if (got < 0) ok = false;
        else mp3.insert(mp3.end(), buf.begin(), buf.begin() + got);
    }
    if (ok) {
        // LAME left an empty first frame for the tag; it is filled in now
        // that the frame count and padding are known.
        std::vector<unsigned char> tag(4096);
        const size_t size = lame_get_lametag_frame(gf, tag.data(), tag.size());
        // A zero or oversized tag, or output shorter than the tag, counts as a failure.
        if (size == 0 || size > tag.size() || size > mp3.size()) ok = false;
        else std::copy(tag.begin(), tag.begin() + size, mp3.begin());
    }
    lame_close(gf);
    return ok;
}

}  // namespace

bool writeMp3(const std::string& path, const Stereo& pcm, float vbrQuality) {
    std::vector<unsigned char> mp3;
    if (!encode(pcm, vbrQuality, mp3)) {
        std::fprintf(stderr, "soundgen: encoding %s failed\n", path.c_str());
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    // Errors here are ignored; a missing directory shows up as the write below failing.
    fs::create_directories(fs::path(path).parent_path(), ec);
    // Written beside and renamed, so a broken run never leaves half a file
    // that the build would take as up to date.
    const std::string tmp = path + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
        if (!out) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", tmp.c_str());
            return false;
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace sg
