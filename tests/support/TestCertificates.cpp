/*
 * Builds a small certificate tree by running openssl through the shell, one command at a time.
 * MakeTestCertificates makes two self-signed authorities first, then two server certificates
 * signed by the first of them, and returns the paths. Each command appends to one log in the
 * target folder, and a failing command turns that log into an exception.
 */
#include "support/TestCertificates.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace pomora::test {

namespace {

std::string Quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

void Run(const std::string& command, const std::filesystem::path& log) {
    std::string line = command + " >>" + Quoted(log) + " 2>&1";
    // A shell that cannot find openssl also ends non-zero, so that case throws too. The log was
    // opened for appending, so the text includes the output of earlier commands.
    if (std::system(line.c_str()) != 0) {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        throw std::runtime_error("openssl failed: " + command + "\n" + text.str());
    }
}

// A new P-256 key and a certificate for it: self-signed when `ca` is empty.
void MakeCertificate(const std::filesystem::path& dir, const std::string& name,
                     const std::string& subject, const std::string& altNames, const std::string& ca,
                     int serial) {
    const auto log = dir / "openssl.log";
    const std::string key = Quoted(dir / (name + ".key"));
    const std::string cert = Quoted(dir / (name + ".pem"));
    const std::string newKey = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ";
    if (ca.empty()) {
        Run("openssl req -x509 " + newKey + key + " -out " + cert + " -days 2 -subj '" + subject +
                "'",
            log);
        // `altNames` and `serial` play no part in a self-signed certificate.
        return;
    }
    const auto ext = dir / (name + ".ext");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before openssl reads it.
    std::ofstream(ext) << "subjectAltName=" << altNames
                       << "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
    const std::string csr = Quoted(dir / (name + ".csr"));
    Run("openssl req " + newKey + key + " -out " + csr + " -subj '" + subject + "'", log);
    Run("openssl x509 -req -in " + csr + " -CA " + Quoted(dir / (ca + ".pem")) + " -CAkey " +
            Quoted(dir / (ca + ".key")) + " -set_serial " + std::to_string(serial) +
            " -days 2 -extfile " + Quoted(ext) + " -out " + cert,
        log);
}

}  // namespace

TestCertificates MakeTestCertificates(const std::filesystem::path& dir) {
    MakeCertificate(dir, "ca", "/CN=pomora test authority", "", "", 0);
    MakeCertificate(dir, "unrelated-ca", "/CN=pomora unrelated authority", "", "", 0);
    // Signing reads ca.pem and ca.key, so the authority must already exist.
    MakeCertificate(dir, "server", "/CN=localhost", "DNS:localhost,IP:127.0.0.1", "ca", 2);
    MakeCertificate(dir, "other-host", "/CN=other.example", "DNS:other.example", "ca", 3);
    return {dir / "ca.pem",         dir / "server.pem",     dir / "server.key",
            dir / "other-host.pem", dir / "other-host.key", dir / "unrelated-ca.pem"};
}

}  // namespace pomora::test
