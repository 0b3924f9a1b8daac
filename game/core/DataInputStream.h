#ifndef ASHVALE_DATAINPUTSTREAM_H
#define ASHVALE_DATAINPUTSTREAM_H

#include "engine/base/KTObject.h"
#include "game/model/DataReader.h"

#include <string>

namespace ashvale {

// A reader of the game's files as a reference-counted, autoreleased object.
class DataInputStream : public kite::KTObject, public DataReader
{
public:
    static DataInputStream* createWithFileName(const std::string& path);
    // Reads a copy of bytes already in memory; `name` stands for the file in log lines.
    static DataInputStream* createWithData(const unsigned char* data, size_t size, const std::string& name);
};

} // namespace ashvale

#endif
