#!/bin/sh
# Installs the Debian packages the build and the test suite need; with the
# argument "fuzz" also clang and its fuzzer runtime, for `make fuzz`.
# Checks first, so a second run installs nothing and needs no network.
set -e

packages="cmake g++ make pkg-config ccache zlib1g-dev libpng-dev \
libjpeg62-turbo-dev libfreetype-dev libxxhash-dev libgtest-dev \
libbenchmark-dev python3 python3-fonttools fonts-dejavu-core \
fonts-liberation2 tzdata qpdf poppler-utils librsvg2-bin \
libjpeg-turbo-progs strace"
if [ "$1" = fuzz ]; then
    packages="$packages clang libclang-rt-14-dev"
fi

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

echo "setup: installing$missing"
if [ "$(id -u)" -eq 0 ]; then
    sudo=""
elif command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
else
    echo "setup: missing packages:$missing (run as root or install sudo)" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
# shellcheck disable=SC2086
$sudo apt-get install -y -q --no-install-recommends $missing
