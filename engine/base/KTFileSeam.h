#ifndef KITE_BASE_KTFILESEAM_H
#define KITE_BASE_KTFILESEAM_H

#include <string>

namespace kite {

class KTArray;
class KTDictionary;

// What the containers and parsers need from the file system: whole files by resource name and
// property lists read and written. The platform's file utilities implement it; base code reaches
// the files only through here, so that it stands on nothing above it.
class KTFileSeam {
public:
    // The process's file utilities (made on first use). Defined beside them.
    static KTFileSeam* shared();

    virtual ~KTFileSeam() = default;

    // The caller owns the buffer: free() it when useMalloc is true, delete[] otherwise. Null
    // (logged) when the file cannot be read.
    virtual unsigned char* getFileData(const char* fileName, const char* mode, unsigned long* size,
                                       bool useMalloc) = 0;
    // Property lists; the created objects carry one reference that the caller owns.
    virtual KTDictionary* createKTDictionaryWithContentsOfFile(const std::string& fileName) = 0;
    virtual KTDictionary* createKTDictionaryWithData(const char* data, unsigned int length) = 0;
    virtual bool writeToFile(KTDictionary* dictionary, const std::string& fullPath) = 0;
    virtual KTArray* createKTArrayWithContentsOfFile(const std::string& fileName) = 0;
};

} // namespace kite

#endif
