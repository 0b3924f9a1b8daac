#ifndef ASHVALE_TOOLS_OGGWRITER_H
#define ASHVALE_TOOLS_OGGWRITER_H

#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

// Encodes interleaved float samples (-1..1) as an Ogg Vorbis file image. The same samples and
// serial number give the same bytes every time.
std::vector<unsigned char> encodeOggVorbis(const std::vector<float>& interleaved, int channels, int sampleRate,
                                           int serialNumber, float quality = 0.3f);

// Writes bytes to a temporary file beside `path` and renames it into place.
bool writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes);

} // namespace soundgen

#endif
