#ifndef KITE_BASE_KTTEXELFOOTPRINT_H
#define KITE_BASE_KTTEXELFOOTPRINT_H

#include <cstdint>
#include <memory>
#include <vector>

namespace kite {

// Which blocks of a texture's texels hold something: a block is marked when a texel in it, or
// next to it, is not zero in every channel. A quad drawn from the texture by a program that
// multiplies the texel by a colour, blended so that a zero fragment leaves the target as it was,
// changes no pixel outside its marked blocks (a texel's neighbours cover linear filtering). The
// screen's change tracking marks the changed cells of a large translucent layer by them (see
// KTScreenDamage::noteQuads). The textures register theirs by GL name when their pixels are
// known, and a texture whose pixels change by other hands (drawn into, mipmapped) has none.
//
// It also knows which blocks are opaque: every texel in the block and next to it has full alpha
// (four channels only). A quad drawn there by such a program with a colour of full alpha, blended
// by the source's alpha, replaces the pixels under those blocks whatever lay there.
class KTTexelFootprint {
public:
    static constexpr int kBlock = 8;

    // The footprint of `width` x `height` texels of `channels` bytes each (1 or 4), rows from the
    // first; null for other layouts.
    static std::shared_ptr<const KTTexelFootprint> fromPixels(const unsigned char* pixels, unsigned width,
                                                              unsigned height, int channels);

    // The registry, by GL texture name.
    static std::shared_ptr<const KTTexelFootprint> of(unsigned texture);
    static void set(unsigned texture, std::shared_ptr<const KTTexelFootprint> footprint);
    static void forget(unsigned texture);

    unsigned getWidth() const { return width; }
    unsigned getHeight() const { return height; }
    int getColumns() const { return columns; }
    int getRows() const { return rows; }
    bool isMarked(int column, int row) const
    {
        return column >= 0 && row >= 0 && column < columns && row < rows &&
               blocks[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)] != 0;
    }
    bool isOpaque(int column, int row) const
    {
        return column >= 0 && row >= 0 && column < columns && row < rows &&
               opaque[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)] != 0;
    }
    // Whether any block is opaque.
    bool hasOpaque() const { return anyOpaque; }

private:
    unsigned width = 0;
    unsigned height = 0;
    int columns = 0;
    int rows = 0;
    std::vector<uint8_t> blocks;
    std::vector<uint8_t> opaque;
    bool anyOpaque = false;
};

} // namespace kite

#endif
