#ifndef OSTREVIA_ATOMICFILE_H
#define OSTREVIA_ATOMICFILE_H

#include <fstream>
#include <memory>
#include <string>

namespace ostrevia {

// Writes a file under a temporary name and renames it over the target only when every byte
// went out and reached the disk, so a crash, a power cut or a full disk never leaves half a
// file behind.
class AtomicFile
{
public:
    AtomicFile();
    // Discards a file that was opened but never committed.
    ~AtomicFile();

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool open(const std::string& path);
    // Keeps the file being replaced as the target's name with ".bak" added.
    void setKeepsBackup(bool keeps);
    bool isOpen() const;
    // The stream over the temporary file; null when nothing is open.
    std::ostream* getStream();
    // Flushes, closes and renames over the target; on any failure removes the temporary file
    // and returns false.
    bool commit();
    void discard();

private:
    std::string targetPath;
    std::string temporaryPath;
    std::unique_ptr<std::ofstream> stream;
    bool keepsBackup;
};

} // namespace ostrevia

#endif
