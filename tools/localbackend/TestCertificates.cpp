/*
 * Creates a throwaway certificate authority and four server certificates in memory with OpenSSL,
 * and hands them out as PEM text. Generate makes the authority first, because its certificate and
 * key sign three of the four; the last signs itself. Issue fills in and signs one certificate, and
 * CertPem and KeyPem turn the results into text. An OpenSSL call that fails ends in Fail, which
 * throws, and the owning pointers then release what was built so far.
 */
#include "localbackend/TestCertificates.hpp"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <memory>
#include <stdexcept>

namespace localbackend {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct KeyContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct ExtensionFree {
    void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
};
struct BignumFree {
    void operator()(BIGNUM* number) const { BN_free(number); }
};

using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Reports the oldest error in OpenSSL's per-thread queue, then empties the queue so that a later
// failure does not show a stale reason.
[[noreturn]] void Fail(const std::string& what) {
    std::string reason = what;
    unsigned long code = ERR_get_error();
    if (code != 0) {
        char text[256];
        ERR_error_string_n(code, text, sizeof(text));
        reason += ": ";
        reason += text;
    }
    ERR_clear_error();
    throw std::runtime_error("[localbackend] test certificates: " + reason);
}

// For OpenSSL calls that return 1 on success and zero or a negative number on failure. Calls that
// return a pointer are tested where they are made.
void Check(int result, const char* what) {
    if (result <= 0) Fail(what);
}

Key NewKey() {
    std::unique_ptr<EVP_PKEY_CTX, KeyContextFree> context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    if (!context) Fail("EVP_PKEY_CTX_new_from_name");
    Check(EVP_PKEY_keygen_init(context.get()), "EVP_PKEY_keygen_init");
    Check(EVP_PKEY_CTX_set_group_name(context.get(), "P-256"), "EVP_PKEY_CTX_set_group_name");
    // OpenSSL allocates the key into this raw pointer; the returned Key takes ownership.
    EVP_PKEY* key = nullptr;
    Check(EVP_PKEY_generate(context.get(), &key), "EVP_PKEY_generate");
    return Key(key);
}

// The context gives OpenSSL the subject and issuer certificates, from which values such as "hash"
// and "keyid:always" are computed. X509_add_ext stores a copy, so the local extension is freed
// here.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, ExtensionFree> extension(X509V3_EXT_nconf_nid(nullptr, &context, nid, value));
    if (!extension) Fail(std::string("extension ") + OBJ_nid2sn(nid) + "=" + value);
    Check(X509_add_ext(cert, extension.get(), -1), "X509_add_ext");
}

void SetName(X509_NAME* name, const char* commonName) {
    auto text = [](const char* s) { return reinterpret_cast<const unsigned char*>(s); };
    Check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, text("Zentrik local backend"), -1, -1, 0), "name O");
    Check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, text(commonName), -1, -1, 0), "name CN");
}

void SetRandomSerial(X509* cert) {
    unsigned char bytes[16];
    Check(RAND_bytes(bytes, sizeof(bytes)), "RAND_bytes");
    // BN_bin2bn reads big-endian, so this clears the top bit of the number. The serial keeps 127
    // random bits and still fits in 16 bytes once encoded as a signed integer.
    bytes[0] &= 0x7F;  // positive
    std::unique_ptr<BIGNUM, BignumFree> number(BN_bin2bn(bytes, sizeof(bytes), nullptr));
    if (!number) Fail("BN_bin2bn");
    if (!BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(cert))) Fail("BN_to_ASN1_INTEGER");
}

struct CertRequest {
    const char* commonName;
    const char* subjectAltName;  // nullptr for the authority
    long notBeforeSeconds;       // relative to now
    long notAfterSeconds;
    // Selects the extension set in Issue; subjectAltName is read only when this is false.
    bool authority;
};

// Issues a certificate for key; signed by issuerKey as issuer, or self-signed when issuer is null.
Cert Issue(const CertRequest& request, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey) {
    Cert cert(X509_new());
    if (!cert) Fail("X509_new");
    // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    Check(X509_set_version(cert.get(), 2), "X509_set_version");
    SetRandomSerial(cert.get());
    if (!X509_gmtime_adj(X509_getm_notBefore(cert.get()), request.notBeforeSeconds)) Fail("notBefore");
    if (!X509_gmtime_adj(X509_getm_notAfter(cert.get()), request.notAfterSeconds)) Fail("notAfter");
    Check(X509_set_pubkey(cert.get(), key), "X509_set_pubkey");
    SetName(X509_get_subject_name(cert.get()), request.commonName);
    // A self-signed certificate is its own signer, so its subject name has to be set before it is
    // copied as the issuer name.
    X509* signer = issuer ? issuer : cert.get();
    Check(X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)), "X509_set_issuer_name");

    // Needs the public key set above, since "hash" is computed from it. It also goes before the
    // authority key identifier, which for a self-signed certificate is read back from this very
    // extension.
    AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    if (request.authority) {
        // pathlen:0 lets this authority sign server certificates but no further authority below
        // it.
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        AddExtension(cert.get(), signer, NID_subject_alt_name, request.subjectAltName);
    }
    // Signing comes last because the signature covers all the fields and extensions set above.
    if (!X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256())) Fail("X509_sign");
    return cert;
}

// Sizes the text by the bytes waiting in the memory BIO and reads them in one go; a short read is
// a failure, and an empty BIO gives an empty text.
std::string ReadBio(BIO* bio) {
    std::string text(BIO_ctrl_pending(bio), '\0');
    if (!text.empty() && BIO_read(bio, text.data(), static_cast<int>(text.size())) != static_cast<int>(text.size()))
        Fail("BIO_read");
    return text;
}

std::string CertPem(X509* cert) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    if (!bio) Fail("BIO_new");
    Check(PEM_write_bio_X509(bio.get(), cert), "PEM_write_bio_X509");
    return ReadBio(bio.get());
}

// No cipher and no passphrase are given, so the private key is written unencrypted.
std::string KeyPem(EVP_PKEY* key) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    if (!bio) Fail("BIO_new");
    Check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr), "PEM_write_bio_PrivateKey");
    return ReadBio(bio.get());
}

constexpr long kDay = 24L * 60 * 60;
constexpr const char* kLocalNames = "DNS:localhost,IP:127.0.0.1,IP:::1";

}  // namespace

TestCertificates TestCertificates::Generate() {
    TestCertificates out;
    Key caKey = NewKey();
    // Validity starts a day back, so a client whose clock runs a few hours behind still accepts
    // it. The authority's key is freed when Generate returns; only its certificate is kept.
    Cert ca = Issue({"Zentrik local test CA", nullptr, -kDay, 30 * kDay, true}, caKey.get(), nullptr, nullptr);
    out.m_CaPem = CertPem(ca.get());

    // Makes a new key for every certificate, so none of the servers share one.
    auto issue = [&](const CertRequest& request, bool selfSigned) {
        Key key = NewKey();
        Cert cert =
            selfSigned ? Issue(request, key.get(), nullptr, nullptr) : Issue(request, key.get(), ca.get(), caKey.get());
        return ServerCertificate{CertPem(cert.get()), KeyPem(key.get())};
    };
    out.m_Server = issue({"localhost", kLocalNames, -kDay, 30 * kDay, false}, false);
    // The window runs from 30 days ago to one day ago; all else equals the good certificate, so
    // the dates are the only reason to refuse it.
    out.m_Expired = issue({"localhost", kLocalNames, -30 * kDay, -kDay, false}, false);
    out.m_WrongHost = issue({kWrongHostName, "DNS:wrong.host.invalid", -kDay, 30 * kDay, false}, false);
    out.m_SelfSigned = issue({"localhost", kLocalNames, -kDay, 30 * kDay, false}, true);
    return out;
}

const TestCertificates& TestCertificates::Shared() {
    // The language runs this initialisation once even with several threads calling; if Generate
    // throws, the next call tries again.
    static const TestCertificates shared = Generate();
    return shared;
}

void TestCertificates::WriteCaFile(const std::filesystem::path& path) const {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << m_CaPem;
    // Closing flushes the buffer, so the test below also catches a write that fails only at that
    // point.
    file.close();
    if (!file) throw std::runtime_error("[localbackend] cannot write the test CA to " + path.string());
}

}  // namespace localbackend
