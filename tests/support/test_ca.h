#pragma once
// A throwaway certificate authority made at run time, and server certificates it signs for 127.0.0.1 and
// localhost. Clients trust it through a PEM file (the "ca_file" setting or SetHttpTrustedCaFile).
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

struct X509Deleter {
    void operator()(X509* x) const { X509_free(x); }
};
struct EvpPkeyDeleter {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using X509Ptr = std::unique_ptr<X509, X509Deleter>;
using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, EvpPkeyDeleter>;

// A certificate and its private key.
struct TlsIdentity {
    X509Ptr cert;
    EvpPkeyPtr key;
};

class TestCertificateAuthority {
public:
    // Makes the CA and writes its certificate as PEM to pemPath; an empty path makes a private file
    // below the temporary folder, removed when the object goes.
    explicit TestCertificateAuthority(const std::string& commonName, std::string pemPath = {});
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    // The PEM file holding the CA certificate.
    const std::string& caFile() const { return pemFile; }
    // A fresh server certificate for 127.0.0.1 and localhost, signed by this CA.
    TlsIdentity IssueServerCertificate() const;

private:
    TlsIdentity ca;
    std::string pemFile;
    std::string ownedDir;  // removed on destruction when the file was made here
};

// The CA that the tests trust, made once per process.
const TestCertificateAuthority& TestCa();
// A second CA that nobody trusts, for servers whose certificate must be refused.
const TestCertificateAuthority& UntrustedTestCa();

// Writes the certificate as PEM to a file; false on failure.
bool WriteCertificatePem(X509* cert, const std::string& path);
