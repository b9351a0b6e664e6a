/*
 * Turns a password into a salted key and checks a later attempt against it. Both directions go
 * through Derive, so a record verifies only with the salt and iteration count stored beside its
 * key. Changing the digest or the key length there would make every record already stored fail.
 */
#include "localbackend/state/PasswordHash.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

namespace localbackend {

namespace {
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kKeyBytes = 32;

std::string Derive(std::string_view password, const std::string& salt, int iterations) {
    std::string key(kKeyBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), static_cast<int>(key.size()),
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw std::runtime_error("PKCS5_PBKDF2_HMAC failed");
    return key;
}
}  // namespace

PasswordHash HashPassword(std::string_view password, int iterations) {
    PasswordHash hash;
    hash.iterations = std::max(iterations, 1);
    hash.salt.assign(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(hash.salt.data()), static_cast<int>(hash.salt.size())) != 1)
        throw std::runtime_error("RAND_bytes failed");
    hash.key = Derive(password, hash.salt, hash.iterations);
    return hash;
}

bool VerifyPassword(std::string_view password, const PasswordHash& stored) {
    // Must come before the comparison, which reads kKeyBytes from the stored key whatever its real
    // length. A default-constructed record has an empty key and 0 iterations, so it matches no
    // password.
    if (stored.key.size() != kKeyBytes || stored.iterations < 1) return false;
    std::string key = Derive(password, stored.salt, stored.iterations);
    return CRYPTO_memcmp(key.data(), stored.key.data(), kKeyBytes) == 0;
}

}  // namespace localbackend
