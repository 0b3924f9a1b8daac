#ifndef ARTGEN_SHEETWRITER_H
#define ARTGEN_SHEETWRITER_H

#include "tools/artgen/ArtSource.h"

#include <string>

namespace artgen {

// Draws every frame of the sheet at `scale` pixels per point, trims and packs them into one
// texture and writes "<root>/<sheet>.png" with its description ("<sheet>.xml" with polygon
// outlines where they save fill, or "<sheet>.plist"). False (with a message) on any failure.
bool writeSheet(const SheetSpec& sheet, int scale, const std::string& root);

// Draws the cells of a character map at `scale` pixels per point into one row, left to right, and
// writes "<root>/<name>" (the name carries its extension). False (with a message) on any failure.
bool writeCharacterMap(const SheetSpec& map, int scale, const std::string& root);

} // namespace artgen

#endif
