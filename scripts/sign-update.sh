#!/usr/bin/env bash
# Signs an update description file for Korvane's update check.
# Usage: scripts/sign-update.sh PRIVATE_KEY DESCRIPTION [INSTALLER]
#   PRIVATE_KEY  the maker's ECDSA P-256 private key (PEM), whose public half the program carries
#   DESCRIPTION  the description file (Version:, DownloadUrl:, Sha256: lines)
#   INSTALLER    if given, the Sha256: line is set to this file's digest first
# Writes DESCRIPTION.sig beside it (a DER signature over SHA-256) and checks it with the public key.
# A new key pair: openssl ecparam -name prime256v1 -genkey -noout -out maker.key
#                 openssl ec -in maker.key -pubout -out update/keys/update-public.pem
set -euo pipefail

if [[ $# -lt 2 || $# -gt 3 ]]; then
    sed -n '3,7p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
key=$1 description=$2 installer=${3:-}

if [[ -n "$installer" ]]; then
    digest=$(openssl dgst -sha256 -r "$installer" | cut -d' ' -f1)
    # The line is replaced where it stands, any letter case of its name; otherwise appended.
    if grep -qi '^sha256:' "$description"; then
        sed -i "0,/^[Ss][Hh][Aa]256:.*/s//Sha256: $digest/" "$description"
    else
        [[ -s "$description" && -n "$(tail -c1 "$description")" ]] && echo >>"$description"
        echo "Sha256: $digest" >>"$description"
    fi
fi

for name in Version DownloadUrl Sha256; do
    if ! grep -qi "^$name:" "$description"; then
        echo "sign-update: $description has no $name: line" >&2
        exit 1
    fi
done

openssl dgst -sha256 -sign "$key" -out "$description.sig" "$description"
public=$(mktemp)
trap 'rm -f "$public"' EXIT
openssl pkey -in "$key" -pubout -out "$public" 2>/dev/null
openssl dgst -sha256 -verify "$public" -signature "$description.sig" "$description" >/dev/null
echo "signed: $description.sig"
