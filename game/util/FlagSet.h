/*
 * Packs on/off options into one integer, each flag's numeric value choosing its bit.
 */
#ifndef OSTREVIA_FLAGSET_H
#define OSTREVIA_FLAGSET_H

#include <initializer_list>

namespace ostrevia {

// Option bits named by an enumeration whose values are bit positions.
template <typename Flag, typename Bits = unsigned int>
class FlagSet
{
public:
    FlagSet() : bits(0) {}
    FlagSet(std::initializer_list<Flag> flags) : bits(0)
    {
        for (Flag flag : flags) {
            set(flag, true);
        }
    }

    bool isSet(Flag flag) const { return (bits & mask(flag)) != 0; }
    void set(Flag flag, bool on)
    {
        if (on) {
            bits |= mask(flag);
        } else {
            // For a `Bits` narrower than int, ~ yields an int, so the result is cast back.
            bits &= static_cast<Bits>(~mask(flag));
        }
    }
    Bits value() const { return bits; }

private:
    // A flag of value 3 gives 8. Values must stay below the bit width of `Bits`.
    static Bits mask(Flag flag) { return static_cast<Bits>(Bits(1) << static_cast<Bits>(flag)); }

    Bits bits;
};

} // namespace ostrevia

#endif
