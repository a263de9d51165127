#pragma once

// Throwaway TLS files for tests and benchmarks of HTTPS over loopback, made with the openssl
// command line: a private authority and server certificates signed by it.

#include <filesystem>

namespace pomora::test {

struct TestCertificates {
    std::filesystem::path caFile;      // the authority that signed the certificates below
    std::filesystem::path serverCert;  // for localhost and 127.0.0.1
    std::filesystem::path serverKey;
    std::filesystem::path otherHostCert;  // signed by the same authority, for another host only
    std::filesystem::path otherHostKey;
    std::filesystem::path unrelatedCaFile;  // an authority that signed none of them
};

// Writes the files into `dir`; throws std::runtime_error with openssl's output on failure.
TestCertificates MakeTestCertificates(const std::filesystem::path& dir);

}  // namespace pomora::test
