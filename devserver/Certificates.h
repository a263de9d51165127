#pragma once

// The HTTPS identity of the devserver: its own certificate authority and a server certificate
// it signed (subjectAltName localhost, 127.0.0.1, ::1 and the bound host), made with OpenSSL
// on first start in the data folder and reused afterwards, private keys mode 0600. Clients
// trust the CA file; nothing else on the machine needs to change.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace devserver {

class CertificateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CertificateFiles {
    std::filesystem::path caCert;
    std::filesystem::path serverCert;
    std::filesystem::path serverKey;
};

// Makes what is missing. The CA is made again only when its files are unusable or about to
// expire; the server certificate also when it no longer matches the CA or does not name
// `host`. `note` tells what was made, or stays empty.
CertificateFiles EnsureCertificates(const std::filesystem::path& dataDir, const std::string& host,
                                    std::string& note);

}  // namespace devserver
