/*
 * Compresses float samples to Ogg Vorbis in memory and, as a separate step, puts a byte buffer on
 * disk. Samples enter libvorbis in chunks, come back as packets, and libogg gathers these into
 * pages whose bytes are appended to one vector. Header pages come first, then audio, then an
 * end-of-input mark that releases what the encoder still holds.
 */
#include "tools/soundgen/OggWriter.h"

#include <algorithm>
#include <cstdio>

#include <vorbis/vorbisenc.h>

namespace soundgen {

namespace {

void appendPage(std::vector<unsigned char>* out, const ogg_page& page)
{
    // The page only points at memory held by the stream, so its bytes are copied before the next
    // libogg call.
    out->insert(out->end(), page.header, page.header + page.header_len);
    out->insert(out->end(), page.body, page.body + page.body_len);
}

// Moves every finished block through the encoder into pages.
void drainEncoder(vorbis_dsp_state* dsp, vorbis_block* block, ogg_stream_state* stream,
                  std::vector<unsigned char>* out)
{
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(dsp, block) == 1) {
        vorbis_analysis(block, nullptr);
        vorbis_bitrate_addblock(block);
        while (vorbis_bitrate_flushpacket(dsp, &packet)) {
            ogg_stream_packetin(stream, &packet);
            // A page comes out only once enough data has gathered, so a remainder can stay in the
            // stream until the final flush.
            while (ogg_stream_pageout(stream, &page) != 0) {
                appendPage(out, page);
            }
        }
    }
}

} // namespace

std::vector<unsigned char> encodeOggVorbis(const std::vector<float>& interleaved, int channels, int sampleRate,
                                           int serialNumber, float quality)
{
    std::vector<unsigned char> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Settings the encoder rejects give an empty vector, the only sign of failure the caller gets.
    if (vorbis_encode_init_vbr(&info, channels, sampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "ashvale soundgen");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serialNumber);

    ogg_packet header;
    ogg_packet headerComment;
    ogg_packet headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing closes the header pages, so audio starts on a fresh page as Vorbis in Ogg requires.
    while (ogg_stream_flush(&stream, &page) != 0) {
        appendPage(&out, page);
    }

    // An incomplete last frame is dropped: 7 stereo samples give 3 frames.
    const size_t frames = interleaved.size() / static_cast<size_t>(channels);
    constexpr size_t kChunk = 1024;
    for (size_t start = 0; start < frames; start += kChunk) {
        const size_t count = std::min(kChunk, frames - start);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (size_t i = 0; i < count; ++i) {
            for (int c = 0; c < channels; ++c) {
                buffer[c][i] = interleaved[(start + i) * channels + c];
            }
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drainEncoder(&dsp, &block, &stream, &out);
    }
    // A count of zero marks the end of input; the drain after it collects the last blocks.
    vorbis_analysis_wrote(&dsp, 0);
    drainEncoder(&dsp, &block, &stream, &out);
    while (ogg_stream_flush(&stream, &page) != 0) {
        appendPage(&out, page);
    }

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

bool writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes)
{
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The order matters: fclose runs even after a short write, and rename is reached only when
    // both succeeded, so a failed write leaves the old file in place.
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace soundgen
