#ifndef KITE_TEXT_TESTS_TEXTTESTFILES_H
#define KITE_TEXT_TESTS_TEXTTESTFILES_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kitetest {

// One temporary folder per test process, removed when the process ends.
class TextTestFolder {
public:
    static const std::filesystem::path& path()
    {
        static TextTestFolder folder;
        return folder.root;
    }

private:
    TextTestFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kite-text-XXXXXX").string();
        root = mkdtemp(&pattern[0]);
    }
    ~TextTestFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path root;
};

inline std::string writeTextFile(const std::string& name, const std::string& content)
{
    std::filesystem::path path = TextTestFolder::path() / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

} // namespace kitetest

#endif
