/*
 * Brings the content folder up to date in one blocking run. The small checksum file is fetched
 * first and decides whether the archive is needed at all. The archive is compared with that
 * checksum in memory, written to disk, unpacked and deleted again. The new checksum is kept only
 * after complete unpacking, so a run that fails leaves the next one free to try again.
 */
#include "framework/services/moregames/platform/MoreGamesThread.h"

#include "framework/core/HttpRequest.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/services/moregames/platform/MoreGamesArchive.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

namespace qvplatform {

namespace {

namespace fs = std::filesystem;

std::string trimmed(const std::string& text)
{
    const char* const space = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) {
        return std::string();
    }
    // For " ab\n" the first kept position is 1 and the last is 2, so the length is 2 - 1 + 1 = 2.
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::string lowerCase(std::string text)
{
    // The parameter is unsigned because std::tolower is undefined for negative values other than
    // EOF, which a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The body of a successful GET, or false.
bool fetch(const std::string& url, std::string& body)
{
    const qvutil::HttpRequest::Result result = qvutil::HttpRequest::get(url).fetch();
    // An empty body counts as a failure, so callers never go on with an empty checksum file or
    // archive.
    if (result.failed() || !result.getData() || result.getData()->empty()) {
        return false;
    }
    body.assign(result.getData()->begin(), result.getData()->end());
    return true;
}

}  // namespace

MoreGamesThread::MoreGamesThread(const std::string& serverAddress, const std::string& contentFolder,
                                 const std::string& storedChecksum)
    : serverAddress(serverAddress), contentFolder(contentFolder), storedChecksum(storedChecksum)
{
}

// Returns an empty string when a step of the digest fails.
std::string MoreGamesThread::md5Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        return std::string();
    }
    static const char* const kHex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // Each byte gives two digits, the high half first: 0xa7 becomes "a" and then "7".
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

bool MoreGamesThread::work()
{
    std::error_code error;
    fs::create_directories(contentFolder, error);
    // The folder itself is tested rather than the error of making it, so a folder that already
    // exists passes.
    if (!fs::is_directory(contentFolder, error)) {
        FrameworkWrapper::logError("Documents path for saving the files does not exist and could not be created.");
        return false;
    }
    std::string body;
    if (!fetch(serverAddress + "/ios.md5", body)) {
        FrameworkWrapper::logError("Error finding md5. Probably server down.");
        return false;
    }
    const std::string remoteChecksum = trimmed(body);
    // Matching checksums are not enough: when the start page is gone, the archive is fetched
    // again. The stored text is the server's own, trimmed but with its case unchanged, so it is
    // compared as it is.
    if (!storedChecksum.empty() && storedChecksum == remoteChecksum &&
        fs::exists(contentFolder + "index.html", error)) {
        return false;
    }
    std::string archive;
    if (!fetch(serverAddress + "/ios.zip", archive)) {
        FrameworkWrapper::logError("Error finding Zip. Probably no conection.");
        return false;
    }
    // The checksum is the archive's MD5: an archive that does not match it was damaged or replaced
    // on the way and is not unpacked.
    if (md5Hex(archive) != lowerCase(remoteChecksum)) {
        FrameworkWrapper::logError("The more-games archive does not match its checksum " + remoteChecksum + ".");
        return false;
    }
    const std::string archivePath = contentFolder + "ios.zip";
    // The archive must go to disk because unpack opens it by path.
    if (!MoreGamesArchive::writeFile(archivePath, archive)) {
        FrameworkWrapper::logError("Error writing zip file to file system. Device full?");
        return false;
    }
    const MoreGamesArchive::Result result = MoreGamesArchive::unpack(archivePath, contentFolder);
    const bool unpacked = result == MoreGamesArchive::Result::Unpacked;
    if (unpacked) {
        // Set on this path alone; the owner stores it after work() returns true.
        checksum = remoteChecksum;
    } else if (result == MoreGamesArchive::Result::NotOpened) {
        FrameworkWrapper::logError("Error opening zip file, server copy might be broken.");
    } else {
        FrameworkWrapper::logError("Error unpacking zip file. Device full?");
    }
    // Runs after every outcome of unpacking, so the archive does not stay among the content.
    fs::remove(archivePath, error);
    return unpacked;
}

}  // namespace qvplatform
