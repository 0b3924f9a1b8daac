#ifndef QVUTIL_KTDATA_H
#define QVUTIL_KTDATA_H

#include "engine/base/KTObject.h"

namespace qvutil {

// A reference-counted byte buffer: web answers, downloads, snapshot data, packed save games.
class KTData : public kite::KTObject
{
public:
    // `copy` false hands the bytes (from array new) over to the buffer.
    static KTData* create(unsigned long size, char* bytes, bool copy);

    KTData();
    ~KTData() override;

    bool init(unsigned long size, char* bytes, bool copy);
    void setData(unsigned long size, const char* bytes, bool copy);

    unsigned long getSize() const;
    char* getData() const;

private:
    unsigned long size;
    char* data;
};

} // namespace qvutil

#endif
