#pragma once
// Stored passwords: a random salt and a PBKDF2-HMAC-SHA256 key, never the password itself.
#include <string>
#include <string_view>

namespace localbackend {

struct PasswordHash {
    std::string salt;  // 16 random bytes
    std::string key;   // 32 bytes
    int iterations = 0;
};

// Throws std::runtime_error when OpenSSL fails; iterations below 1 count as 1.
PasswordHash HashPassword(std::string_view password, int iterations);
// Derives the key again with the stored salt and compares the two in constant time.
bool VerifyPassword(std::string_view password, const PasswordHash& stored);

}  // namespace localbackend
