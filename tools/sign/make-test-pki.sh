#!/usr/bin/env bash
# Makes a throw-away code-signing PKI in the folder $1 (inside the build tree; never committed):
#   root.pem/.key      the root the tests and the demo trust
#   signer.pem/.key    signs the programs the build makes
#   other.pem/.key     a second, equally valid signer
#   expired.pem/.key   a signer whose certificate ran out yesterday
#   revoked.pem/.key   a signer that the root's CRL revokes
#   tls.pem/.key       a certificate for servers, not for code signing
#   crl.pem            the root's CRL
#   trust.pem          root.pem + crl.pem: what SSL_CERT_FILE points at in the tests and the demo
set -euo pipefail
out=$1
rm -rf "$out"
mkdir -p "$out"
cd "$out"

cat > ca.cnf <<'CNF'
[req]
distinguished_name = dn
[dn]
[ca]
default_ca = throwaway
[throwaway]
dir = .
database = index.txt
new_certs_dir = .
certificate = root.pem
private_key = root.key
serial = serial
crlnumber = crlnumber
default_md = sha256
default_crl_days = 3650
policy = any
unique_subject = no
[any]
commonName = supplied
[root]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[code]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = codeSigning
authorityKeyIdentifier = keyid
[server]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
authorityKeyIdentifier = keyid
CNF
: > index.txt
echo 1000 > serial
echo 1000 > crlnumber

when() { date -u -d "$1" +%Y%m%d%H%M%SZ; }
key() { openssl genpkey -quiet -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1.key"; }

key root
openssl req -batch -x509 -new -key root.key -out root.pem -subj "/CN=Diduda Vx throw-away root" \
  -days 3650 -config ca.cnf -extensions root

# issue NAME EXTENSIONS START END
issue() {
  key "$1"
  openssl req -batch -new -key "$1.key" -out "$1.csr" -subj "/CN=Diduda Vx throw-away $1" -config ca.cnf
  openssl ca -batch -notext -config ca.cnf -extensions "$2" -startdate "$3" -enddate "$4" \
    -in "$1.csr" -out "$1.pem" 2> "$1.log"
}
issue signer code "$(when '-1 day')" "$(when '+10 years')"
issue other code "$(when '-1 day')" "$(when '+10 years')"
issue expired code "$(when '-30 days')" "$(when '-1 day')"
issue revoked code "$(when '-1 day')" "$(when '+10 years')"
issue tls server "$(when '-1 day')" "$(when '+10 years')"

openssl ca -batch -config ca.cnf -revoke revoked.pem 2> revoke.log
openssl ca -batch -config ca.cnf -gencrl -out crl.pem 2> crl.log
cat root.pem crl.pem > trust.pem
