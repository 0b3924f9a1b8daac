#ifndef QVUTIL_KTSPRITEEXTENSIONS_H
#define QVUTIL_KTSPRITEEXTENSIONS_H

#include "engine/base/KTNotificationCenter.h"
#include "engine/render/KTImage.h"
#include "engine/render/KTSprite.h"

#include <string>

namespace qvutil {

class KTData;
class KTSpinner;

// A sprite whose picture is downloaded (kept in memory only), optionally showing a placeholder and
// a spinner while the download runs, calling a target when the picture has arrived.
class KTSpriteExtensions : public kite::KTSprite
{
public:
    KTSpriteExtensions();
    ~KTSpriteExtensions() override;

    static KTSpriteExtensions* spriteFromUrl(const char* url, kite::KTTexture2D* placeholder);
    static KTSpriteExtensions* spriteFromTexture(kite::KTTexture2D* texture);
    bool initFromUrl(const char* url, kite::KTTexture2D* placeholder);
    bool initFromTexture(kite::KTTexture2D* texture);

    void setUrl(const char* url);
    const std::string& getUrl() const { return url; }
    void requestImageData();
    // The HTTP answer of requestImageData, on the GL thread.
    void onResponse(int status, KTData* body);
    void setTextureData(kite::KTTexture2D* texture);
    void setCachedSpriteData(const unsigned char* bytes, unsigned long count, kite::KTImage::EImageFormat imageType);
    const unsigned char* getDataPointer() const { return data; }
    unsigned long getDataSize() const { return dataSize; }
    void setSpinner(KTSpinner* spinner);
    KTSpinner* getSpinner() const { return spinner; }
    void setSuccessCallback(kite::KTObject* target, kite::SEL_CallFuncO selector);
    kite::KTImage::EImageFormat getImageTypeFromURL() const;
    void onFinishedLoading();
    bool isLoading() const { return loading; }

private:
    unsigned char* data;
    unsigned long dataSize;
    bool loading;
    KTSpinner* spinner;
    std::string url;
    kite::KTObject* target;
    kite::SEL_CallFuncO selector;
};

} // namespace qvutil

#endif
