#!/usr/bin/env bash
# setupmaker build with signing: a certificate chain made here with openssl
# (a test CA and a code-signing certificate), once as a PKCS#12 file whose
# password comes from an environment variable (command-line options), once
# as a certificate and an encrypted key whose password is in a file (the
# manifest's [signing] table). osslsigncode verifies both programs against
# the test CA, the pack still passes its check, the password appears in no
# output, and the signed setup installs under Wine with /S, leaving the
# signed uninstaller in the installation folder. A wrong password leaves no
# Setup.exe and no file of the signer behind.
# Usage: signed-setup-test.sh SETUPMAKER SETUPCLIENT_EXE UNINSTALL_EXE
set -uo pipefail
setupmaker=$1
setupclient=$2
uninstall=$3
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$setupmaker" ] || fail "the native setupmaker is missing ($setupmaker); build build/native first"
command -v osslsigncode >/dev/null || fail "osslsigncode is not installed (scripts/install-packages.sh)"
work=$(mktemp -d "${TMPDIR:-/tmp}/signed-setup.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || fail "no work folder"

# ---- the certificates, made for this run only
password='pässword with blanks'
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=Signing Test CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" 2>/dev/null ||
    fail "openssl: the CA"
openssl req -newkey rsa:2048 -nodes -keyout plain.key -out signer.csr -subj "/CN=Signing Test Publisher" 2>/dev/null ||
    fail "openssl: the request"
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >ext.cnf
openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out signer.pem -days 2 \
    -extfile ext.cnf 2>/dev/null || fail "openssl: the certificate"
openssl pkcs12 -export -inkey plain.key -in signer.pem -certfile ca.pem -out signer.p12 -passout "pass:$password" ||
    fail "openssl: the PKCS#12 file"
mkdir keys
openssl pkey -in plain.key -aes256 -passout "pass:$password" -out keys/signer.key || fail "openssl: the encrypted key"
cp signer.pem keys/
printf '%s\n' "$password" >keys/password.txt
rm plain.key

mkdir app
printf 'read me\r\n' >app/readme.txt
manifest() { # extra lines
    cat <<TOML
[application]
name = "Signed App"
version = "1.0"
program = '%userdir%\\readme.txt'
start_menu_folder = "Signed App"

[[files]]
source = "readme.txt"
target = '%userdir%\\readme.txt'
$1
TOML
}
manifest "" >app/plain.toml
# Paths in [signing] are taken from the manifest's folder.
manifest $'[signing]\ncertificate = "../keys/signer.pem"\nkey = "../keys/signer.key"\npassword_file = "../keys/password.txt"' \
    >app/signed.toml

programs=(--setup-program "$setupclient" --uninstaller "$uninstall")
verify() { # file
    osslsigncode verify -CAfile ca.pem -in "$1" >verify.log 2>&1 || { cat verify.log; fail "osslsigncode verify $1"; }
}
no_password_in() { # file
    ! grep -qF "$password" "$1" || fail "the password appears in the output of $2"
}
check_setup() { # Setup.exe, what
    verify "$1"
    "$setupmaker" inspect "$1" >inspect.log || fail "inspect $2"
    grep -q '^checks: whole' inspect.log || { cat inspect.log; fail "the pack of $2 fails its check"; }
    rm -rf "extract-$2"
    "$setupmaker" extract "$1" "extract-$2" >/dev/null || fail "extract $2"
    # The pack holds it compressed, as the install run finds it.
    "$setupmaker" decompress "extract-$2/userdir/Uninstall.exe" >/dev/null || fail "decompress the uninstaller of $2"
    verify "extract-$2/userdir/Uninstall.exe"
    cmp -s "extract-$2/userdir/Uninstall.exe" "$uninstall" && fail "the uninstaller in $2 is not signed"
}

# ---- PKCS#12 from the command line, password from the environment
mkdir p12 pem
SIGN_PASSWORD=$password "$setupmaker" build app/plain.toml -o p12/Setup.exe "${programs[@]}" \
    --sign-pkcs12 signer.p12 --sign-password-env SIGN_PASSWORD >build1.log 2>&1 ||
    { cat build1.log; fail "the build with the PKCS#12 file"; }
no_password_in build1.log "the PKCS#12 build"
check_setup p12/Setup.exe p12

# ---- certificate and encrypted key from the manifest, password from a file
"$setupmaker" build app/signed.toml -o pem/Setup.exe "${programs[@]}" >build2.log 2>&1 ||
    { cat build2.log; fail "the build with the manifest's [signing]"; }
no_password_in build2.log "the [signing] build"
check_setup pem/Setup.exe pem
echo "signed: $(stat -c %s p12/Setup.exe) and $(stat -c %s pem/Setup.exe) bytes; both verified against the test CA"

# ---- a wrong password: an error naming the signer, nothing left behind
mkdir wrong
SIGN_PASSWORD=wrong "$setupmaker" build app/plain.toml -o wrong/Setup.exe "${programs[@]}" \
    --sign-pkcs12 signer.p12 --sign-password-env SIGN_PASSWORD >build3.log 2>&1
rc=$?
[ "$rc" = 1 ] || { cat build3.log; fail "a wrong password: exit $rc, not 1"; }
grep -q "the code signer 'osslsigncode' failed" build3.log || { cat build3.log; fail "a wrong password: no error"; }
[ -z "$(ls -A wrong)" ] || fail "a failed signing left files: $(ls -A wrong)"
# ---- the manifest's signing, left out for a trial build
"$setupmaker" build app/signed.toml -o wrong/Setup.exe "${programs[@]}" --unsigned >/dev/null ||
    fail "the build with --unsigned"
osslsigncode verify -CAfile ca.pem -in wrong/Setup.exe >/dev/null 2>&1 && fail "--unsigned signed the setup"

# ---- the signed setup installs, and its uninstaller is the signed one
cp pem/Setup.exe "$WINEPREFIX/drive_c/Setup.exe"
WINEDEBUG=-all wine 'C:\Setup.exe' /S '/D=C:\Signed App'
rc=$?
[ "$rc" = 0 ] || fail "the signed setup ended with exit code $rc"
installed="$WINEPREFIX/drive_c/Signed App"
cmp -s "$installed/readme.txt" app/readme.txt || fail "readme.txt was not installed"
cmp -s "$installed/Uninstall.exe" extract-pem/userdir/Uninstall.exe || fail "the installed uninstaller is not the signed one"
verify "$installed/Uninstall.exe"
echo "PASS: both programs signed and verified, the pack checked, the signed setup installed"
