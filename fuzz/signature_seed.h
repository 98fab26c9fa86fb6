/*
 * Three fixed seed inputs for the code-signature fuzzer, held as compile-time string views: a root
 * certificate and a revocation list in PEM form, and the raw bytes of a signed seed file. Being
 * inline constexpr, they can be included in any number of translation units without clashing.
 */
#pragma once
// Made by make_seeds.py with the signed seeds in corpus/code_signature/: the root that
// signed them, its revocation list and the content of the seed files.
#include <string_view>

namespace vxfuzz {

// The raw string with the PEM delimiter keeps every line break as written, including the one after
// the end marker.
inline constexpr std::string_view kSeedRootPem = R"PEM(-----BEGIN CERTIFICATE-----
MIIBeTCCASCgAwIBAgICEAAwCgYIKoZIzj0EAwIwJDEiMCAGA1UEAwwZRGlkdWRh
IFZ4IHRocm93LWF3YXkgcm9vdDAeFw0yNjEwMTgwODIzNTZaFw0zNjEyMTcwODIz
NTZaMCQxIjAgBgNVBAMMGURpZHVkYSBWeCB0aHJvdy1hd2F5IHJvb3QwWTATBgcq
hkjOPQIBBggqhkjOPQMBBwNCAARvCvd3uM7cWvCoY/zNLDiU+uEow9R73mlpMcpK
8IL6vIldkVkXHXA4MkSR+NH0rn6A7SJWSfXMB8viCw2wDpq3o0IwQDAPBgNVHRMB
Af8EBTADAQH/MA4GA1UdDwEB/wQEAwIBBjAdBgNVHQ4EFgQU+Cr1NWeqtRb4NHwr
Bi0yYqQ3MecwCgYIKoZIzj0EAwIDRwAwRAIgf+jAd3TxB+NKNfx6DyNGhIv4T3dU
X4q8YlJYAgSNSqcCICpSYnRDhXPPXdDSf7PvmY1YxebRzda5osqZ5oDPkZiM
-----END CERTIFICATE-----
)PEM";
inline constexpr std::string_view kSeedCrlPem = R"PEM(-----BEGIN X509 CRL-----
MIHTMHsCAQEwCgYIKoZIzj0EAwIwJDEiMCAGA1UEAwwZRGlkdWRhIFZ4IHRocm93
LWF3YXkgcm9vdBcNMjYxMjE3MDgyNDA0WhcNMzYxMjE0MDgyNDA0WjAVMBMCAhAH
Fw0yNjEyMTcwODI0MDRaoA8wDTALBgNVHRQEBAICEAEwCgYIKoZIzj0EAwIDSAAw
RQIgKLWUU6HIqZMz7oHD3zV78jH4bPm2daKQeP9iF22T8qACIQD99gX+x4W74nfK
n8wIwDAZARNSIZRQ+j8Kbso2mJAv4w==
-----END X509 CRL-----
)PEM";
// Hex escapes spell out every byte; a string_view built from a literal stops at the first zero
// byte, so this content must hold none.
inline constexpr std::string_view kSeedContent = "\x7f\x45\x4c\x46\x20\x73\x65\x65\x64\x20\x70\x72\x6f\x67\x72\x61\x6d\x3a\x20\x61\x6e\x79\x20\x62\x79\x74\x65\x73\x20\x74\x68\x61\x74\x20\x61\x20\x73\x69\x67\x6e\x65\x72\x20\x73\x69\x67\x6e\x65\x64\x0a";

}  // namespace vxfuzz
