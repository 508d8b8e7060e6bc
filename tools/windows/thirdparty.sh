# Builds the Windows wxWidgets (static), hidapi (a DLL) and libxlsxwriter
# (static) from Debian's source packages into a cache outside the clone, keyed
# by version and options, and reuses what is there. Sourced by
# tools/windows/build.sh.
#   zev_win_wx          -> sets ZEV_WX_PREFIX
#   zev_win_hidapi      -> sets ZEV_HIDAPI_PREFIX
#   zev_win_xlsxwriter  -> sets ZEV_XLSXWRITER_PREFIX
#   zev_win_openssl     -> sets ZEV_OPENSSL_PREFIX
#   zev_win_mosquitto   -> sets ZEV_MOSQUITTO_PREFIX (builds OpenSSL first)
#   zev_win_sqlite      -> sets ZEV_SQLITE_PREFIX

ZEV_WIN_HOST=x86_64-w64-mingw32
ZEV_WIN_TOOLCHAIN=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/mingw64.cmake
ZEV_WX_VERSION=3.2.2
ZEV_HIDAPI_VERSION=0.13.1
ZEV_XLSXWRITER_VERSION=1.1.4
ZEV_MOSQUITTO_VERSION=2.0.11
ZEV_SQLITE_VERSION=3.40.1
# Debian removed the bundled png/jpeg/tiff/expat; nothing here needs them.
# The -posix compilers: the plain names may be the win32-thread ones.
ZEV_WX_OPTIONS=(--host=$ZEV_WIN_HOST CC=$ZEV_WIN_HOST-gcc-posix CXX=$ZEV_WIN_HOST-g++-posix --with-msw --disable-shared --with-cxx=17
    --without-libpng --without-libjpeg --without-libtiff --without-expat --with-zlib=sys
    --without-opengl --without-libcurl --without-libmspack --without-regex
    --disable-xrc --disable-richtext --disable-html --disable-webview --disable-mediactrl
    --disable-stc --disable-propgrid --disable-ribbon --disable-aui --disable-svg
    --disable-webrequest --disable-debugreport --disable-tests)

zev_win_cache() {
    ZEV_WIN_CACHE=${ZEV_WIN_CACHE:-$HOME/.cache/zev-win}
    mkdir -p "$ZEV_WIN_CACHE"
}

# Short hash of everything that changes the result: options and compiler.
zev_win_key() {
    { printf '%s\n' "$@"; $ZEV_WIN_HOST-g++-posix --version | head -1; } | sha256sum | cut -c1-12
}

# Debian's source packages need a deb-src entry; copy the machine's deb entry.
zev_win_deb_src() {
    apt-cache showsrc "$1" 2>/dev/null | grep -q '^Package:' && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed -n 's/^Types: deb$/Types: deb-src/;p' /etc/apt/sources.list.d/debian.sources \
            | $sudo tee /etc/apt/sources.list.d/zev-deb-src.sources >/dev/null
    else
        grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' \
            | $sudo tee /etc/apt/sources.list.d/zev-deb-src.list >/dev/null
    fi
    $sudo apt-get update -qq
}

# apt-get source PACKAGE[=DEBIAN_VERSION] into DIR; prints the unpacked folder.
zev_win_source() {
    local wanted=$1 pkg=${1%%=*} version=$2 dir=$3
    zev_win_deb_src "$pkg" >&2
    mkdir -p "$dir"
    (cd "$dir" && apt-get source -qq "$wanted" >/dev/null 2>"$dir/apt-source.log") \
        || { cat "$dir/apt-source.log" >&2; return 1; }
    local src
    src=$(find "$dir" -maxdepth 1 -type d -name "$pkg-$version*" | head -1)
    [ -n "$src" ] || { echo "apt-get source $pkg gave no $version" >&2; ls "$dir" >&2; return 1; }
    echo "$src"
}

# Sets ZEV_PREFIX (NAME-VERSION-KEY in the cache) and ZEV_WORK; true when that is
# built already. Otherwise waits for a build of it running elsewhere, then
# clears what a broken one left. The lock stays held until the caller ends.
zev_win_cached() {
    local name=$1 version=$2 key=$3
    ZEV_PREFIX=$ZEV_WIN_CACHE/$name-$version-$key
    ZEV_WORK=$ZEV_WIN_CACHE/work-$name-$key
    exec {lock}>"$ZEV_WIN_CACHE/.lock-$name-$key"
    flock "$lock"
    if [ -f "$ZEV_PREFIX/.complete" ]; then
        echo "$name $version for Windows: cached in $ZEV_PREFIX"
        return 0
    fi
    rm -rf "$ZEV_WORK" "$ZEV_PREFIX"
    return 1
}

zev_win_wx() {
    zev_win_cache
    local src start=$SECONDS
    if zev_win_cached wx "$ZEV_WX_VERSION" "$(zev_win_key "${ZEV_WX_OPTIONS[@]}")"; then
        ZEV_WX_PREFIX=$ZEV_PREFIX
        return 0
    fi
    ZEV_WX_PREFIX=$ZEV_PREFIX
    echo "wxWidgets $ZEV_WX_VERSION for Windows: building into $ZEV_PREFIX (20 minutes or more on 2 cores)"
    src=$(zev_win_source wxwidgets3.2 "$ZEV_WX_VERSION" "$ZEV_WORK")
    mkdir -p "$ZEV_WORK/build"
    # At the lowest priority: the machine is shared.
    (cd "$ZEV_WORK/build" &&
        nice -n 19 "$src/configure" --prefix="$ZEV_PREFIX" "${ZEV_WX_OPTIONS[@]}" >../configure.log 2>&1 ||
            { tail -40 ../configure.log; exit 1; }
        nice -n 19 make -j2 >../make.log 2>&1 || { tail -40 ../make.log; exit 1; }
        make install >../install.log 2>&1 || { tail -40 ../install.log; exit 1; })
    touch "$ZEV_PREFIX/.complete"
    rm -rf "$ZEV_WORK"
    echo "wxWidgets built in $(( (SECONDS - start) / 60 )) min $(( (SECONDS - start) % 60 )) s"
}

# hidapi's Windows backend loads hid.dll at run time, so it needs no import library.
zev_win_hidapi() {
    zev_win_cache
    local cflags=(-O2 -shared -DHID_API_EXPORTS) src
    if zev_win_cached hidapi "$ZEV_HIDAPI_VERSION" "$(zev_win_key "${cflags[@]}")"; then
        ZEV_HIDAPI_PREFIX=$ZEV_PREFIX
        return 0
    fi
    ZEV_HIDAPI_PREFIX=$ZEV_PREFIX
    src=$(zev_win_source hidapi "$ZEV_HIDAPI_VERSION" "$ZEV_WORK")
    mkdir -p "$ZEV_PREFIX/bin" "$ZEV_PREFIX/lib" "$ZEV_PREFIX/include/hidapi"
    $ZEV_WIN_HOST-gcc-posix "${cflags[@]}" -I"$src/hidapi" -I"$src/windows" "$src/windows/hid.c" \
        -o "$ZEV_PREFIX/bin/hidapi.dll" -Wl,--out-implib,"$ZEV_PREFIX/lib/libhidapi.dll.a"
    cp "$src/hidapi/hidapi.h" "$src/windows/hidapi_winapi.h" "$ZEV_PREFIX/include/hidapi/"
    touch "$ZEV_PREFIX/.complete"
    rm -rf "$ZEV_WORK"
}

# Configures the CMake project in SRC for Windows into $ZEV_WORK/build, to
# install into $ZEV_PREFIX, and builds TARGET (all when empty) at the lowest
# priority; further arguments configure it.
zev_win_cmake_build() {
    local src=$1 target=$2
    shift 2
    (cd "$ZEV_WORK" &&
        cmake -S "$src" -B build -DCMAKE_TOOLCHAIN_FILE="$ZEV_WIN_TOOLCHAIN" \
            -DCMAKE_INSTALL_PREFIX="$ZEV_PREFIX" "$@" >configure.log 2>&1 ||
            { tail -40 configure.log; exit 1; }
        nice -n 19 cmake --build build -j2 ${target:+--target "$target"} >make.log 2>&1 ||
            { tail -40 make.log; exit 1; })
}

# libxlsxwriter with its bundled minizip and Debian's mingw zlib, static: the
# program stays one file. Numbers printed locale-free (its own dtoa). Without
# its bundled MD5 (only for telling repeated images apart, and the workbooks
# hold none): its MD5_* functions would clash with OpenSSL's in the same link.
zev_win_xlsxwriter() {
    zev_win_cache
    local options=(-DBUILD_SHARED_LIBS=OFF -DUSE_DTOA_LIBRARY=ON -DUSE_NO_MD5=ON -DBUILD_TESTS=OFF
        -DBUILD_EXAMPLES=OFF -DCMAKE_BUILD_TYPE=Release) src
    if zev_win_cached xlsxwriter "$ZEV_XLSXWRITER_VERSION" "$(zev_win_key "${options[@]}")"; then
        ZEV_XLSXWRITER_PREFIX=$ZEV_PREFIX
        return 0
    fi
    ZEV_XLSXWRITER_PREFIX=$ZEV_PREFIX
    src=$(zev_win_source libxlsxwriter "$ZEV_XLSXWRITER_VERSION" "$ZEV_WORK")
    zev_win_cmake_build "$src" "" "${options[@]}" || return 1
    cmake --install "$ZEV_WORK/build" >"$ZEV_WORK/install.log" 2>&1 || { tail -40 "$ZEV_WORK/install.log"; return 1; }
    touch "$ZEV_PREFIX/.complete"
    rm -rf "$ZEV_WORK"
}

# OpenSSL's libraries only, static, for libmosquitto's TLS. The prefix in front
# of CC=gcc-posix picks the posix-thread compiler, as for the others. Debian's
# version changes with security updates: the newest one built already is
# reused, otherwise the newest one the mirrors deliver is built.
zev_win_openssl() {
    zev_win_cache
    local options=(mingw64 --cross-compile-prefix=$ZEV_WIN_HOST- CC=gcc-posix
        no-shared no-tests --libdir=lib) key deb version src="" start=$SECONDS
    key=$(zev_win_key "${options[@]}")
    zev_win_deb_src openssl
    local debs=($(apt-cache showsrc openssl | sed -n 's/^Version: //p' | sort -rV))
    for deb in "${debs[@]}"; do
        version=${deb#*:}; version=${version%-*}
        if [ -f "$ZEV_WIN_CACHE/openssl-$version-$key/.complete" ]; then
            ZEV_OPENSSL_PREFIX=$ZEV_WIN_CACHE/openssl-$version-$key
            echo "OpenSSL $version for Windows: cached in $ZEV_OPENSSL_PREFIX"
            return 0
        fi
    done
    version=${debs[0]#*:}; version=${version%-*}
    if zev_win_cached openssl "$version" "$key"; then
        ZEV_OPENSSL_PREFIX=$ZEV_PREFIX
        return 0
    fi
    for deb in "${debs[@]}"; do
        version=${deb#*:}; version=${version%-*}
        src=$(zev_win_source "openssl=$deb" "$version" "$ZEV_WORK") && break
        echo "OpenSSL $deb: no source to fetch, trying an older one" >&2
        src=""
        rm -rf "$ZEV_WORK"
    done
    [ -n "$src" ] || { echo "no OpenSSL source could be fetched" >&2; return 1; }
    ZEV_PREFIX=$ZEV_WIN_CACHE/openssl-$version-$key
    ZEV_OPENSSL_PREFIX=$ZEV_PREFIX
    echo "OpenSSL $version for Windows: building into $ZEV_PREFIX (15 minutes on a busy 2-core machine)"
    (cd "$src" &&
        nice -n 19 ./Configure "${options[@]}" --prefix="$ZEV_PREFIX" >../configure.log 2>&1 ||
            { tail -40 ../configure.log; exit 1; }
        nice -n 19 make -j2 build_libs >../make.log 2>&1 || { tail -40 ../make.log; exit 1; }
        make install_dev >../install.log 2>&1 || { tail -40 ../install.log; exit 1; }) || return 1
    touch "$ZEV_PREFIX/.complete"
    rm -rf "$ZEV_WORK"
    echo "OpenSSL built in $(( (SECONDS - start) / 60 )) min $(( (SECONDS - start) % 60 )) s"
}

# libmosquitto (the client library alone) with TLS against that OpenSSL,
# static like the others; users define LIBMOSQUITTO_STATIC (the imported
# target mosquitto of tools/windows/mosquitto.cmake does).
zev_win_mosquitto() {
    zev_win_openssl || return 1
    local options=(-DWITH_STATIC_LIBRARIES=ON -DWITH_PIC=OFF -DWITH_TLS=ON -DWITH_TLS_PSK=ON
        -DWITH_THREADING=ON -DWITH_BROKER=OFF -DWITH_APPS=OFF -DWITH_CLIENTS=OFF -DWITH_PLUGINS=OFF
        -DWITH_CJSON=OFF -DWITH_LIB_CPP=OFF -DDOCUMENTATION=OFF -DWITH_SRV=OFF -DCMAKE_BUILD_TYPE=Release) src
    # Another OpenSSL, another libmosquitto.
    if zev_win_cached mosquitto "$ZEV_MOSQUITTO_VERSION" "$(zev_win_key "${options[@]}" "$ZEV_OPENSSL_PREFIX")"; then
        ZEV_MOSQUITTO_PREFIX=$ZEV_PREFIX
        return 0
    fi
    ZEV_MOSQUITTO_PREFIX=$ZEV_PREFIX
    src=$(zev_win_source mosquitto "$ZEV_MOSQUITTO_VERSION" "$ZEV_WORK")
    zev_win_cmake_build "$src" libmosquitto_static "${options[@]}" -DZEV_OPENSSL_PREFIX="$ZEV_OPENSSL_PREFIX" ||
        return 1
    mkdir -p "$ZEV_PREFIX/lib" "$ZEV_PREFIX/include"
    cp "$ZEV_WORK/build/lib/libmosquitto_static.a" "$ZEV_PREFIX/lib/libmosquitto.a"
    cp "$src/include/mosquitto.h" "$src/include/mqtt_protocol.h" "$ZEV_PREFIX/include/"
    touch "$ZEV_PREFIX/.complete"
    rm -rf "$ZEV_WORK"
}

# SQLite as one static library: Debian's source (its patches applied) made
# into the single-file amalgamation by a native build (tclsh), which is then
# compiled for Windows. Safe for the writer thread and the window sharing one
# connection; extensions are never loaded.
zev_win_sqlite() {
    zev_win_cache
    local cflags=(-O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0 -DSQLITE_DEFAULT_FOREIGN_KEYS=0) src
    if zev_win_cached sqlite "$ZEV_SQLITE_VERSION" "$(zev_win_key "${cflags[@]}")"; then
        ZEV_SQLITE_PREFIX=$ZEV_PREFIX
        return 0
    fi
    ZEV_SQLITE_PREFIX=$ZEV_PREFIX
    src=$(zev_win_source sqlite3 "$ZEV_SQLITE_VERSION" "$ZEV_WORK")
    mkdir -p "$ZEV_WORK/build" "$ZEV_PREFIX/lib" "$ZEV_PREFIX/include"
    (cd "$ZEV_WORK/build" &&
        nice -n 19 "$src/configure" --disable-tcl >../configure.log 2>&1 || { tail -40 ../configure.log; exit 1; }
        nice -n 19 make sqlite3.c >../make.log 2>&1 || { tail -40 ../make.log; exit 1; }
        nice -n 19 $ZEV_WIN_HOST-gcc-posix "${cflags[@]}" -c sqlite3.c -o sqlite3.o &&
        $ZEV_WIN_HOST-ar rcs "$ZEV_PREFIX/lib/libsqlite3.a" sqlite3.o) || return 1
    cp "$ZEV_WORK/build/sqlite3.h" "$ZEV_PREFIX/include/"
    touch "$ZEV_PREFIX/.complete"
    rm -rf "$ZEV_WORK"
}
