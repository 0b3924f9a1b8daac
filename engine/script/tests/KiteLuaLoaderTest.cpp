/*
 * Checks how module names become script files and how encrypted chunks are loaded. The fixture
 * builds a temporary bundle folder whose files return their own relative paths, so the value of a
 * loaded chunk tells which file was chosen. The cipher tests encrypt and decrypt byte blocks
 * directly, down to the length word stored behind the data. The last test joins both sides by
 * passing a signed, encrypted chunk to the Lua stack.
 */
#include "engine/platform/KTFileUtilsLinux.h"
#include "engine/script/KiteLuaLoader.h"
#include "engine/script/tests/ScriptFixture.h"
#include "engine/script/xxtea.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kite {
namespace test {
namespace {

// A bundle folder of module files, each answering its own relative path.
class LuaLoaderTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        char pattern[] = "/tmp/ktloaderXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // maps/intro exists in both forms to show which one wins, and maps/outro as .lua alone to
        // show the fallback.
        for (const char* file : {"maps/intro.luac", "maps/intro.lua", "maps/outro.lua", "odd/lua/name.lua",
                                 "flat/maps/intro.lua"}) {
            write(file, std::string("return '") + file + "'");
        }
        fileUtils = static_cast<KTFileUtilsLinux*>(KTFileUtils::sharedFileUtils());
        // The file utilities are shared beyond this test, so the bundle path is kept here and put
        // back in TearDown.
        oldBundle = fileUtils->getBundlePath();
        fileUtils->setBundlePath(folder);
    }

    void TearDown() override
    {
        fileUtils->setBundlePath(oldBundle);
        // Goes backwards because a folder can be removed only when empty: entries were recorded
        // parent first, so the files and inner folders go before the folders that hold them.
        for (auto it = created.rbegin(); it != created.rend(); ++it) {
            std::remove(it->c_str());
        }
        std::remove(folder.c_str());
        ScriptTest::TearDown();
    }

    void write(const std::string& file, const std::string& text)
    {
        std::string path;
        // Creates the parents one level at a time: "odd/lua/name.lua" makes "odd", then "odd/lua".
        // mkdir fails for a folder that already exists, so each one is recorded once.
        for (size_t slash = file.find('/'); slash != std::string::npos; slash = file.find('/', slash + 1)) {
            path = folder + "/" + file.substr(0, slash);
            if (mkdir(path.c_str(), 0700) == 0) {
                created.push_back(path);
            }
        }
        path = folder + "/" + file;
        std::ofstream(path) << text;
        created.push_back(path);
    }

    // What the module loader answers for the name along the search path: the loaded chunk's
    // answer, or "<none>".
    std::string load(const char* module, const std::string& searchPath)
    {
        lua_getglobal(L, "package");
        lua_pushstring(L, searchPath.c_str());
        lua_setfield(L, -2, "path");
        lua_pop(L, 1);
        // Calls the loader itself instead of require, so neither the table of loaded modules nor
        // another searcher can supply the answer.
        lua_pushcfunction(L, kite_lua_loader);
        lua_pushstring(L, module);
        lua_call(L, 1, 1);
        std::string answer = "<none>";
        // A function on the stack is the compiled chunk, and running it gives the file's own path;
        // any other value means that nothing was found.
        if (lua_isfunction(L, -1)) {
            lua_call(L, 0, 1);
            answer = lua_tostring(L, -1);
        }
        lua_settop(L, 0);
        return answer;
    }

    std::string folder;
    std::vector<std::string> created;
    KTFileUtilsLinux* fileUtils = nullptr;
    std::string oldBundle;
};

TEST_F(LuaLoaderTest, ModuleNamesBecomeFilesAlongTheSearchPath)
{
    struct Case {
        const char* module;
        std::string searchPath;
        const char* answer;
    };
    const std::string inFolder = folder + "/?.lua";
    // The folder by its absolute name: the bundle is not left even where the file exists.
    const std::string absolute = folder + "/maps/intro";
    // The compiled .luac file wins over .lua. An ending of .lua or .luac is dropped together with
    // what follows .luac, but "lua" in the middle of "odd.lua.name" stays a folder. A search entry
    // without "?" acts as a folder put before the name, and an empty search path looks in the
    // bundle itself.
    const Case cases[] = {
        {"maps.intro", inFolder, "maps/intro.luac"},
        {"maps.outro", inFolder, "maps/outro.lua"},
        {"maps.intro.lua", inFolder, "maps/intro.luac"},
        {"maps.intro.luac", inFolder, "maps/intro.luac"},
        {"maps.intro.luac.old", inFolder, "maps/intro.luac"},
        {"odd.lua.name", inFolder, "odd/lua/name.lua"},
        {"maps.intro", "/nowhere/?.lua;" + inFolder, "maps/intro.luac"},
        {"intro", folder + "/flat/maps/", "flat/maps/intro.lua"},
        {"maps.intro", "./?.lua", "maps/intro.luac"},
        {"maps.missing", inFolder, "<none>"},
        {"maps.intro", "", "maps/intro.luac"},
        {absolute.c_str(), "", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.module) + " along " + c.searchPath);
        EXPECT_EQ(load(c.module, c.searchPath), c.answer);
    }

    testing::internal::CaptureStdout();
    load("maps.missing", inFolder);
    // The whole output is compared, so the failure has to be logged exactly once, with the dots
    // already turned into slashes and without an extension.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Kite: Error: can not get file data of maps/missing\n");
}

TEST_F(LuaLoaderTest, RequireFindsModulesThroughTheBundle)
{
    // Here the name passes through Lua's own require, so this also covers the loader's place among
    // the package searchers.
    engine->addSearchPath(folder.c_str());
    EXPECT_EQ(luaL_dostring(L, "loaded = require 'maps.intro'"), 0);
    EXPECT_EQ(globalString("loaded"), "maps/intro.luac");
}

std::vector<unsigned char> bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

TEST(XXTEATest, RoundTripsAndChecksTheLengthWord)
{
    unsigned char key[] = "sixteen byte key and more";
    // The lengths lie on and around the four-byte word: empty, less than a word, exactly one, just
    // over one, and a longer text.
    for (const std::string& plain : {std::string(), std::string("a"), std::string("four"),
                                     std::string("five!"), std::string(33, 'x')}) {
        SCOPED_TRACE(plain.size());
        std::vector<unsigned char> data = bytes(plain);
        unsigned encryptedLength = 0;
        unsigned char* encrypted = xxtea_encrypt(data.data(), plain.size(), key, 7, &encryptedLength);
        ASSERT_NE(encrypted, nullptr);
        // The text is rounded up to whole words and one length word is added: 5 bytes take 8 + 4 =
        // 12, and an empty text takes 4.
        EXPECT_EQ(encryptedLength, (plain.size() + 3) / 4 * 4 + 4);
        // Starts at a value no case produces, so an untouched output length would be noticed.
        unsigned decryptedLength = 99;
        unsigned char* decrypted = xxtea_decrypt(encrypted, encryptedLength, key, 7, &decryptedLength);
        ASSERT_NE(decrypted, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(decrypted), decryptedLength), plain);
        // A zero byte follows the text and is not counted in the length.
        EXPECT_EQ(decrypted[decryptedLength], 0);
        // Both blocks belong to the caller and are given back with free.
        free(decrypted);
        free(encrypted);
    }

    // A block cut inside a word is no block, whatever its bytes say.
    for (unsigned cut : {1u, 2u, 3u, 5u, 6u, 7u}) {
        SCOPED_TRACE(cut);
        unsigned char zeros[8] = {};
        unsigned plainLength = 99;
        // The length must be a multiple of four; anything else is refused with a null pointer and
        // a length of 0.
        EXPECT_EQ(xxtea_decrypt(zeros, cut, key, 7, &plainLength), nullptr);
        EXPECT_EQ(plainLength, 0u);
    }

    // Two data words: stored lengths 5 to 8 fit them, others do not.
    struct Case {
        uint32_t stored;
        bool fits;
    };
    // Two words hold 8 bytes, of which at most 3 are padding, so 5 to 8 are possible. 4 would have
    // fitted one word, and 9 would read past the data.
    const Case cases[] = {{4, false}, {5, true}, {8, true}, {9, false}, {0xFFFFFFFFu, false}};
    const uint32_t k[4] = {1, 2, 3, 4};
    // The same four key words as k, spelled as bytes with the lowest byte first.
    unsigned char rawKey[16] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // With the lowest byte first the two words read "abcd" and "efgh". The third takes the
        // place of the length, which lets the test store a length that the normal encryption would
        // not write.
        uint32_t words[3] = {0x64636261u, 0x68676665u, c.stored};
        do_xxtea_encrypt(words, 3, k);
        unsigned length = 0;
        unsigned char* block = xxtea_to_byte_array(words, 3, false, &length);
        unsigned plainLength = 99;
        unsigned char* plain = xxtea_decrypt(block, length, rawKey, 16, &plainLength);
        EXPECT_EQ(plain != nullptr, c.fits);
        EXPECT_EQ(plainLength, c.fits ? c.stored : 0u);
        if (plain != nullptr) {
            // For a stored length of 5 the expected text is "abcde"; the other three bytes are
            // treated as padding.
            EXPECT_EQ(std::string(reinterpret_cast<char*>(plain), plainLength), std::string("abcdefgh", c.stored));
        }
        // The refused cases leave a null pointer here, which free accepts.
        free(plain);
        free(block);
    }
}

TEST(XXTEATest, AnEmptyKeyWithoutABufferIsAllZeros)
{
    std::vector<unsigned char> data = bytes("payload");
    unsigned char zeros[16] = {};
    unsigned encryptedLength = 0;
    unsigned char* encrypted = xxtea_encrypt(data.data(), data.size(), nullptr, 0, &encryptedLength);
    ASSERT_NE(encrypted, nullptr);
    unsigned plainLength = 0;
    unsigned char* plain = xxtea_decrypt(encrypted, encryptedLength, zeros, 16, &plainLength);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(plain), plainLength), "payload");
    free(plain);
    unsigned char* again = xxtea_decrypt(encrypted, encryptedLength, nullptr, 0, &plainLength);
    ASSERT_NE(again, nullptr);
    free(again);
    free(encrypted);
}

TEST_F(LuaLoaderTest, SignedChunksAreDecryptedOnlyWhenAKeyIsSet)
{
    std::vector<unsigned char> code = bytes("return 42");
    unsigned char key[] = "chunk key";
    unsigned encryptedLength = 0;
    unsigned char* encrypted = xxtea_encrypt(code.data(), code.size(), key, 9, &encryptedLength);
    // Built with an explicit length, since encrypted bytes may contain zeros that would end a C
    // string early.
    std::string chunk = "SIGN" + std::string(reinterpret_cast<char*>(encrypted), encryptedLength);
    free(encrypted);

    // Off by default: the signed chunk is compiled as it stands and fails.
    EXPECT_NE(stack->luaLoadBuffer(L, chunk.data(), chunk.size(), "signed"), 0);
    // The failed load left its error message on the stack.
    lua_settop(L, 0);

    stack->setXXTEAKeyAndSign(reinterpret_cast<char*>(key), 9, "SIGN", 4);
    ASSERT_EQ(stack->luaLoadBuffer(L, chunk.data(), chunk.size(), "signed"), 0);
    lua_call(L, 0, 1);
    EXPECT_EQ(lua_tointeger(L, -1), 42);
    lua_settop(L, 0);
    // With a key set, a chunk that does not begin with the sign still has to load as plain source.
    const std::string plain = "return 7";
    ASSERT_EQ(stack->luaLoadBuffer(L, plain.data(), plain.size(), "plain"), 0);
    lua_call(L, 0, 1);
    EXPECT_EQ(lua_tointeger(L, -1), 7);
    lua_settop(L, 0);
}

} // namespace
} // namespace test
} // namespace kite
