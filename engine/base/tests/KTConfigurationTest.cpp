/*
 * Tests the shared configuration object against a real GL context. Values come from three places:
 * facts present from the start, limits read by gatherGPUInfo(), and settings merged by
 * loadConfigFile(), which calls the reload handler after a successful load. The object is a
 * singleton, so the fixture purges it after each test; otherwise probed limits and stored keys
 * would leak into the next one.
 */
#include "engine/base/KTConfiguration.h"

#include "engine/base/KTBool.h"
#include "engine/base/KTDouble.h"
#include "engine/base/KTInteger.h"
#include "engine/base/KTString.h"
#include "engine/render/testing/KTGLTestFixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace kite {
namespace {

using testing::GLTestFixture;

// Kept at namespace scope because countReload takes no arguments; SetUp puts it back to zero for
// each test.
int g_reloads = 0;

void countReload()
{
    ++g_reloads;
}

class KTConfigurationTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        // Must be a writable array, since mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/ktconfigXXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder_ = pattern;
        g_reloads = 0;
        KTConfiguration::setReloadHandler(countReload);
    }
    void TearDown() override
    {
        // The handler is cleared and the singleton purged so that the next test begins without a
        // handler and unprobed. The file goes before the folder because std::remove cannot delete
        // a folder that still has content. Tests that wrote no file make the first std::remove
        // fail, which is ignored.
        KTConfiguration::setReloadHandler(nullptr);
        KTConfiguration::purgeConfiguration();
        std::remove((folder_ + "/config.plist").c_str());
        std::remove(folder_.c_str());
        GLTestFixture::TearDown();
    }

    // Both arguments are inserted as raw plist XML with their own tags, which lets a test supply a
    // wrong type as easily as a right one. A second call overwrites the first file, as the name is
    // fixed.
    std::string writeConfig(const std::string& format, const std::string& data)
    {
        std::string path = folder_ + "/config.plist";
        std::ofstream out(path);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            << "<key>metadata</key><dict><key>format</key>" << format << "</dict>"
            << "<key>data</key>" << data << "</dict></plist>\n";
        // The stream is closed by its destructor on return, so the text is on disk before the
        // caller loads the path.
        return path;
    }

    std::string folder_;
};

TEST_F(KTConfigurationTest, BuildFactsAreThereBeforeTheProbe)
{
    KTConfiguration* configuration = KTConfiguration::sharedConfiguration();
    EXPECT_EQ(configuration, KTConfiguration::sharedConfiguration());
    EXPECT_STREQ("kite 2.6.0", configuration->getCString("kite.version"));
    // The default given here is the opposite of the expected answer, so a missing key would fail
    // the check; the next line does the same with false.
    EXPECT_FALSE(configuration->getBool("kite.compiled_with_profiler", true));
    EXPECT_TRUE(configuration->getBool("kite.compiled_with_gl_state_cache", false));
    // Before gatherGPUInfo() the limits read as zero, the support flags as false, and gl.* keys
    // are absent.
    EXPECT_EQ(0, configuration->getMaxTextureSize());
    EXPECT_FALSE(configuration->supportsNPOT());
    EXPECT_FALSE(configuration->checkForGLExtension("GL_OES"));
    EXPECT_EQ(nullptr, configuration->getObject("gl.vendor"));
}

TEST_F(KTConfigurationTest, ProbeReadsTheGLLimitsAndExtensions)
{
    KTConfiguration* configuration = KTConfiguration::sharedConfiguration();
    configuration->gatherGPUInfo();
    // The probe must leave no GL error pending, or later code would be blamed for it.
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());

    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    EXPECT_GT(maxTextureSize, 0);
    // The limit is published twice, through a getter and under a gl.* key, and both must match
    // what GL reports. The default of -1 cannot be mistaken for a real limit.
    EXPECT_EQ(maxTextureSize, configuration->getMaxTextureSize());
    EXPECT_EQ(maxTextureSize, configuration->getNumber("gl.max_texture_size", -1));
    EXPECT_GT(configuration->getMaxTextureUnits(), 0);
    EXPECT_EQ(configuration->getMaxTextureUnits(), configuration->getNumber("gl.max_texture_units", -1));
    EXPECT_GE(configuration->getNumber("gl.max_samples_allowed", -1), 0);
    EXPECT_EQ(0, configuration->getMaxModelviewStackDepth());

    EXPECT_STREQ(reinterpret_cast<const char*>(glGetString(GL_RENDERER)), configuration->getCString("gl.renderer"));
    EXPECT_NE(nullptr, configuration->getCString("gl.vendor"));
    EXPECT_NE(nullptr, configuration->getCString("gl.version"));

    EXPECT_TRUE(configuration->supportsNPOT());
    EXPECT_TRUE(configuration->getBool("gl.supports_NPOT", false));
    EXPECT_FALSE(configuration->supportsPVRTC());
    std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // The search text has no vendor prefix, so a name such as GL_OES_vertex_array_object counts as
    // support.
    EXPECT_EQ(extensions.find("vertex_array_object") != std::string::npos, configuration->supportsShareableVAO());
    EXPECT_EQ(configuration->supportsShareableVAO(), configuration->getBool("gl.supports_vertex_array_object"));
    // Takes the first name in the space-separated list, so the test needs no extension known in
    // advance.
    EXPECT_TRUE(configuration->checkForGLExtension(extensions.substr(0, extensions.find(' '))));
    EXPECT_FALSE(configuration->checkForGLExtension("GL_NO_SUCH_EXTENSION"));
    // The test machines' Mesa contexts are OpenGL ES 3.x: blits between framebuffers are there.
    EXPECT_TRUE(configuration->supportsFramebufferBlit()) << configuration->getCString("gl.version");
    EXPECT_TRUE(configuration->getBool("gl.supports_framebuffer_blit", false));
    // Expected major versions: the text must start with "OpenGL ES ", then digits, then a dot.
    // "OpenGL ES 10.0" gives 10, so more than one digit is read, while "OpenGL ES 3" gives 0 for
    // want of the dot. "OpenGL ES-CM 1.1", desktop versions, empty text and null also give 0.
    const struct {
        const char* version;
        int major;
    } versions[] = {{"OpenGL ES 3.2 Mesa 22.3.6", 3}, {"OpenGL ES 2.0 (ANGLE 2.1)", 2}, {"OpenGL ES-CM 1.1", 0},
                    {"4.6 (Core Profile) Mesa", 0}, {"OpenGL ES 10.0", 10}, {"OpenGL ES 3", 0}, {"", 0}, {nullptr, 0}};
    for (const auto& v : versions) {
        EXPECT_EQ(v.major, KTConfiguration::esMajorVersion(v.version)) << (v.version != nullptr ? v.version : "null");
    }

    std::string dump = configuration->dumpInfo();
    EXPECT_NE(std::string::npos, dump.find("gl.max_texture_size"));
}

TEST_F(KTConfigurationTest, ReadersTakeOnlyTheirTypesAndFallBackToTheDefault)
{
    KTConfiguration* configuration = KTConfiguration::sharedConfiguration();
    configuration->setObject("number.integer", KTInteger::create(30));
    configuration->setObject("number.double", KTDouble::create(0.5));
    configuration->setObject("number.text", KTString::create("30"));
    configuration->setObject("flag.text", KTString::create("false"));
    configuration->setObject("flag.bool", KTBool::create(true));

    // The key was not set, so the default 60 comes back.
    EXPECT_DOUBLE_EQ(60.0, configuration->getNumber("kite.fps", 60));
    EXPECT_DOUBLE_EQ(30.0, configuration->getNumber("number.integer", 60));
    EXPECT_DOUBLE_EQ(0.5, configuration->getNumber("number.double", 60));
    // Text is parsed as a number: "30" gives 30.0.
    EXPECT_DOUBLE_EQ(30.0, configuration->getNumber("number.text", 60));
    // A boolean is not taken as a number, so the default wins over 1.
    EXPECT_DOUBLE_EQ(60.0, configuration->getNumber("flag.bool", 60));

    // The text "false" is read by its meaning; being present and non-empty does not make it true.
    EXPECT_FALSE(configuration->getBool("flag.text", true));
    EXPECT_TRUE(configuration->getBool("flag.bool", false));
    EXPECT_TRUE(configuration->getBool("number.integer", true));
    EXPECT_FALSE(configuration->getBool("kite.display_fps", false));

    EXPECT_STREQ("3d", configuration->getCString("kite.gl.projection", "3d"));
    // A number is not turned into text; the default is returned instead of "30".
    EXPECT_STREQ("dflt", configuration->getCString("number.integer", "dflt"));

    // setObject replaces an existing value, even with another type, whereas loading a file keeps
    // the known one.
    configuration->setObject("number.integer", KTString::create("2d"));
    EXPECT_STREQ("2d", configuration->getCString("number.integer", "dflt"));
}

TEST_F(KTConfigurationTest, FileAddsSettingsButNeverReplacesKnownValues)
{
    KTConfiguration* configuration = KTConfiguration::sharedConfiguration();
    configuration->gatherGPUInfo();
    // Remembered before the load, because the file below tries to put 16 in its place.
    int probedSize = configuration->getMaxTextureSize();
    std::string path = writeConfig("<integer>1</integer>",
                                   "<dict><key>kite.fps</key><string>30</string>"
                                   "<key>kite.display_fps</key><true/>"
                                   "<key>gl.max_texture_size</key><integer>16</integer>"
                                   "<key>kite.version</key><string>other</string></dict>");
    // Of the four keys in the file, kite.fps and kite.display_fps are new and get added;
    // gl.max_texture_size and kite.version are already known and keep their values.
    configuration->loadConfigFile(path.c_str());
    EXPECT_EQ(1, g_reloads);
    EXPECT_DOUBLE_EQ(30.0, configuration->getNumber("kite.fps", 60));
    EXPECT_TRUE(configuration->getBool("kite.display_fps", false));
    EXPECT_DOUBLE_EQ(probedSize, configuration->getNumber("gl.max_texture_size", 0));
    EXPECT_STREQ("kite 2.6.0", configuration->getCString("kite.version"));
}

TEST_F(KTConfigurationTest, MalformedFilesAreIgnored)
{
    KTConfiguration* configuration = KTConfiguration::sharedConfiguration();
    // Each entry breaks one rule: a format number other than 1, a format that is not a number, and
    // data that is not a dictionary.
    const std::pair<const char*, const char*> files[] = {
        {"<integer>2</integer>", "<dict><key>kite.fps</key><string>30</string></dict>"},
        {"<string>x</string>", "<dict><key>kite.fps</key><string>30</string></dict>"},
        {"<integer>1</integer>", "<string>not a dictionary</string>"},
    };
    for (const auto& [format, data] : files) {
        configuration->loadConfigFile(writeConfig(format, data).c_str());
    }
    configuration->loadConfigFile((folder_ + "/missing.plist").c_str());
    // A rejected or missing file must neither call the reload handler nor leave a partial setting
    // behind.
    EXPECT_EQ(0, g_reloads);
    EXPECT_EQ(nullptr, configuration->getObject("kite.fps"));
}

TEST_F(KTConfigurationTest, PurgeGivesAFreshUnprobedInstance)
{
    KTConfiguration::sharedConfiguration()->gatherGPUInfo();
    KTConfiguration::purgeConfiguration();
    // Fetched again because purging ends the old instance. Its address is not compared with the
    // old one, since the allocator may reuse the memory.
    KTConfiguration* fresh = KTConfiguration::sharedConfiguration();
    EXPECT_EQ(0, fresh->getMaxTextureSize());
    EXPECT_EQ(nullptr, fresh->getObject("gl.renderer"));
}

}  // namespace
}  // namespace kite
