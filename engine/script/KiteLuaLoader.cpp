#include "engine/script/KiteLuaLoader.h"

#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "engine/script/KTLuaEngine.h"
#include "engine/script/KTLuaStack.h"

#include <string>

namespace kite {

namespace {

const char* const kCompiledExtension = ".luac";
const char* const kSourceExtension = ".lua";

// The module name as a relative path without its ending: "maps.intro.lua" -> "maps/intro".
std::string modulePath(const std::string& module)
{
    std::string name = module;
    const size_t compiled = name.rfind(kCompiledExtension);
    const size_t sourceLength = std::string(kSourceExtension).size();
    if (compiled != std::string::npos) {
        name.erase(compiled);
    } else if (name.size() >= sourceLength &&
               name.compare(name.size() - sourceLength, sourceLength, kSourceExtension) == 0) {
        name.erase(name.size() - sourceLength);
    }
    for (char& c : name) {
        if (c == '.') {
            c = '/';
        }
    }
    return name;
}

struct ModuleFile {
    std::string path;
    unsigned char* data = nullptr;
    unsigned long size = 0;
};

// Walks the entries of the search path; the first existing candidate is read, whether or not
// the read succeeds.
ModuleFile findModuleFile(const std::string& name, const std::string& searchPath)
{
    KTFileUtils* fileUtils = KTFileUtils::sharedFileUtils();
    ModuleFile file;
    size_t begin = 0;
    do {
        size_t end = searchPath.find(';', begin);
        if (end == std::string::npos) {
            end = searchPath.size();
        }
        std::string entry = searchPath.substr(begin, end - begin);
        begin = end + 1;
        if (entry.compare(0, 2, "./") == 0) {
            entry.erase(0, 2);
        }
        const std::string prefix = entry.substr(0, entry.find("?.lua"));
        for (const char* extension : {kCompiledExtension, kSourceExtension}) {
            const std::string candidate = prefix + name + extension;
            if (fileUtils->isFileExist(candidate)) {
                file.path = candidate;
                file.data = fileUtils->getFileData(candidate.c_str(), "rb", &file.size, false);
                return file;
            }
        }
    } while (begin < searchPath.size());
    return file;
}

// Holds the C++ side of the search, so that only Lua values remain when Lua may raise an
// error in the searcher's own frame.
int answerModule(lua_State* L, const char* module, const char* searchPath)
{
    const std::string name = modulePath(module);
    // Modules are named relative to the search path; an absolute name would leave the bundle.
    if (name.empty() || name[0] == '/') {
        KTLog("Error: %s", ("refused the module name " + std::string(module)).c_str());
        lua_pushnil(L);
        return 1;
    }
    const ModuleFile file = findModuleFile(name, searchPath);
    if (file.data == nullptr) {
        KTLog("Error: %s", ("can not get file data of " + name).c_str());
        lua_pushnil(L);
        return 1;
    }
    KTLuaEngine::defaultEngine()->getLuaStack()->luaLoadBuffer(
        L, reinterpret_cast<const char*>(file.data), static_cast<int>(file.size), file.path.c_str());
    delete[] file.data;
    return 1;
}

} // namespace

} // namespace kite

int kite_lua_loader(lua_State* L)
{
    const char* module = luaL_checkstring(L, 1);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "path");
    const char* searchPath = lua_tostring(L, -1);
    return kite::answerModule(L, module, searchPath != nullptr ? searchPath : "");
}
