#ifndef KITE_RENDER_ZIPFILE_H
#define KITE_RENDER_ZIPFILE_H

#include <string>

namespace kite {

struct ZipFilePrivate;

// Reads single entries out of a zip archive. The entries whose names begin with the filter are
// indexed when the archive opens; only indexed entries can be read.
class ZipFile {
public:
    ZipFile(const std::string& zipFile, const std::string& filter = std::string());
    virtual ~ZipFile();

    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    // Indexes again with a new filter; false when the archive is not open.
    bool setFilter(const std::string& filter);
    bool fileExists(const std::string& fileName) const;
    // A new array (delete[]) holding the entry, or null; `size` gets its length.
    unsigned char* getFileData(const std::string& fileName, unsigned long* size);

private:
    // The second handle is prepared for a second reader; nothing reads through it yet.
    ZipFilePrivate* data;
    ZipFilePrivate* secondData;
};

} // namespace kite

#endif
