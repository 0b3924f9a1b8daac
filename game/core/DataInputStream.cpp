/*
 * Both factories return an autoreleased stream, or null when its initialisation fails, so a caller
 * that keeps one must retain it.
 */
#include "game/core/DataInputStream.h"

namespace ashvale {

DataInputStream* DataInputStream::createWithFileName(const std::string& path)
{
    DataInputStream* input = new DataInputStream();
    if (!input->initWithFileName(path)) {
        // Not yet autoreleased, so it is deleted directly.
        delete input;
        return nullptr;
    }
    input->autorelease();
    return input;
}

DataInputStream* DataInputStream::createWithData(const unsigned char* data, size_t size, const std::string& name)
{
    DataInputStream* input = new DataInputStream();
    if (!input->initWithData(data, size, name)) {
        delete input;
        return nullptr;
    }
    input->autorelease();
    return input;
}

} // namespace ashvale
