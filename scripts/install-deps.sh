#!/usr/bin/env bash
# Installs the Debian packages of a list, only those that are missing; quiet and quick when
# everything is already there.
#
#   scripts/install-deps.sh [editor]   what building and running the editor needs (./run.sh)
#   scripts/install-deps.sh test       that, and the test tools and the web servers the tests start
#                                      on 127.0.0.1 (./test.sh, ./fuzz.sh)
#   scripts/install-deps.sh bench      the test list, and the benchmarks' library and comparison
#                                      tools (./bench.sh)
set -euo pipefail

list=${1:-editor}
case "$list" in
  editor | test | bench) ;;
  *)
    echo "usage: $0 [editor|test|bench]" >&2
    exit 2
    ;;
esac

# Building the editor, and what it needs to start on a desktop.
packages=(
  build-essential cmake ninja-build pkg-config
  libglib2.0-dev libgecode-dev libsdl2-dev libsndfile1-dev libogg-dev libvorbis-dev libpng-dev
  zlib1g-dev qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-svg-dev libgl-dev
  qt6-qpa-plugins libxcb-cursor0
)
if [ "$list" != editor ]; then
  # The tests: their frameworks, the compiler cache, clang for the fuzz targets and the format
  # check, the programs that make and check audio files, the web servers, and a display of their own.
  packages+=(
    ccache libgtest-dev libgmock-dev
    clang clang-format libclang-rt-14-dev locales
    vorbis-tools oggz-tools sox libsox-fmt-mp3 lame flac opus-tools
    nginx lighttpd apache2 openssl
    xvfb xauth xdotool imagemagick
  )
fi
if [ "$list" = bench ]; then
  # libz3: the status requests' proven fewest changes; sndfile-programs: a compared converter.
  packages+=(libbenchmark-dev sndfile-programs libz3-dev)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The locale tests write and read numbers under a French locale.
if [ "$list" != editor ] && ! locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$'; then
  if ! grep -q '^fr_FR.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'fr_FR.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
