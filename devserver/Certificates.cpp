/*
 * Keeps a private certificate authority and a server certificate signed by it as PEM files in a
 * data directory. At each call the existing files are read and checked; what still holds is
 * reused, and the rest is made again and written. The server certificate depends on the authority,
 * so replacing the authority replaces both. Helpers that read report trouble as null, which leads
 * to a new file, while those that make or write throw CertificateError. OpenSSL's per-thread error
 * queue is shared by all of them and is cleared after checks that may fail.
 */
#include "Certificates.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace devserver {

namespace {

// Sections: OpenSSL ownership; reading and writing PEM files; making certificates; checking
// them.

constexpr int kCaDays = 3650;
constexpr int kServerDays = 825;
// Applies to the authority and the server certificate alike: either is replaced once it has 30
// days or less to run.
constexpr long kRenewBeforeSeconds = 30L * 24 * 3600;

struct FreeKey {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct FreeCert {
    void operator()(X509* cert) const { X509_free(cert); }
};
// unique_ptr skips its deleter for a null pointer, which matters here because fclose doesn't
// accept null.
struct CloseFile {
    void operator()(FILE* file) const { std::fclose(file); }
};
using Key = std::unique_ptr<EVP_PKEY, FreeKey>;
using Cert = std::unique_ptr<X509, FreeCert>;
using File = std::unique_ptr<FILE, CloseFile>;

// Reports the oldest queued OpenSSL error, usually the root cause, and empties the queue so that
// the rest don't turn up in a later message.
[[noreturn]] void Fail(const std::string& what) {
    char detail[256] = "";
    ERR_error_string_n(ERR_get_error(), detail, sizeof detail);
    ERR_clear_error();
    throw CertificateError(what + (detail[0] != '\0' ? std::string(": ") + detail : ""));
}

// A missing, unreadable or malformed file gives null, which EnsureCertificates takes as a reason
// to make a new one. The queue is cleared so that a later Fail doesn't report this attempt.
Cert ReadCert(const std::filesystem::path& file) {
    File in(std::fopen(file.c_str(), "rb"));
    if (!in) return nullptr;
    Cert cert(PEM_read_X509(in.get(), nullptr, nullptr, nullptr));
    ERR_clear_error();
    return cert;
}

Key ReadKey(const std::filesystem::path& file) {
    File in(std::fopen(file.c_str(), "rb"));
    if (!in) return nullptr;
    Key key(PEM_read_PrivateKey(in.get(), nullptr, nullptr, nullptr));
    ERR_clear_error();
    return key;
}

// Written beside the target and renamed over it, so that a reader never sees half a file.
template <class Write>
void WriteFile(const std::filesystem::path& file, mode_t mode, Write write) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    // O_EXCL below refuses an existing file, so a leftover from an interrupted run has to go
    // first.
    std::filesystem::remove(temporary);
    // The mode is given at creation, so a key file isn't open to other users even for a moment.
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) throw CertificateError("cannot create " + temporary.string());
    FILE* raw = fdopen(fd, "wb");
    if (raw == nullptr) {
        // Until fdopen succeeds nothing owns the descriptor, so it is closed by hand; afterwards
        // closing the File closes it too.
        close(fd);
        throw CertificateError("cannot open " + temporary.string());
    }
    File out(raw);
    bool ok = write(out.get()) == 1;
    // The call stands left of && so that it runs even when an earlier step failed.
    ok = std::fflush(out.get()) == 0 && ok;
    // The data is forced to disk before the rename, so that after a crash the final name doesn't
    // refer to contents that were never stored.
    ok = fsync(fileno(out.get())) == 0 && ok;
    out.reset();
    if (!ok) {
        // Only the temporary file is removed; a previous version under the final name stays in
        // place.
        std::filesystem::remove(temporary);
        Fail("cannot write " + file.string());
    }
    std::filesystem::rename(temporary, file);
}

void WriteKey(const std::filesystem::path& file, EVP_PKEY* key) {
    WriteFile(file, 0600, [key](FILE* out) {
        return PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    });
}

void WriteCert(const std::filesystem::path& file, X509* cert) {
    WriteFile(file, 0644, [cert](FILE* out) { return PEM_write_X509(out, cert); });
}

Key MakeKey() {
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    if (!key) Fail("cannot make a key");
    return key;
}

// The context supplies the subject and issuer from which values such as "hash" and "keyid:always"
// are computed, so the certificate's public key must be set before this is called.
void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (extension == nullptr) Fail("cannot make the extension " + value);
    int added = X509_add_ext(cert, extension, -1);
    // X509_add_ext stores a copy, so the extension is freed here whether or not adding it worked.
    X509_EXTENSION_free(extension);
    if (added != 1) Fail("cannot add the extension " + value);
}

void SetName(X509_NAME* name, const std::string& commonName) {
    auto add = [name](const char* field, const std::string& value) {
        if (X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(value.c_str()), -1,
                                       -1, 0) != 1) {
            Fail("cannot set the name");
        }
    };
    add("O", "pomora devserver");
    add("CN", commonName);
}

// `issuer` and `issuerKey` null make a self-signed certificate.
Cert MakeCert(EVP_PKEY* key, const std::string& commonName, X509* issuer, EVP_PKEY* issuerKey,
              int days, const std::vector<std::pair<int, std::string>>& extensions) {
    Cert cert(X509_new());
    if (!cert) Fail("cannot make a certificate");
    // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert.get(), 2);

    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) Fail("no random serial");
    serial[0] &= 0x7F;  // a positive number
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    bool serialSet = number != nullptr &&
                     BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get())) != nullptr;
    // Freed before the check so that the throwing path doesn't leak it; BN_free accepts null.
    BN_free(number);
    if (!serialSet) Fail("cannot set the serial");

    // An hour back, so that a client whose clock is a little behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), static_cast<long>(days) * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    SetName(X509_get_subject_name(cert.get()), commonName);
    // A self-signed certificate is its own signer, so its subject name must already be set when it
    // is copied as the issuer name.
    X509* signer = issuer != nullptr ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    for (const auto& [nid, value] : extensions)
        AddExtension(cert.get(), signer, nid, value);
    // Signing comes last because the signature covers everything set above; any later change would
    // invalidate it.
    if (X509_sign(cert.get(), issuerKey != nullptr ? issuerKey : key, EVP_sha256()) == 0) {
        Fail("cannot sign the certificate");
    }
    return cert;
}

bool LastsLongEnough(X509* cert) {
    std::time_t soon = std::time(nullptr) + kRenewBeforeSeconds;
    // X509_cmp_time returns 0 on error, so a date that can't be read counts as not lasting.
    return X509_cmp_time(X509_get0_notAfter(cert), &soon) > 0;
}

bool IsIpAddress(const std::string& host) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// These values mean "listen on all addresses" and name no host, so they neither enter a
// certificate nor are checked against one.
bool IsWildcard(const std::string& host) {
    return host.empty() || host == "0.0.0.0" || host == "::";
}

// Certificates list addresses and DNS names as separate kinds, so an address has to be looked up
// with the IP check.
bool Names(X509* cert, const std::string& host) {
    if (IsIpAddress(host)) return X509_check_ip_asc(cert, host.c_str(), 0) == 1;
    return X509_check_host(cert, host.c_str(), host.size(), 0, nullptr) == 1;
}

std::string AltNames(const std::string& host) {
    std::string names = "DNS:localhost,IP:127.0.0.1,IP:::1";
    if (!IsWildcard(host) && host != "localhost" && host != "127.0.0.1" && host != "::1") {
        names += (IsIpAddress(host) ? ",IP:" : ",DNS:") + host;
    }
    return names;
}

bool ServerCertUsable(X509* cert, EVP_PKEY* key, X509* ca, const std::string& host) {
    EVP_PKEY* caKey = X509_get0_pubkey(ca);
    // The null tests must stay in front, since the later calls use these pointers. Verifying
    // against the authority's key rejects a certificate signed by an earlier authority, and a
    // changed host fails the last test.
    bool usable = cert != nullptr && key != nullptr && caKey != nullptr &&
                  X509_verify(cert, caKey) == 1 && X509_check_private_key(cert, key) == 1 &&
                  LastsLongEnough(cert) && Names(cert, "localhost") && Names(cert, "127.0.0.1") &&
                  (IsWildcard(host) || Names(cert, host));
    ERR_clear_error();
    return usable;
}

}  // namespace

CertificateFiles EnsureCertificates(const std::filesystem::path& dataDir, const std::string& host,
                                    std::string& note) {
    CertificateFiles files{dataDir / "ca.pem", dataDir / "server.pem", dataDir / "server-key.pem"};
    std::filesystem::path caKeyFile = dataDir / "ca-key.pem";

    Cert ca = ReadCert(files.caCert);
    Key caKey = ReadKey(caKeyFile);
    bool caUsable = ca && caKey && X509_check_private_key(ca.get(), caKey.get()) == 1 &&
                    LastsLongEnough(ca.get());
    ERR_clear_error();
    if (!caUsable) {
        caKey = MakeKey();
        // pathlen:0 lets this authority sign end certificates but no further authorities.
        ca = MakeCert(caKey.get(), "pomora devserver CA", nullptr, nullptr, kCaDays,
                      {{NID_basic_constraints, "critical,CA:TRUE,pathlen:0"},
                       {NID_key_usage, "critical,keyCertSign,cRLSign"},
                       {NID_subject_key_identifier, "hash"}});
        // If the run stops between these two writes, the new key won't match the old certificate,
        // and the next start's check makes a fresh pair.
        WriteKey(caKeyFile, caKey.get());
        WriteCert(files.caCert, ca.get());
        note = "made a new certificate authority " + files.caCert.string();
    }

    Cert server = ReadCert(files.serverCert);
    Key serverKey = ReadKey(files.serverKey);
    // A new authority invalidates the old server certificate whatever its state, so caUsable is
    // tested first.
    if (!caUsable || !ServerCertUsable(server.get(), serverKey.get(), ca.get(), host)) {
        serverKey = MakeKey();
        server = MakeCert(serverKey.get(), "localhost", ca.get(), caKey.get(), kServerDays,
                          {{NID_basic_constraints, "critical,CA:FALSE"},
                           {NID_key_usage, "critical,digitalSignature"},
                           {NID_ext_key_usage, "serverAuth"},
                           {NID_subject_key_identifier, "hash"},
                           {NID_authority_key_identifier, "keyid:always"},
                           {NID_subject_alt_name, AltNames(host)}});
        WriteKey(files.serverKey, serverKey.get());
        WriteCert(files.serverCert, server.get());
        // A note about a new authority is kept, since it implies a new server certificate. The
        // caller should pass in an empty note, or this message is left out.
        if (note.empty()) note = "made a new server certificate " + files.serverCert.string();
    }
    return files;
}

}  // namespace devserver
