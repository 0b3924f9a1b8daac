/*
 * Downloads a picture, decodes it and shows it in the sprite itself. requestImageData starts the
 * request and onResponse ends it: the body is copied, decoded by setCachedSpriteData and put on
 * the sprite by setTextureData, then the target is called and onFinishedLoading hides the spinner.
 * The picture format is judged from the URL, so setUrl has to come before the request. A callback
 * or spinner may be set while the download is running.
 */
#include "framework/extensions/KTSpriteExtensions.h"

#include "engine/render/KTTexture2D.h"
#include "framework/core/Framework.h"
#include "framework/core/KTData.h"
#include "framework/core/StrUtil.h"
#include "framework/extensions/KTSpinner.h"

#include <climits>
#include <cstring>

namespace qvutil {

KTSpriteExtensions::KTSpriteExtensions()
    : data(nullptr), dataSize(0), loading(false), spinner(nullptr), target(nullptr), selector(nullptr)
{
}

KTSpriteExtensions::~KTSpriteExtensions()
{
    delete[] data;
    if (spinner != nullptr) {
        spinner->release();
    }
    // The sprite does not retain itself as its own target, since that reference would keep it from
    // ever being destroyed; the same test in setSuccessCallback keeps the counts matched.
    if (target != nullptr && target != this) {
        target->release();
    }
}

KTSpriteExtensions* KTSpriteExtensions::spriteFromUrl(const char* url, kite::KTTexture2D* placeholder)
{
    auto* sprite = new KTSpriteExtensions();
    sprite->initFromUrl(url, placeholder);
    sprite->autorelease();
    return sprite;
}

KTSpriteExtensions* KTSpriteExtensions::spriteFromTexture(kite::KTTexture2D* texture)
{
    auto* sprite = new KTSpriteExtensions();
    sprite->initFromTexture(texture);
    sprite->autorelease();
    return sprite;
}

bool KTSpriteExtensions::initFromUrl(const char* newUrl, kite::KTTexture2D* placeholder)
{
    if (placeholder != nullptr) {
        initWithTexture(placeholder);
    } else {
        init();
    }
    setUrl(newUrl);
    requestImageData();
    return true;
}

bool KTSpriteExtensions::initFromTexture(kite::KTTexture2D* newTexture)
{
    init();
    setTextureData(newTexture);
    return true;
}

void KTSpriteExtensions::setUrl(const char* value)
{
    url = value != nullptr ? value : "";
}

// Looks for the extension anywhere in the lower-cased URL, so "a.PNG?v=2" counts as PNG. JPEG is
// tested first and wins if both appear.
kite::KTImage::EImageFormat KTSpriteExtensions::getImageTypeFromURL() const
{
    const std::string lower = StrUtil::toLower(url);
    if (lower.find(".jpg") != std::string::npos || lower.find(".jpeg") != std::string::npos) {
        return kite::KTImage::kFmtJpg;
    }
    if (lower.find(".png") != std::string::npos) {
        return kite::KTImage::kFmtPng;
    }
    return kite::KTImage::kFmtUnKnown;
}

void KTSpriteExtensions::requestImageData()
{
    // With no URL or no known extension nothing is sent: loading ends at once and the target is
    // not called.
    if (url.empty() || getImageTypeFromURL() == kite::KTImage::kFmtUnKnown) {
        onFinishedLoading();
        return;
    }
    loading = true;
    // The request captures a bare this pointer, so this reference keeps the sprite alive until
    // onResponse gives it back.
    retain();
    Framework::httpGetRequest(url, [this](int status, KTData* body) { onResponse(status, body); });
    if (spinner != nullptr && spinner->getParent() == nullptr) {
        addChild(spinner);
    }
}

void KTSpriteExtensions::onResponse(int status, KTData* body)
{
    // The previous bytes go first, so a failed answer leaves a null pointer and size 0 rather than
    // an older picture's data.
    delete[] data;
    data = nullptr;
    dataSize = 0;
    const kite::KTImage::EImageFormat type = getImageTypeFromURL();
    // The upper limit is there because the decoder takes the size as an int.
    if (status == 200 && type != kite::KTImage::kFmtUnKnown && body != nullptr && body->getSize() > 0 &&
        body->getSize() <= INT_MAX) {
        dataSize = body->getSize();
        data = new unsigned char[dataSize];
        std::memcpy(data, body->getData(), dataSize);
        setCachedSpriteData(data, dataSize, type);
        // Runs before onFinishedLoading, so isLoading still answers true inside the callback.
        if (target != nullptr && selector != nullptr) {
            (target->*selector)(this);
        }
    }
    onFinishedLoading();
    // Matches the retain in requestImageData and may destroy the sprite, so no member may be
    // touched after it.
    release();
}

void KTSpriteExtensions::setTextureData(kite::KTTexture2D* newTexture)
{
    setTexture(newTexture);
    if (newTexture == nullptr) {
        return;
    }
    const kite::KTSize size = newTexture->getContentSize();
    // The rectangle is set to the whole new texture, as the one before belonged to a placeholder
    // or an earlier picture of another size.
    setTextureRect(kite::KTRect(0.0f, 0.0f, size.width, size.height), false, size);
    setContentSize(size);
}

void KTSpriteExtensions::setCachedSpriteData(const unsigned char* bytes, unsigned long count,
                                             kite::KTImage::EImageFormat imageType)
{
    if (bytes == nullptr || count == 0 || count > INT_MAX) {
        return;
    }
    kite::KTImage* image = new kite::KTImage();
    if (image->initWithImageData(const_cast<unsigned char*>(bytes), static_cast<int>(count), imageType, 0, 0, 8)) {
        kite::KTTexture2D* decoded = new kite::KTTexture2D();
        if (decoded->initWithImage(image)) {
            setTextureData(decoded);
        }
        // Drops the reference from new, on the decoding failure path too.
        decoded->release();
    }
    image->release();
}

void KTSpriteExtensions::setSpinner(KTSpinner* newSpinner)
{
    if (spinner != nullptr) {
        if (spinner->getParent() != nullptr) {
            spinner->removeFromParentAndCleanup(true);
        }
        spinner->release();
    }
    spinner = newSpinner;
    if (spinner != nullptr) {
        spinner->retain();
        // A spinner set during a download shows at once; otherwise it waits for the next
        // requestImageData.
        if (loading && spinner->getParent() == nullptr) {
            addChild(spinner);
        }
    }
}

void KTSpriteExtensions::setSuccessCallback(kite::KTObject* newTarget, kite::SEL_CallFuncO newSelector)
{
    // The new target is retained before the old one is released, so that setting the same target
    // again cannot drop its last reference in between.
    if (newTarget != nullptr && newTarget != this) {
        newTarget->retain();
    }
    if (target != nullptr && target != this) {
        target->release();
    }
    target = newTarget;
    selector = newSelector;
}

void KTSpriteExtensions::onFinishedLoading()
{
    loading = false;
    if (spinner != nullptr && spinner->getParent() != nullptr) {
        // Detached without cleanup, so the rotation begun in the spinner's init stays with it for
        // a later request.
        spinner->removeFromParentAndCleanup(false);
    }
}

} // namespace qvutil
