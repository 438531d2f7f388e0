// SHA-256 digests, through libcrypto: of bytes fed in as they come, or of a whole file. Any thread; one
// digest is used by one thread at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

struct evp_md_ctx_st;

namespace services {

class Sha256 {
  public:
    Sha256();
    // A digest stays where it was made: a moved-from one would keep its state without a context.
    Sha256(Sha256&&) = delete;
    Sha256& operator=(Sha256&&) = delete;

    void update(const void* data, std::size_t size);
    // The digest of everything given, as 64 lower-case hexadecimal digits; nothing when libcrypto failed.
    // Ends the digest.
    std::optional<std::string> finish();

  private:
    std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> context_;
    bool ok_ = false;
};

// The file's digest, or nothing when it cannot be read or is not a regular file.
std::optional<std::string> sha256OfFile(const std::string& path);

} // namespace services
