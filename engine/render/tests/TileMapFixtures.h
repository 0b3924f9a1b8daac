/*
 * Composes map text from string pieces. Tile ids pass through littleEndianIds, then deflateBytes
 * if compression is wanted, then base64Encode, and layerData wraps the result in its element; CSV
 * skips the byte steps. mapHeader leaves the map element open, so the caller appends the
 * layerElement results and the closing tag. Names and attributes are inserted without XML
 * escaping.
 */
#ifndef KITE_RENDER_TESTS_TILEMAPFIXTURES_H
#define KITE_RENDER_TESTS_TILEMAPFIXTURES_H

// Builds small TMX maps in memory: layer data in every encoding the reader takes.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kite {
namespace test {

// Packs three bytes into 24 bits and emits four 6-bit letters; missing bytes count as zero and
// their letters become '='. The single byte 1 gives 0x010000, so indices 0 and 16 and the text
// "AQ==".
inline std::string base64Encode(const std::vector<unsigned char>& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned value = unsigned(bytes[i]) << 16 | (i + 1 < bytes.size() ? unsigned(bytes[i + 1]) << 8 : 0u) |
                               (i + 2 < bytes.size() ? unsigned(bytes[i + 2]) : 0u);
        out += alphabet[(value >> 18) & 63];
        out += alphabet[(value >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(value >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[value & 63] : '=';
    }
    return out;
}

// Writes four bytes per id, lowest first, whatever the host's byte order: 0x80000001 becomes 01 00
// 00 80.
inline std::vector<unsigned char> littleEndianIds(const std::vector<uint32_t>& ids)
{
    std::vector<unsigned char> bytes;
    for (uint32_t id : ids) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<unsigned char>(id >> shift));
        }
    }
    return bytes;
}

// windowBits 15 writes a zlib stream, 31 a gzip stream.
inline std::vector<unsigned char> deflateBytes(const std::vector<unsigned char>& bytes, int windowBits)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound covers the worst case, so one deflate call with Z_FINISH can write the whole
    // stream; total_out then gives the length to keep.
    std::vector<unsigned char> out(deflateBound(&stream, bytes.size()) + 32);
    stream.next_in = const_cast<unsigned char*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

enum class Encoding { Base64, Zlib, Gzip, Csv };

// The <data> element of a layer holding `ids`.
inline std::string layerData(const std::vector<uint32_t>& ids, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Base64:
        // The line breaks and indentation around the text mean that a reader has to skip white
        // space when decoding.
        return "<data encoding=\"base64\">\n   " + base64Encode(littleEndianIds(ids)) + "\n  </data>";
    case Encoding::Zlib:
        return "<data encoding=\"base64\" compression=\"zlib\">" + base64Encode(deflateBytes(littleEndianIds(ids), 15)) +
               "</data>";
    case Encoding::Gzip:
        return "<data encoding=\"base64\" compression=\"gzip\">" + base64Encode(deflateBytes(littleEndianIds(ids), 31)) +
               "</data>";
    case Encoding::Csv: {
        std::string text = "<data encoding=\"csv\">\n";
        for (size_t i = 0; i < ids.size(); ++i) {
            // A comma follows each id but the last, so 1, 2, 3 gives "1,2,3" and a line break.
            text += std::to_string(ids[i]) + (i + 1 < ids.size() ? "," : "\n");
        }
        return text + "</data>";
    }
    }
    // Reached only by a value outside the enumerators, since each case returns.
    return std::string();
}

inline std::string mapHeader(const std::string& orientation, int width, int height, int tileWidth, int tileHeight)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.0\" orientation=\"" + orientation +
           "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" tilewidth=\"" +
           std::to_string(tileWidth) + "\" tileheight=\"" + std::to_string(tileHeight) + "\">\n";
}

// extraAttributes goes straight after the closing quote of the height, so it must start with a
// space.
inline std::string layerElement(const std::string& name, int width, int height, const std::string& data,
                                const std::string& extraAttributes = std::string())
{
    return " <layer name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\"" + extraAttributes + ">\n  " + data + "\n </layer>\n";
}

} // namespace test
} // namespace kite

#endif
