/*
 * Wraps a libcrypto digest context. A failure at any step clears ok_ and makes the later steps do
 * nothing, so finish() reports it. The file helper reads in 64 KiB pieces.
 */
#include "platform/services/sha256.h"

#include "platform/foundation/regular_file.h"

#include <openssl/evp.h>

#include <array>

namespace services {

Sha256::Sha256() : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
    // Becomes false when allocating the context or starting SHA-256 fails.
    ok_ = context_ && EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) == 1;
}

void Sha256::update(const void* data, std::size_t size) {
    ok_ = ok_ && EVP_DigestUpdate(context_.get(), data, size) == 1;
}

std::optional<std::string> Sha256::finish() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest;
    unsigned int length = 0;
    ok_ = ok_ && EVP_DigestFinal_ex(context_.get(), digest.data(), &length) == 1;
    if (!ok_)
        return std::nullopt;
    // Once finished, the context is spent, so a second finish() answers nothing.
    ok_ = false;
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // Each byte becomes two digits, high half first: 0x3c gives "3c", so 32 bytes give 64
        // characters.
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 0xf];
    }
    return text;
}

std::optional<std::string> sha256OfFile(const std::string& path) {
    const auto file = foundation::RegularFile::open(path);
    if (!file)
        return std::nullopt;
    Sha256 digest;
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t n = file.read(buffer.data(), buffer.size());
        if (n < 0)
            return std::nullopt;
        // At end of file; an empty file yields the digest of zero bytes.
        if (n == 0)
            return digest.finish();
        digest.update(buffer.data(), static_cast<std::size_t>(n));
    }
}

} // namespace services
