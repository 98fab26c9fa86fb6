#pragma once
// Made by make_seeds.py with the signed seeds in corpus/code_signature/: the root that
// signed them and the content of the seed files.
#include <string_view>

namespace vxfuzz {

inline constexpr std::string_view kSeedRootPem = R"PEM(-----BEGIN CERTIFICATE-----
MIIBjTCCATKgAwIBAgIUGaVRm7NXM2IbevqvZrOjGy1fpRgwCgYIKoZIzj0EAwIw
JDEiMCAGA1UEAwwZRGlkdWRhIFZ4IHRocm93LWF3YXkgcm9vdDAeFw0yNjEyMTYx
NzQ4MjRaFw0zNjEyMTMxNzQ4MjRaMCQxIjAgBgNVBAMMGURpZHVkYSBWeCB0aHJv
dy1hd2F5IHJvb3QwWTATBgcqhkjOPQIBBggqhkjOPQMBBwNCAASMwy2iU9RRw27w
Xby+Rx4wylg39sUBwRpc+6Q01VhA24cmIrizTAMo3WzxovTf9D/6Anl7QYdr+a7M
KfTO1sm4o0IwQDAPBgNVHRMBAf8EBTADAQH/MA4GA1UdDwEB/wQEAwIBBjAdBgNV
HQ4EFgQU8FRQd8zfkLHoMV/JaB1LdM8h8skwCgYIKoZIzj0EAwIDSQAwRgIhAOsv
QoxBU+/DS5EGo0ZQ72LqPylCsN/z04XFhD+jq4ljAiEA3puC7Y5Kism5a3n9jR4r
IJzL9Z3KLZH+FyHALp0d96E=
-----END CERTIFICATE-----
)PEM";
inline constexpr std::string_view kSeedContent =
    "\x7f\x45\x4c\x46\x20\x73\x65\x65\x64\x20\x70\x72\x6f\x67\x72\x61\x6d\x3a\x20\x61\x6e\x79\x20\x62\x79\x74"
    "\x65\x73\x20\x74\x68\x61\x74\x20\x61\x20\x73\x69\x67\x6e\x65\x72\x20\x73\x69\x67\x6e\x65\x64\x0a";

}  // namespace vxfuzz
