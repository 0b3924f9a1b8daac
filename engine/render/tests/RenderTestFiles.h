/*
 * Gives a test a scratch directory that lives as long as one object. Names passed in are relative
 * to that directory, and writing and reading build the full path with the same join, so a file can
 * be written, read back as bytes, altered and stored again under one name.
 */
#ifndef KITE_RENDER_TESTS_RENDERTESTFILES_H
#define KITE_RENDER_TESTS_RENDERTESTFILES_H

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace kite {
namespace test {

// A temporary folder for fixture files, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kite-render-XXXXXX";
        // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated
        // buffer; path_ stays empty if it fails.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr) {
            path_ = buffer.data();
        }
    }

    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    // A copy would hold the same path, and whichever object died first would delete the folder
    // under the other.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    std::string file(const std::string& name) const { return path_ + "/" + name; }

    std::string write(const std::string& name, const std::vector<unsigned char>& bytes) const
    {
        std::string target = file(name);
        std::error_code ignored;
        // Lets a name contain subfolders, such as "a/b.bin".
        std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ignored);
        FILE* out = fopen(target.c_str(), "wb");
        if (out != nullptr) {
            if (!bytes.empty()) {
                fwrite(bytes.data(), 1, bytes.size(), out);
            }
            fclose(out);
        }
        return target;
    }

    // A file that cannot be opened gives the same empty vector as an empty file.
    std::vector<unsigned char> read(const std::string& name) const
    {
        std::vector<unsigned char> bytes;
        FILE* in = fopen(file(name).c_str(), "rb");
        if (in == nullptr) {
            return bytes;
        }
        unsigned char chunk[4096];
        size_t count = 0;
        while ((count = fread(chunk, 1, sizeof(chunk), in)) > 0) {
            bytes.insert(bytes.end(), chunk, chunk + count);
        }
        fclose(in);
        return bytes;
    }

    // Lists the names directly inside the folder, not those in subfolders, in whatever order
    // readdir gives them.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        DIR* folder = opendir(path_.c_str());
        if (folder == nullptr) {
            return names;
        }
        while (dirent* entry = readdir(folder)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(folder);
        return names;
    }

private:
    std::string path_;
};

} // namespace test
} // namespace kite

#endif
