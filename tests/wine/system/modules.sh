#!/usr/bin/env bash
# The system modules test in a prefix with mapped drives, then the registry
# values it left, read with Wine's own query tool.
# Usage: modules.sh MODULES_TEST.exe
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

bash "$here/with-drives.sh" "$1" || exit 1

key='HKCU\Software\Installer Query Check'
out=$(wine reg query "$key" 2>&1 | tr -d '\r')
echo "$out"
fail=0
expect() { # pattern, what
    if ! grep -qE "$1" <<<"$out"; then
        echo "reg query: missing $2"
        fail=1
    fi
}
expect '^ +Path +REG_SZ +C:\\Program Files\\Demo\\$' 'the string value'
expect '^ +\(Default\) +REG_SZ +default text$' 'the default value'
expect '^ +Bytes +REG_BINARY +414201$' 'the binary value'
expect '^ +Number +REG_DWORD +0x12345678$' 'the DWORD value'
if wine reg query "$key\\Gone" >/dev/null 2>&1; then
    echo "reg query: the deleted key is still there"
    fail=1
fi
exit $fail
