#!/usr/bin/env bash
# Makes a throw-away code-signing PKI in the folder $1 (inside the build tree; never committed):
#   root.pem/.key      the root the tests and the demo trust (valid from 60 days ago); also root.der
#   signer.pem/.key    signs the programs the build makes; also signer.der
#   renewed.pem/.key   the same publisher as signer (same subject), a new key and certificate
#   lapsed.pem/.key    the same publisher as signer, a certificate that ran out yesterday
#   other.pem/.key     a second, equally valid signer: another publisher under the same root
#   expired.pem/.key   a signer whose certificate ran out yesterday
#   revoked.pem/.key   the same publisher as signer, a certificate that the root's CRL revokes
#   tls.pem/.key       a certificate for servers, not for code signing
#   tsa.pem/.key       the throw-away time-stamping authority (extended key usage timeStamping)
#   intermediate.pem/.key  a certificate authority below the root, its CRL at $INTERMEDIATE_CRL_URL
#   chained.pem/.key   a signer that the intermediate issues (another publisher)
#   intermediate-crl.der   the intermediate's CRL (current for ten years)
#   crl.pem, crl.der   the root's CRL (current for ten years), as the demo platform serves it at the
#                      code-signing certificates' distribution point, $CRL_URL
#   crl-expired.pem    an earlier CRL of the root, out of date since yesterday
#   crl-before-revocation.pem  an earlier CRL of the root, issued an hour before revoked.pem was revoked and
#                      still current (ten years), that does not name it
#   trust.pem          the root alone, without any CRL: what SSL_CERT_FILE points at in the tests and the demo
set -euo pipefail
out=$1
# Where the code-signing certificates say that their issuer's CRL is published. The host lies in the
# reserved .test domain: the demo platform plays it when the program is pointed at it as its HTTP proxy.
CRL_URL=http://crl.diduda-vx.test/pki/root.crl
INTERMEDIATE_CRL_URL=http://crl.diduda-vx.test/pki/intermediate.crl
rm -rf "$out"
mkdir -p "$out"
cd "$out"

cat > ca.cnf <<CNF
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
[intermediate_ca]
dir = .
database = intermediate-index.txt
new_certs_dir = .
certificate = intermediate.pem
private_key = intermediate.key
serial = serial
crlnumber = intermediate-crlnumber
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
crlDistributionPoints = URI:$CRL_URL
[intermediate]
basicConstraints = critical,CA:TRUE,pathlen:0
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
crlDistributionPoints = URI:$CRL_URL
[chained]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = codeSigning
authorityKeyIdentifier = keyid
crlDistributionPoints = URI:$INTERMEDIATE_CRL_URL
[tsa]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = critical,timeStamping
authorityKeyIdentifier = keyid
[server]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
authorityKeyIdentifier = keyid
CNF
: > index.txt
: > intermediate-index.txt
echo 1000 > serial
echo 1000 > crlnumber
echo 1000 > intermediate-crlnumber

when() { date -u -d "$1" +%Y%m%d%H%M%SZ; }
key() { openssl genpkey -quiet -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1.key"; }

# The root starts well in the past, so that chains can be checked at the time of older time stamps.
key root
openssl req -batch -new -key root.key -out root.csr -subj "/CN=Diduda Vx throw-away root" -config ca.cnf
openssl ca -batch -notext -selfsign -config ca.cnf -keyfile root.key -extensions root \
  -startdate "$(when '-60 days')" -enddate "$(when '+10 years')" -in root.csr -out root.pem 2> root.log

# issue NAME EXTENSIONS START END [PUBLISHER]: a certificate for the publisher (default: NAME)
issue() {
  key "$1"
  openssl req -batch -new -key "$1.key" -out "$1.csr" -subj "/CN=Diduda Vx throw-away ${5:-$1}" -config ca.cnf
  openssl ca -batch -notext -config ca.cnf -extensions "$2" -startdate "$3" -enddate "$4" \
    -in "$1.csr" -out "$1.pem" 2> "$1.log"
}
issue signer code "$(when '-1 day')" "$(when '+10 years')"
issue renewed code "$(when '-1 hour')" "$(when '+12 years')" signer
issue lapsed code "$(when '-50 days')" "$(when '-1 day')" signer
issue tsa tsa "$(when '-60 days')" "$(when '+10 years')"
issue other code "$(when '-1 day')" "$(when '+10 years')"
issue expired code "$(when '-30 days')" "$(when '-1 day')"
issue revoked code "$(when '-1 day')" "$(when '+10 years')" signer
issue tls server "$(when '-1 day')" "$(when '+10 years')"
issue intermediate intermediate "$(when '-60 days')" "$(when '+10 years')"
key chained
openssl req -batch -new -key chained.key -out chained.csr -subj "/CN=Diduda Vx throw-away chained" -config ca.cnf
openssl ca -batch -notext -config ca.cnf -name intermediate_ca -extensions chained \
  -startdate "$(when '-1 day')" -enddate "$(when '+10 years')" -in chained.csr -out chained.pem 2> chained.log
openssl ca -batch -config ca.cnf -name intermediate_ca -gencrl -out intermediate-crl.pem 2> intermediate-crl.log
openssl crl -in intermediate-crl.pem -outform DER -out intermediate-crl.der

openssl ca -batch -config ca.cnf -gencrl -crl_lastupdate "$(when '-1 hour')" -out crl-before-revocation.pem \
  2> crl-before-revocation.log
openssl ca -batch -config ca.cnf -revoke revoked.pem 2> revoke.log
openssl ca -batch -config ca.cnf -gencrl -crl_lastupdate "$(when '-10 days')" -crl_nextupdate "$(when '-1 day')" \
  -out crl-expired.pem 2> crl-expired.log
openssl ca -batch -config ca.cnf -gencrl -out crl.pem 2> crl.log
openssl crl -in crl.pem -outform DER -out crl.der
for name in root signer; do openssl x509 -in $name.pem -outform DER -out $name.der; done
cp root.pem trust.pem
