/*
 * Keeps one shared table of engine facts and settings, built on first use and held until it is
 * purged. init stores the build facts, gatherGPUInfo adds what the current GL context reports, and
 * loadConfigFile fills in only keys that are still absent. Several GL results are also kept in
 * fields, so the inline getters need no lookup. The typed readers all fetch through getObject and
 * return the caller's default when the stored value is missing or has an unsuitable type.
 */
#include "engine/base/KTConfiguration.h"

#include "engine/base/KTBool.h"
#include "engine/base/KTDataVisitor.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTDouble.h"
#include "engine/base/KTInteger.h"
#include "engine/base/KTString.h"
#include "engine/base/kiteVersion.h"

#include <GLES2/gl2.h>

#include <cstring>

namespace kite {

namespace {

KTConfiguration* s_sharedConfiguration = nullptr;
// Kept outside the instance, so an installed handler survives purgeConfiguration.
KTConfiguration::ReloadHandler s_reloadHandler = nullptr;

// GL_MAX_SAMPLES_APPLE; the same value names the other vendors' multisample limits.
constexpr GLenum kGLMaxSamples = 0x8D57;

// glGetString returns null on an error; the empty string lets callers build a KTString or search
// the text without a check.
const char* glString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

// Finds the prefix anywhere in the text, reads the digits after it and accepts them only when a
// dot follows. "OpenGL ES 3.2" gives 3, while "OpenGL ES 3" and "OpenGL ES-CM 1.1" give 0, the
// first for lack of a dot and the second because the prefix with its trailing space does not
// occur.
int KTConfiguration::esMajorVersion(const char* version)
{
    static const char kPrefix[] = "OpenGL ES ";
    if (version == nullptr) {
        return 0;
    }
    const char* at = std::strstr(version, kPrefix);
    if (at == nullptr) {
        return 0;
    }
    at += sizeof(kPrefix) - 1;
    int major = 0;
    // The bound on major keeps a long run of digits from overflowing: "1234." stops at 123, and
    // the leftover 4 then fails the dot test, giving 0.
    while (*at >= '0' && *at <= '9' && major < 100) {
        major = major * 10 + (*at - '0');
        ++at;
    }
    return *at == '.' ? major : 0;
}

KTConfiguration::KTConfiguration() = default;

KTConfiguration::~KTConfiguration()
{
    if (valueDict_ != nullptr) {
        valueDict_->release();
    }
}

KTConfiguration* KTConfiguration::sharedConfiguration()
{
    if (s_sharedConfiguration == nullptr) {
        s_sharedConfiguration = new KTConfiguration();
        s_sharedConfiguration->init();
    }
    return s_sharedConfiguration;
}

// Drops the reference held here. The next sharedConfiguration call builds a new table without
// loaded settings or GL facts, so gatherGPUInfo and loadConfigFile must run again.
void KTConfiguration::purgeConfiguration()
{
    if (s_sharedConfiguration != nullptr) {
        s_sharedConfiguration->release();
        s_sharedConfiguration = nullptr;
    }
}

void KTConfiguration::setReloadHandler(ReloadHandler handler)
{
    s_reloadHandler = handler;
}

bool KTConfiguration::init()
{
    valueDict_ = KTDictionary::create();
    // create returns an autoreleased dictionary; this reference keeps it alive until the
    // destructor releases it.
    valueDict_->retain();
    setObject("kite.version", KTString::create(kiteVersion()));
    setObject("kite.compiled_with_profiler", KTBool::create(false));
    setObject("kite.compiled_with_gl_state_cache", KTBool::create(true));
    return true;
}

// Needs a current GL context. Running it again replaces the earlier entries, including values a
// configuration file supplied under the same keys.
void KTConfiguration::gatherGPUInfo()
{
    setObject("gl.vendor", KTString::create(glString(GL_VENDOR)));
    setObject("gl.renderer", KTString::create(glString(GL_RENDERER)));
    setObject("gl.version", KTString::create(glString(GL_VERSION)));
    const GLubyte* extensions = glGetString(GL_EXTENSIONS);
    // Must be set before the extension checks below, which answer false without it.
    hasExtensions_ = extensions != nullptr;
    glExtensions_ = hasExtensions_ ? reinterpret_cast<const char*>(extensions) : "";

    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    setObject("gl.max_texture_size", KTInteger::create(maxTextureSize_));
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &maxTextureUnits_);
    setObject("gl.max_texture_units", KTInteger::create(maxTextureUnits_));
    // Drivers without a multisample extension reject the query; its error must not reach the
    // next caller that checks the GL error state.
    maxSamplesAllowed_ = 0;
    // A rejected query writes nothing, so the zero set above remains as the result.
    glGetIntegerv(kGLMaxSamples, &maxSamplesAllowed_);
    while (glGetError() != GL_NO_ERROR) {
    }
    setObject("gl.max_samples_allowed", KTInteger::create(maxSamplesAllowed_));

    supportsPVRTC_ = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    setObject("gl.supports_PVRTC", KTBool::create(supportsPVRTC_));
    supportsNPOT_ = true;
    setObject("gl.supports_NPOT", KTBool::create(supportsNPOT_));
    supportsBGRA8888_ = checkForGLExtension("GL_IMG_texture_format_BGRA888");
    setObject("gl.supports_BGRA8888", KTBool::create(supportsBGRA8888_));
    supportsDiscardFramebuffer_ = checkForGLExtension("GL_EXT_discard_framebuffer");
    setObject("gl.supports_discard_framebuffer", KTBool::create(supportsDiscardFramebuffer_));
    // Searched without the vendor part, so GL_OES_vertex_array_object matches.
    supportsShareableVAO_ = checkForGLExtension("vertex_array_object");
    setObject("gl.supports_vertex_array_object", KTBool::create(supportsShareableVAO_));
    supportsFramebufferBlit_ = esMajorVersion(glString(GL_VERSION)) >= 3;
    setObject("gl.supports_framebuffer_blit", KTBool::create(supportsFramebufferBlit_));
}

std::string KTConfiguration::dumpInfo() const
{
    KTPrettyPrinter printer;
    valueDict_->acceptVisitor(printer);
    return printer.getResult();
}

bool KTConfiguration::checkForGLExtension(const std::string& searchName) const
{
    return hasExtensions_ && glExtensions_.find(searchName) != std::string::npos;
}

const char* KTConfiguration::getCString(const char* key, const char* defaultValue) const
{
    if (auto* text = dynamic_cast<KTString*>(getObject(key))) {
        return text->getCString();
    }
    return defaultValue;
}

bool KTConfiguration::getBool(const char* key, bool defaultValue) const
{
    KTObject* value = getObject(key);
    if (auto* flag = dynamic_cast<KTBool*>(value)) {
        return flag->getValue();
    }
    if (auto* text = dynamic_cast<KTString*>(value)) {
        return text->boolValue();
    }
    return defaultValue;
}

// Integers are widened to double and text is parsed by doubleValue, so a number written as a
// string in a settings file can be read too.
double KTConfiguration::getNumber(const char* key, double defaultValue) const
{
    KTObject* value = getObject(key);
    if (auto* number = dynamic_cast<KTDouble*>(value)) {
        return number->getValue();
    }
    if (auto* number = dynamic_cast<KTInteger*>(value)) {
        return number->getValue();
    }
    if (auto* text = dynamic_cast<KTString*>(value)) {
        return text->doubleValue();
    }
    return defaultValue;
}

KTObject* KTConfiguration::getObject(const char* key) const
{
    return valueDict_->objectForKey(key);
}

void KTConfiguration::setObject(const char* key, KTObject* value)
{
    valueDict_->setObject(value, key);
}

// Accepts a file only when its metadata dictionary holds a string "format" that reads as 1 and its
// "data" entry is a dictionary. The checks come before the first write, so a rejected file changes
// nothing and does not call the handler.
void KTConfiguration::loadConfigFile(const char* filename)
{
    KTDictionary* file = KTDictionary::createWithContentsOfFile(filename);
    if (file == nullptr) {
        return;
    }
    auto* metadata = dynamic_cast<KTDictionary*>(file->objectForKey("metadata"));
    auto* format = metadata != nullptr ? dynamic_cast<KTString*>(metadata->objectForKey("format")) : nullptr;
    auto* data = dynamic_cast<KTDictionary*>(file->objectForKey("data"));
    if (format == nullptr || format->intValue() != 1 || data == nullptr) {
        return;
    }
    for (KTDictElement* element = data->firstElement(); element != nullptr; element = element->next()) {
        if (getObject(element->getStrKey()) == nullptr) {
            setObject(element->getStrKey(), element->getObject());
        }
    }
    // Runs for every accepted file, even if all its keys were already present.
    if (s_reloadHandler != nullptr) {
        s_reloadHandler();
    }
}

}  // namespace kite
