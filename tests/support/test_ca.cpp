/*
 * Builds a P-256 self-signed CA certificate at construction, writes it as PEM, then issues server
 * certificates signed with the CA key. The anonymous helpers fill in the serial, validity, subject
 * and extensions, and Check turns any OpenSSL failure into std::runtime_error. TestCa and
 * UntrustedTestCa are function statics made on first call and destroyed at process exit, which
 * removes their temporary folders.
 */
#include "support/test_ca.h"

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace {

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test CA: ") + what);
}

EvpPkeyPtr NewKey() {
    EvpPkeyPtr key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key generation failed");
    return key;
}

// Sixteen random bytes with the top bit cleared give a serial below 2^127.
void SetRandomSerial(X509* cert) {
    unsigned char bytes[16];
    Check(RAND_bytes(bytes, sizeof bytes) == 1, "no random bytes");
    bytes[0] &= 0x7F;  // a positive serial
    BIGNUM* bn = BN_bin2bn(bytes, sizeof bytes, nullptr);
    Check(bn != nullptr, "serial");
    Check(BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert)) != nullptr, "serial");
    BN_free(bn);
}

// The context names both issuer and subject, so values such as "hash" and "keyid:always" can be
// computed from their keys; the subject's public key must therefore be set before this is called.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Check(ext != nullptr, "extension");
    Check(X509_add_ext(cert, ext, -1) == 1, "extension");
    X509_EXTENSION_free(ext);
}

// Version value 2 means X.509 v3, which extensions need. Validity runs from an hour ago to
// validSeconds from now. The issuer is left unset, so each caller sets it.
X509Ptr NewCertificate(const std::string& commonName, EVP_PKEY* key, long validSeconds) {
    X509Ptr cert(X509_new());
    Check(cert != nullptr, "certificate");
    X509_set_version(cert.get(), 2);
    SetRandomSerial(cert.get());
    // An hour of slack either side keeps a skewed clock from failing the tests.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), validSeconds);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Kelvane test"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                               -1, -1, 0);
    Check(X509_set_pubkey(cert.get(), key) == 1, "public key");
    return cert;
}

// Thirty days: 30 * 24 * 3600 = 2,592,000 seconds.
constexpr long kValidSeconds = 30L * 24 * 3600;

}  // namespace

bool WriteCertificatePem(X509* cert, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = PEM_write_X509(f, cert) == 1;
    // fclose is checked as well, since buffered output can fail only when the file is closed.
    return std::fclose(f) == 0 && ok;
}

// The CA is self-signed: its issuer name is its own subject and it acts as its own issuer for the
// extensions. Signing comes last because any change made afterwards would void the signature.
TestCertificateAuthority::TestCertificateAuthority(const std::string& commonName, std::string pemPath) {
    ca.key = NewKey();
    ca.cert = NewCertificate(commonName, ca.key.get(), kValidSeconds);
    X509_set_issuer_name(ca.cert.get(), X509_get_subject_name(ca.cert.get()));
    AddExtension(ca.cert.get(), ca.cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(ca.cert.get(), ca.cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(ca.cert.get(), ca.cert.get(), NID_subject_key_identifier, "hash");
    Check(X509_sign(ca.cert.get(), ca.key.get(), EVP_sha256()) > 0, "signing the CA");

    // An empty path gets a private folder, and a non-empty ownedDir tells the destructor to remove
    // it.
    if (pemPath.empty()) {
        std::string base = std::filesystem::temp_directory_path().string() + "/kq-ca-XXXXXX";
        std::vector<char> tmpl(base.begin(), base.end());
        tmpl.push_back('\0');
        Check(mkdtemp(tmpl.data()) != nullptr, "temporary folder");
        ownedDir = tmpl.data();
        pemPath = ownedDir + "/ca.pem";
    }
    pemFile = std::move(pemPath);
    Check(WriteCertificatePem(ca.cert.get(), pemFile), "writing the PEM file");
}

// A caller-supplied pemPath is left in place; only a folder made here is removed.
TestCertificateAuthority::~TestCertificateAuthority() {
    if (!ownedDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(ownedDir, ec);
    }
}

TlsIdentity TestCertificateAuthority::IssueServerCertificate() const {
    TlsIdentity id;
    id.key = NewKey();
    id.cert = NewCertificate("127.0.0.1", id.key.get(), kValidSeconds);
    X509_set_issuer_name(id.cert.get(), X509_get_subject_name(ca.cert.get()));
    AddExtension(id.cert.get(), ca.cert.get(), NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(id.cert.get(), ca.cert.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
    AddExtension(id.cert.get(), ca.cert.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(id.cert.get(), ca.cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    AddExtension(id.cert.get(), ca.cert.get(), NID_subject_key_identifier, "hash");
    AddExtension(id.cert.get(), ca.cert.get(), NID_authority_key_identifier, "keyid:always");
    Check(X509_sign(id.cert.get(), ca.key.get(), EVP_sha256()) > 0, "signing the server certificate");
    return id;
}

const TestCertificateAuthority& TestCa() {
    // Made once and kept to the end of the process: servers and clients of every test share it.
    static TestCertificateAuthority ca("Kelvane Test CA");
    return ca;
}

// A separate instance with its own key, so certificates it issues do not chain to TestCa's
// certificate.
const TestCertificateAuthority& UntrustedTestCa() {
    static TestCertificateAuthority ca("Kelvane Untrusted CA");
    return ca;
}
