# Installs the Debian packages the build and the tests need; nothing when all are there.
# Sourced by run.sh and test.sh with the package list in $ZEV_PACKAGES.
zev_install_deps() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# wx3.2-i18n: the toolkit's own German texts ("Abbrechen", "Strg+T").
ZEV_BUILD_PACKAGES=(cmake make g++ pkg-config libwxgtk3.2-dev wx3.2-i18n libgtk-3-dev libhidapi-dev libxlsxwriter-dev libmosquitto-dev libsecret-1-dev libsqlite3-dev libhpdf-dev)
# The Windows build (tools/windows/build.sh): cross compilers, zlib for wxWidgets,
# wine and Xvfb for its tests, NSIS and zip for the installer, icon tools, perl
# for OpenSSL's build, tclsh for SQLite's, the broker, its clients and openssl
# for the MQTT test.
ZEV_WINDOWS_PACKAGES=(cmake make dpkg-dev g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
    binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev libz-mingw-w64-dev googletest wine64 xvfb xauth
    python3 libx11-6 nsis zip unzip librsvg2-bin icoutils perl tcl8.6 mosquitto mosquitto-clients openssl)
