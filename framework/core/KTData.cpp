/*
 * Holds a block of bytes that the buffer owns and frees with delete[]. create() builds an
 * autoreleased buffer, and both it and init() store their bytes through setData(), which either
 * copies them or takes them over.
 */
#include "framework/core/KTData.h"

#include "framework/core/Log.h"

#include <cstring>

namespace qvutil {

KTData* KTData::create(unsigned long size, char* bytes, bool copy)
{
    KTData* buffer = new KTData();
    if (!buffer->init(size, bytes, copy)) {
        delete buffer;
        return nullptr;
    }
    buffer->autorelease();
    return buffer;
}

KTData::KTData()
    : size(0)
    , data(nullptr)
{
}

KTData::~KTData()
{
    delete[] data;
}

bool KTData::init(unsigned long byteCount, char* bytes, bool copy)
{
    setData(byteCount, bytes, copy);
    return true;
}

void KTData::setData(unsigned long byteCount, const char* bytes, bool copy)
{
    // A size without bytes is logged and gives an empty buffer; init() still succeeds.
    if (bytes == nullptr && byteCount > 0) {
        logError("KTData: no bytes given for a size of " + std::to_string(byteCount));
        byteCount = 0;
    }
    char* replacement = const_cast<char*>(bytes);
    // The copy is made before the old bytes go, so setting a buffer from its own bytes works.
    if (copy && bytes != nullptr) {
        replacement = new char[byteCount];
        std::memcpy(replacement, bytes, byteCount);
    }
    // When the buffer is handed its own pointer without a copy, freeing it would leave `data`
    // dangling; only the size changes then.
    if (replacement != data) {
        delete[] data;
    }
    data = replacement;
    size = byteCount;
}

unsigned long KTData::getSize() const
{
    return size;
}

char* KTData::getData() const
{
    return data;
}

} // namespace qvutil
